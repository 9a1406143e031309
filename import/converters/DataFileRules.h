// DataFileRules: the field rules of the carrier data files (inserts, bundle
// routes, statistics districts) and of the message file.
#pragma once

#include <optional>
#include <string>
#include <vector>

class TImportDataSet;

// An insert's weight text: only digits and "." are kept; a second "." makes
// it "0.0". No value (no digits, or zero) means no weight.
std::optional<double> InsertWeight(const std::string& text);

// A drop of a bundle route or a member of a district: the older product's
// kind letters "A" (agent) and "D" (home delivery route) become "D" and "H";
// the number (characters 2 to 4, letters O, l, I and Z read as digits) goes
// to the column of the kind; other letters keep their code and no number.
struct TDropCode {
    enum class Kind { Other, Agent, Route, Rack };
    Kind kind = Kind::Other;
    std::string code;  // with the converted letter
    int number = 0;
};
TDropCode ConvertDropCode(const std::string& stored);
// DRA_CODE and the kind's number column of a drop row: prefix + AGENT_ID,
// DELIVERY_ROUTE_ID or RACK_ID ("BDR_" or "SD_").
void SetDropColumns(TImportDataSet& ds, const std::string& prefix, const TDropCode& drop);

// The renewal notice values from the sixty lines of the renewal messages:
// text in message 3 to 6 gives count 2 and the expiration notice, text in
// message 2 count 2 without it, else count 1.
struct TRenewalNotice {
    int count = 1;
    bool expirationNotice = false;
};
TRenewalNotice RenewalNoticeOf(const std::vector<std::string>& renewalLines);

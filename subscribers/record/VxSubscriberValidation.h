// The checks a subscriber passes before it is saved, over the texts the
// screen's edits hold. Each failed rule gives one message line.
#pragma once

#include "base/Currency.h"

#include <string>
#include <vector>

struct TSubscriberEntries {
    bool TaxDistrictsOn = false;
    std::string State;
    std::string TaxDistrict;
    Currency TaxAmount;
    std::string BeginDate;        // the subscription's beginning date edit
    std::string ExpirationDate;   // its expiration date edit
    std::string LastNPCloseIssueDate;  // List.LastNPCloseIssueDate
    std::string LastCloseIssueDate;    // List.LastCloseIssueDate
    std::string StopDate;         // the vacation stop date edit
    bool StopDateEnabled = true;
    std::string RestartDate;      // the vacation restart date edit
    bool RestartDateEnabled = true;
    std::string AddressChangeDate;
};

// The tax-exempt district code.
constexpr const char* kTaxExemptDistrict = "TAXEX";

std::vector<std::string> SubscriberValidationLines(const TSubscriberEntries& entries);
// "Incomplete subscriber information:\r\n" and the lines joined by "\r\n".
std::string SubscriberValidationMessage(const std::vector<std::string>& lines);

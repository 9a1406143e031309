// The rules of a contractor's bill that need no database: the end dates a
// bill may run to, the rounding of the period's amounts and the bill lines
// of one contractor from its route statistics of the period.
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// Line codes of a bill: 1 balance forward, 2 newspaper charges, 3 newspaper
// credits, 4 shopper credits, 5 to 19 the contractor's own charges, 30 the
// total and 31 the end of the contractor's bill.
constexpr int kBillTotalCode = 30;
constexpr int kBillEndCode = 31;
// The text of the end line and of the bill marker.
constexpr const char* kBillEndText = "!@#$%^&*()_+";
constexpr int kContractorAmounts = 20;  // CODE_AMOUNT_01 .. CODE_AMOUNT_20

// The fixed periods in the order of the Frequency key (1 to 5; 6 is "Other:").
struct TBillEndDates {
    TDateTime oneWeek = 0, twoWeeks = 0, fourWeeks = 0, twiceMonthly = 0, monthly = 0;
    std::array<TDateTime, 5> InOrder() const { return {oneWeek, twoWeeks, fourWeeks, twiceMonthly, monthly}; }
};
TBillEndDates BillEndDates(TDateTime lastBill);

// Rounded to `decimals` places, halves away from zero.
Currency RoundHalfAway(Currency value, int decimals);

// One route statistics row of the period; null values count as 0.
struct TRouteStatsRow {
    int contractorId = 0;
    long long npExtras = 0, npCarrierCollect = 0, npComp = 0, npOfficePay = 0, shopperBulk = 0;
    Currency npCharge, npCredit, shopperCredit;
};

// A contractor's CODE_AMOUNT_01 .. CODE_AMOUNT_20 (index 0 is code 1); empty: null.
using TContractorAmounts = std::array<std::optional<Currency>, kContractorAmounts>;
// CHARGE_DESC_01 .. CHARGE_DESC_20 of the carrier defaults ("" when null).
using TChargeTexts = std::array<std::string, kContractorAmounts>;

struct TBillLine {
    int code = 0;
    std::string text;
    Currency amount;
    bool operator==(const TBillLine&) const = default;
};

struct TContractorBill {
    std::vector<TBillLine> lines;  // in writing order, the total and end lines last
    TContractorAmounts amounts;    // the contractor's amounts after the bill
};

// The bill of one contractor: its balance brought forward (the previous
// bill's total when carrying forward), the period's charges and credits
// rounded to `decimals`, its own charges (one-time charges, whose text
// begins with "@", zeroed once billed), the total rounded to cents. Without
// `ownCharges` (a contractor billed only for the balance it carries) the
// charges of codes 5 to 19 stay for a later bill.
TContractorBill BillContractor(const TContractorAmounts& amounts, const std::vector<TRouteStatsRow>& rows,
                               std::optional<Currency> previousTotal, bool carryForward, const TChargeTexts& texts,
                               int decimals, bool ownCharges = true);

// A charge text as stored on a bill line: without its one-time mark "@".
std::string BillLineText(const std::string& chargeText);
bool IsOneTimeCharge(const std::string& chargeText);

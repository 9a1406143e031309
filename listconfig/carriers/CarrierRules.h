// The carriers' small rules, kept apart from their dialogs so the close and
// the tests reach them without a screen: the first free carrier number, the
// dealer money format, the rack's money of one issue and the company name
// made from a person's name.
#pragma once

#include "base/Currency.h"

#include <string>
#include <vector>

// The smallest number from 1 to `highest` that no carrier in `used` holds;
// 0 when every one is taken.
int FirstFreeCarrierId(const std::vector<int>& used, int highest);

// Home delivery routes 995 to 999 are the mail copies of zones 1 to 5:
// the user adds routes up to 994 and may only look at the others.
constexpr int kHighestUserRoute = 994;
constexpr int kHighestCarrier = 999;
inline bool IsMailCopyRoute(int route) { return route > kHighestUserRoute; }

// List.Dealer.Edit.DecimalPlaces as a display format and a decimal count.
std::string DealerMoneyFormat(int decimalPlaces);
int DealerMoneyDecimals(int decimalPlaces);

// A rack's issue: charge = (draw - returns) x unit cost, shortfall = charge
// - payment, pilferage = shortfall / unit cost rounded towards minus
// infinity (0 without a unit cost).
struct TRackIssueMoney {
    Currency charge;
    Currency shortfall;
    long long pilferage = 0;
};
TRackIssueMoney RackIssueMoney(int draw, int returns, Currency unitCost, Currency payment);

// The non-empty parts joined by single blanks ("Jo Ann Smith Jr").
std::string CompanyFromNameParts(const std::string& first, const std::string& last, const std::string& suffix);

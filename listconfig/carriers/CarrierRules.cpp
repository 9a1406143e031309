/*
 * Works out carrier numbers, dealer money formats, a rack's money for one issue and company names,
 * from the arguments alone.
 */
#include "listconfig/carriers/CarrierRules.h"

#include "listconfig/editors/ListEditorShape.h"

int FirstFreeCarrierId(const std::vector<int>& used, int highest)
{
    return FirstFreeNumber(used, 1, highest);
}

int DealerMoneyDecimals(int decimalPlaces)
{
    // Just 3 and 4 are taken as they are; any other setting, 0 included, means 2 decimals. So 3
    // gives the format "#0.000" and 5 gives "#0.00".
    return decimalPlaces == 3 || decimalPlaces == 4 ? decimalPlaces : 2;
}

std::string DealerMoneyFormat(int decimalPlaces)
{
    return "#0." + std::string(static_cast<size_t>(DealerMoneyDecimals(decimalPlaces)), '0');
}

TRackIssueMoney RackIssueMoney(int draw, int returns, Currency unitCost, Currency payment)
{
    TRackIssueMoney money;
    money.charge = unitCost * static_cast<std::int64_t>(draw - returns);
    money.shortfall = money.charge - payment;
    if (unitCost > Currency()) {
        // Both are four-decimal fixed point: the quotient of the raw values is exact.
        const std::int64_t a = money.shortfall.Raw(), b = unitCost.Raw();
        std::int64_t q = a / b;
        // Integer division drops the fraction towards zero, so a negative quotient with a
        // remainder goes one lower: a shortfall of -0.50 at a unit cost of 0.20 is -5000 / 2000 =
        // -2, then -3.
        if (a % b != 0 && a < 0) --q;
        money.pilferage = q;
    }
    return money;
}

std::string CompanyFromNameParts(const std::string& first, const std::string& last, const std::string& suffix)
{
    std::string joined;
    for (const std::string* part : {&first, &last, &suffix}) {
        if (part->empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += *part;
    }
    return joined;
}

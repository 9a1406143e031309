#include "listconfig/billing/ContractorBillRules.h"

TBillEndDates BillEndDates(TDateTime lastBill)
{
    TBillEndDates dates;
    dates.oneWeek = lastBill + 7;
    dates.twoWeeks = dates.oneWeek + 7;
    dates.fourWeeks = dates.twoWeeks + 14;
    const VxDateParts next = DecodeDate(lastBill + 1);
    const int monthEnd = DaysInMonth(next.year, next.month);
    dates.twiceMonthly = EncodeDate(next.year, next.month, next.day > 14 ? monthEnd : 15);
    dates.monthly = EncodeDate(next.year, next.month, monthEnd);
    return dates;
}

Currency RoundHalfAway(Currency value, int decimals)
{
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i) step *= 10;
    const std::int64_t raw = value.Raw();
    const std::int64_t magnitude = raw < 0 ? -raw : raw;
    const std::int64_t rounded = (magnitude + step / 2) / step * step;
    return Currency::FromRaw(raw < 0 ? -rounded : rounded);
}

bool IsOneTimeCharge(const std::string& chargeText) { return !chargeText.empty() && chargeText.front() == '@'; }

std::string BillLineText(const std::string& chargeText)
{
    return IsOneTimeCharge(chargeText) ? chargeText.substr(1) : chargeText;
}

TContractorBill BillContractor(const TContractorAmounts& amounts, const std::vector<TRouteStatsRow>& rows,
                               std::optional<Currency> previousTotal, bool carryForward, const TChargeTexts& texts,
                               int decimals, bool ownCharges)
{
    TContractorBill bill;
    bill.amounts = amounts;
    bill.amounts[0] = carryForward ? previousTotal.value_or(Currency()) : Currency();
    Currency charges, credits, shopperCredits;
    for (const TRouteStatsRow& row : rows) {
        charges += RoundHalfAway(row.npCharge * (row.npExtras + row.npCarrierCollect), decimals);
        credits += RoundHalfAway(row.npCredit * (row.npComp + row.npOfficePay), decimals);
        shopperCredits += RoundHalfAway(row.shopperCredit * row.shopperBulk, decimals);
    }
    bill.amounts[1] = RoundHalfAway(charges, decimals);
    bill.amounts[2] = -RoundHalfAway(credits, decimals);
    bill.amounts[3] = -RoundHalfAway(shopperCredits, decimals);

    Currency total;
    const int lastCode = ownCharges ? 19 : 4;
    for (int code = 1; code <= lastCode; ++code) {
        std::optional<Currency>& amount = bill.amounts[code - 1];
        const bool nonZero = amount && *amount != Currency();
        if (!nonZero && !(code == 1 && carryForward)) continue;
        const Currency value = amount.value_or(Currency());
        const std::string& text = texts[code - 1];
        bill.lines.push_back({code, BillLineText(text), value});
        total += value;
        if (code >= 5 && IsOneTimeCharge(text)) amount = Currency();
    }
    bill.lines.push_back({kBillTotalCode, BillLineText(texts[kContractorAmounts - 1]), RoundHalfAway(total, 2)});
    bill.lines.push_back({kBillEndCode, kBillEndText, Currency()});
    return bill;
}

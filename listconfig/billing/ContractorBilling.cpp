#include "listconfig/billing/ContractorBilling.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/TVxFBValue.h"
#include "session/seams/VxStatusProgress.h"

#include <cstdio>
#include <set>

namespace {

// Contractors 995 to 999 stand for the mail copies of the zones: never billed.
const char* const kBilledContractors = "CONTRACTOR_ID < 995";

std::string AmountColumn(int code)
{
    char name[16];
    std::snprintf(name, sizeof name, "CODE_AMOUNT_%02d", code);
    return name;
}

std::string TextColumn(int code)
{
    char name[16];
    std::snprintf(name, sizeof name, "CHARGE_DESC_%02d", code);
    return name;
}

long long Count(TVxFBQuery& q, const char* column)
{
    auto field = q.FieldByName(column);
    return field.IsNull() ? 0 : field.AsInt64();
}

Currency Money(TVxFBQuery& q, const char* column)
{
    auto field = q.FieldByName(column);
    return field.IsNull() ? Currency() : field.AsCurrency();
}

TDateTime DateOrZero(TVxFBQuery& q, const char* column)
{
    auto field = q.FieldByName(column);
    return field.IsNull() ? 0 : field.AsDateTime();
}

}  // namespace

TContractorBilling::TContractorBilling(TVxFBDatabase& db, TVxFBTransaction& tr) : db_(db), tr_(tr) {}

void TContractorBilling::NormaliseBillMarkers()
{
    TVxFBQuery q(db_, tr_);
    q.SetSQL("update TBL_CONTRACTOR_STATS set CONTRACTOR_ID = null where (CONTRACTOR_ID = 0 and "
             "(DESCRIPTION_CODE < 1 or DESCRIPTION_CODE > 31)) or DESCRIPTION_CODE is null");
    q.ExecQuery();
}

TDateTime TContractorBilling::BaseDate(TDateTime lastBillKey)
{
    if (lastBillKey > 0) return lastBillKey;
    TVxFBQuery q(db_, tr_);
    q.SetSQL("select max(CLOSE_DATE) from TBL_CONTRACTOR_STATS where CONTRACTOR_ID is null and "
             "(DESCRIPTION_CODE < 1 or DESCRIPTION_CODE > 31)");
    q.ExecQuery();
    TDateTime base = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsDateTime();
    q.Close();
    if (base > 0) return base;
    q.SetSQL(std::string("select min(CLOSE_ISSUE_DATE) from TBL_DELIVERY_ROUTE_STATS where ") + kBilledContractors);
    q.ExecQuery();
    base = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsDateTime();
    q.Close();
    return base;
}

TChargeTexts TContractorBilling::ChargeTexts()
{
    TChargeTexts texts;
    TVxFBQuery q(db_, tr_);
    q.SetSQL("select first 1 * from TBL_CDRA_DEFAULT order by CDRA_DEFAULT_ID");
    q.ExecQuery();
    if (!q.Eof())
        for (int code = 1; code <= kContractorAmounts; ++code) {
            auto field = q.FieldByName(TextColumn(code));
            texts[code - 1] = field.IsNull() ? std::string() : field.AsString();
        }
    q.Close();
    return texts;
}

std::map<int, TContractorAmounts> TContractorBilling::ReadContractors()
{
    std::map<int, TContractorAmounts> contractors;
    TVxFBQuery q(db_, tr_);
    q.SetSQL(std::string("select * from TBL_CONTRACTOR where ") + kBilledContractors + " order by CONTRACTOR_ID");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TContractorAmounts& amounts = contractors[q.FieldByName("CONTRACTOR_ID").AsInteger()];
        for (int code = 1; code <= kContractorAmounts; ++code) {
            auto field = q.FieldByName(AmountColumn(code));
            if (!field.IsNull()) amounts[code - 1] = field.AsCurrency();
        }
    }
    q.Close();
    return contractors;
}

std::map<int, Currency> TContractorBilling::PreviousTotals(TDateTime lastBill)
{
    std::map<int, Currency> totals;
    TVxFBQuery q(db_, tr_);
    q.SetSQL("select CONTRACTOR_ID, AMOUNT from TBL_CONTRACTOR_STATS where DESCRIPTION_CODE = 30 and "
             "CLOSE_DATE = :LAST_BILL and CONTRACTOR_ID is not null order by CONTRACTOR_ID, CONTRACTOR_STATS_ID");
    q.ParamByName("LAST_BILL").SetValue(TVxFBValue::FromDate(lastBill));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        totals.emplace(q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? Currency() : q.Fields(1).AsCurrency());
    q.Close();
    return totals;
}

void TContractorBilling::WriteLine(int contractorId, TDateTime end, const TBillLine& line)
{
    TVxFBQuery q(db_, tr_);
    q.SetSQL("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_STATS_ID, CONTRACTOR_ID, CLOSE_DATE, DESCRIPTION_CODE, "
             "DESCRIPTION, AMOUNT) values (gen_id(GEN_TBL_CONTRACTOR_STATS_ID, 1), :CONTRACTOR_ID, :CLOSE_DATE, :CODE, "
             ":DESCRIPTION, :AMOUNT)");
    q.ParamByName("CONTRACTOR_ID").SetValue(TVxFBValue::FromInt(contractorId));
    q.ParamByName("CLOSE_DATE").SetValue(TVxFBValue::FromDate(end));
    q.ParamByName("CODE").SetValue(TVxFBValue::FromInt(line.code));
    q.ParamByName("DESCRIPTION").SetAsString(line.text.substr(0, 15));
    q.ParamByName("AMOUNT").SetValue(TVxFBValue::FromCurrency(line.amount));
    q.ExecQuery();
}

void TContractorBilling::WriteAmounts(int contractorId, const TContractorAmounts& amounts)
{
    std::string sql = "update TBL_CONTRACTOR set ";
    for (int code = 1; code <= kContractorAmounts; ++code)
        sql += (code > 1 ? ", " : "") + AmountColumn(code) + " = :" + AmountColumn(code);
    TVxFBQuery q(db_, tr_);
    q.SetSQL(sql + " where CONTRACTOR_ID = :CONTRACTOR_ID");
    for (int code = 1; code <= kContractorAmounts; ++code) {
        const auto& amount = amounts[code - 1];
        q.ParamByName(AmountColumn(code)).SetValue(amount ? TVxFBValue::FromCurrency(*amount) : TVxFBValue::Null());
    }
    q.ParamByName("CONTRACTOR_ID").SetValue(TVxFBValue::FromInt(contractorId));
    q.ExecQuery();
}

void TContractorBilling::WriteMarker(const TBillPeriod& period)
{
    TVxFBQuery q(db_, tr_);
    q.SetSQL("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_STATS_ID, CONTRACTOR_ID, CLOSE_DATE, DESCRIPTION_CODE, "
             "DESCRIPTION, UNKNOWN_DATE) values (gen_id(GEN_TBL_CONTRACTOR_STATS_ID, 1), null, :CLOSE_DATE, null, "
             ":DESCRIPTION, :UNKNOWN_DATE)");
    q.ParamByName("CLOSE_DATE").SetValue(TVxFBValue::FromDate(period.end));
    q.ParamByName("DESCRIPTION").SetAsString(kBillEndText);
    q.ParamByName("UNKNOWN_DATE").SetValue(TVxFBValue::FromDate(period.start));
    q.ExecQuery();
}

bool TContractorBilling::CloseBill(const TBillPeriod& period, IVxStatusProgress& progress)
{
    Missing.clear();
    if (!tr_.InTransaction()) tr_.StartTransaction();
    // The period runs from the day after the last bill to its end, both included.
    std::vector<TRouteStatsRow> stats;
    {
        TVxFBQuery q(db_, tr_);
        q.SetSQL(std::string("select * from TBL_DELIVERY_ROUTE_STATS where CLOSE_ISSUE_DATE >= :FIRST_DAY and "
                             "CLOSE_ISSUE_DATE < :AFTER_END and ") +
                 kBilledContractors + " order by CONTRACTOR_ID, CLOSE_ISSUE_DATE");
        q.ParamByName("FIRST_DAY").SetValue(TVxFBValue::FromDate(period.start + 1));
        q.ParamByName("AFTER_END").SetValue(TVxFBValue::FromDate(period.end + 1));
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            TRouteStatsRow row;
            auto contractor = q.FieldByName("CONTRACTOR_ID");
            row.contractorId = contractor.IsNull() ? 0 : contractor.AsInteger();
            row.npExtras = Count(q, "NP_EXTRAS");
            row.npCarrierCollect = Count(q, "NP_CARRIER_COLLECT");
            row.npComp = Count(q, "NP_COMP");
            row.npOfficePay = Count(q, "NP_OFFICE_PAY");
            row.shopperBulk = Count(q, "SHOPPER_BULK");
            row.npCharge = Money(q, "NP_CHARGE");
            row.npCredit = Money(q, "NP_CREDIT");
            row.shopperCredit = Money(q, "SHOPPER_CREDIT");
            stats.push_back(row);
        }
        q.Close();
    }
    std::map<int, TContractorAmounts> contractors = ReadContractors();
    const std::map<int, Currency> previous = PreviousTotals(period.start);
    const TChargeTexts texts = ChargeTexts();
    progress.AddProgress("Process the files");

    auto bill = [&](int id, const std::vector<TRouteStatsRow>& rows, bool ownCharges) {
        const auto total = previous.find(id);
        const std::optional<Currency> previousTotal =
            total == previous.end() ? std::nullopt : std::optional<Currency>(total->second);
        TContractorAmounts& amounts = contractors[id];
        const TContractorBill made =
            BillContractor(amounts, rows, previousTotal, period.carryForward, texts, period.decimals, ownCharges);
        for (const TBillLine& line : made.lines) WriteLine(id, period.end, line);
        if (made.amounts != amounts) WriteAmounts(id, made.amounts);
        amounts = made.amounts;
    };

    std::set<int> billed;
    long long records = 0;
    for (std::size_t i = 0; i < stats.size() && !progress.GetIsCancelled();) {
        const int id = stats[i].contractorId;
        std::size_t next = i;
        while (next < stats.size() && stats[next].contractorId == id) ++next;
        for (std::size_t r = i; r < next; ++r)
            if (++records % 25 == 0) progress.AddInformation("Records: " + std::to_string(records));
        progress.ProcessMessages();
        if (!contractors.count(id)) {
            if (id >= 1) {
                Missing.push_back("Contractor - " + std::to_string(id) + " is missing.");
                progress.AddInformation(Missing.back());
            }
        } else {
            bill(id, std::vector<TRouteStatsRow>(stats.begin() + static_cast<std::ptrdiff_t>(i),
                                                 stats.begin() + static_cast<std::ptrdiff_t>(next)),
                 true);
            billed.insert(id);
        }
        i = next;
    }
    // A balance to carry is billed even when the contractor served no route in the period.
    if (period.carryForward)
        for (const auto& [id, total] : previous)
            if (!progress.GetIsCancelled() && total != Currency() && contractors.count(id) && !billed.count(id))
                bill(id, {}, false);

    const bool cancelled = progress.GetIsCancelled();
    if (!cancelled) WriteMarker(period);
    progress.AddProgress("Close the files");
    if (cancelled) {
        progress.AddInformation("Close CANCELLED Data not Saved");
        tr_.Rollback();
        return false;
    }
    progress.AddInformation("Good Close Data Saved");
    tr_.Commit();
    return true;
}

TBillDates TContractorBilling::FindBillDates(TvxLogger* logger)
{
    TBillDates dates;
    TVxFBQuery q(db_, tr_);
    q.SetSQL("select CONTRACTOR_STATS_ID, CLOSE_DATE, UNKNOWN_DATE from TBL_CONTRACTOR_STATS "
             "where CONTRACTOR_ID is null order by CLOSE_DATE descending");
    q.ExecQuery();
    auto log = [&] {
        if (!logger) return;
        logger->Debug(std::string("Contractor Stats Eof is ") + (q.Eof() ? "True" : "False"));
        if (q.Eof()) return;
        logger->Debug("Contractor Stats Record ID is " + q.Fields(0).AsString());
        logger->Debug("Contractor Stats Close Date is " + DateToStrUS(DateOrZero(q, "CLOSE_DATE")));
        logger->Debug("Contractor Stats Unknown Date is " + DateToStrUS(DateOrZero(q, "UNKNOWN_DATE")));
    };
    log();
    if (q.Eof()) return dates;
    dates.latest = DateOrZero(q, "CLOSE_DATE");
    // The first bill has no earlier marker: its marker keeps the date the bill started from.
    dates.previous = DateOrZero(q, "UNKNOWN_DATE");
    q.Next();
    log();
    if (!q.Eof()) dates.previous = DateOrZero(q, "CLOSE_DATE");
    q.Close();
    return dates;
}

void TContractorBilling::RestoreOneTimeCharges(TDateTime bill)
{
    const TChargeTexts texts = ChargeTexts();
    std::map<int, TContractorAmounts> contractors = ReadContractors();
    std::map<int, TContractorAmounts> restored;
    TVxFBQuery q(db_, tr_);
    q.SetSQL("select CONTRACTOR_ID, DESCRIPTION_CODE, AMOUNT from TBL_CONTRACTOR_STATS where CLOSE_DATE = :BILL and "
             "CONTRACTOR_ID is not null and DESCRIPTION_CODE between 5 and 19");
    q.ParamByName("BILL").SetValue(TVxFBValue::FromDate(bill));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const int id = q.Fields(0).AsInteger(), code = q.Fields(1).AsInteger();
        auto contractor = contractors.find(id);
        if (contractor == contractors.end() || !IsOneTimeCharge(texts[code - 1]) || q.Fields(2).IsNull()) continue;
        // A charge entered since the bill is the user's: it stays.
        std::optional<Currency>& amount = contractor->second[code - 1];
        if (amount && *amount != Currency()) continue;
        amount = q.Fields(2).AsCurrency();
        restored[id] = contractor->second;
    }
    q.Close();
    for (const auto& [id, amounts] : restored) WriteAmounts(id, amounts);
}

TBillDates TContractorBilling::UndoLastBill(TvxLogger* logger, IVxStatusProgress& progress)
{
    progress.AddProgress("Get the Date to Undo");
    if (!tr_.InTransaction()) tr_.StartTransaction();
    const TBillDates dates = FindBillDates(logger);
    if (dates.latest <= 0) {
        tr_.Commit();
        return dates;
    }
    progress.AddProgress("Delete the stats records");
    RestoreOneTimeCharges(dates.latest);
    TVxFBQuery q(db_, tr_);
    q.SetSQL("delete from TBL_CONTRACTOR_STATS where CLOSE_DATE = :BILL");
    q.ParamByName("BILL").SetValue(TVxFBValue::FromDate(dates.latest));
    q.ExecQuery();
    progress.AddProgress("Commit the changes and exit");
    tr_.Commit();
    if (logger) logger->Info("Rolled back Contractor Bills for " + DateToStrUS(dates.latest));
    return dates;
}

/*
 * Rewrites the balance columns of TBL_AGENT from the rows of TBL_AGENT_STATS, then selects the
 * dealers to print by those fresh columns. GatherDealerAging keeps the order: balances are set to
 * null, the walk over the statistics adds up one TDealerAmounts per dealer, ApplyDealerPayments
 * turns it into balances, and a writer stores them. A savepoint surrounds clearing and walking,
 * and the commit comes only after both have finished. The statistics and the final dealer select
 * share the query ibq_RFile1, so the walk has to end before the report's select is set.
 */
#include "reports/gather/aging/DealerAging.h"

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"

#include <memory>
#include <optional>

namespace {

// Oldest first, in the order of TDealerAmounts and ApplyDealerPayments. Store pairs names and
// amounts by index, so reordering one list alone would put amounts in the wrong columns.
const char* const kBalanceColumns[5] = {"OVERNINETY_BALANCE", "NINETY_BALANCE", "SIXTY_BALANCE", "THIRTY_BALANCE",
                                        "CURRENT_BALANCE"};
const char* const kAgingSavepoint = "VX_DEALER_AGING";

// A month's day as the aging compares it: the day number stays as it is,
// also where the month is shorter (11/31).
struct TAgingDay {
    int Year = 0, Month = 0, Day = 0;
};

// Compares field by field and not through a date value, because a bound such as 11/31 is no real
// date: November 30 is on or before it, December 1 is not.
bool OnOrBefore(const VxDateParts& date, const TAgingDay& bound)
{
    if (date.year != bound.Year)
        return date.year < bound.Year;
    if (date.month != bound.Month)
        return date.month < bound.Month;
    return date.day <= bound.Day;
}

// D0 (the aging date, day 0 the month's last day) and D1..D4, the same day
// one to four months before.
std::array<TAgingDay, 5> AgingBounds(TPackedDate answer)
{
    TAgingDay day {PackedYear(answer), PackedMonth(answer), PackedDay(answer)};
    if (day.Day == 0 && day.Month >= 1 && day.Month <= 12)
        day.Day = DaysInMonth(day.Year, day.Month);
    std::array<TAgingDay, 5> bounds {};
    // An answer of 3/31/2024 gives 3/31, 2/31 and 1/31/2024, then 12/31 and 11/31/2023.
    for (TAgingDay& bound : bounds) {
        bound = day;
        if (--day.Month < 1) {
            day.Month = 12;
            --day.Year;
        }
    }
    return bounds;
}

// Runs in the list's own transaction, so the savepoint commands act on the same transaction as the
// balance updates.
void RunStatement(const std::string& sql)
{
    TPdmList& list = GatherList();
    TVxFBQuery statement(list.dbcList, list.ibtList);
    statement.SetSQL(sql);
    statement.ExecQuery();
    statement.Close();
}

// Leaves ridsAgents closed on the select over all dealers. DealersExist opens it with this text,
// and the gatherer sets it again after aging, also after a cancel or an exception there.
void GiveAgentsItsSelect()
{
    TVxFBDataSet& agents = GatherList().DataSet("ridsAgents");
    agents.Close();
    agents.SelectSQL = "Select * From TBL_AGENT ";
}

bool DealersExist()
{
    TVxFBDataSet& agents = GatherList().DataSet("ridsAgents");
    GiveAgentsItsSelect();
    agents.Open();
    const bool any = !agents.Eof();
    agents.Close();
    return any;
}

// Sets every dealer's balances to null, one dealer at a time; false on a
// confirmed cancel.
bool ClearBalances(std::uint8_t& result)
{
    TPdmList& list = GatherList();
    TVxFBQuery dealers(list.dbcList, list.ibtList);
    dealers.SetSQL("Select AGENT_ID From TBL_AGENT ");
    TVxFBQuery clear(list.dbcList, list.ibtList);
    // A dealer without statistics is not reached by the later walk and keeps these nulls. The sums
    // in DealerWhere are then null too, and no comparison selects that dealer.
    clear.SetSQL("update TBL_AGENT set OVERNINETY_BALANCE = null, NINETY_BALANCE = null, SIXTY_BALANCE = null, "
                 "THIRTY_BALANCE = null, CURRENT_BALANCE = null where AGENT_ID = :AGENT_ID");
    clear.Prepare();
    for (dealers.ExecQuery(); !dealers.Eof(); dealers.Next()) {
        const int id = dealers.Fields(0).AsInteger();
        clear.ParamByName("AGENT_ID").SetAsInteger(id);
        clear.ExecQuery();
        if (id % 25 == 0)
            AddGatherProgress("Dealer Aging Key " + std::to_string(id));
        if (!CheckGatherCancel(result))
            return false;
    }
    return true;
}

// Stores one dealer per call through a single update, prepared once for the whole walk.
class TBalanceWriter {
public:
    TBalanceWriter()
    {
        TPdmList& list = GatherList();
        update_ = std::make_unique<TVxFBQuery>(list.dbcList, list.ibtList);
        update_->SetSQL("update TBL_AGENT set OVERNINETY_BALANCE = :OVERNINETY_BALANCE, NINETY_BALANCE = "
                        ":NINETY_BALANCE, SIXTY_BALANCE = :SIXTY_BALANCE, THIRTY_BALANCE = :THIRTY_BALANCE, "
                        "CURRENT_BALANCE = :CURRENT_BALANCE where AGENT_ID = :AGENT_ID");
        update_->Prepare();
    }
    void Store(int agent, const TDealerAmounts& dealer)
    {
        const std::array<Currency, 5> balances = ApplyDealerPayments(dealer);
        for (std::size_t i = 0; i < balances.size(); ++i)
            update_->ParamByName(kBalanceColumns[i]).SetAsCurrency(balances[i]);
        update_->ParamByName("AGENT_ID").SetAsInteger(agent);
        update_->ExecQuery();
    }

private:
    std::unique_ptr<TVxFBQuery> update_;
};

// A null column counts as zero, so an empty amount leaves the dealer's sum usable.
Currency Amount(TVxFBQuery& rows, const char* column)
{
    const TVxFBValue& value = rows.FieldByName(column).Value();
    return value.IsNull() ? Currency() : value.AsCurrency();
}

// Walks the statistics dealer by dealer, newest issue first; false on a
// confirmed cancel (the dealer being walked is not stored).
bool AgeDealers(const std::array<TAgingDay, 5>& bounds, std::uint8_t& result)
{
    // The walk depends on this sort: equal Agent_ID values must be adjacent to give one total per
    // dealer, and falling dates make the first row at or before D4 the newest of the over-ninety
    // rows.
    TVxFBQuery& stats = SetSelectText("ibq_RFile1", {"Select * ", "From TBL_AGENT_STATS ", "",
                                                      "Order by Agent_ID, CLOSE_ISSUE_DATE DESC "});
    {
        TPdmList& list = GatherList();
        TVxFBQuery count(list.dbcList, list.ibtList);
        count.SetSQL("select count(*) from TBL_AGENT_STATS");
        count.ExecQuery();
        RaiseProgressMax(count.Fields(0).AsInteger());
    }
    TBalanceWriter writer;
    // Empty until the first row, so a first dealer with key 0 also starts a new total and nothing
    // is stored ahead of it.
    std::optional<int> agent;
    TDealerAmounts dealer;
    bool overNinetyTaken = false;
    for (stats.ExecQuery(); !stats.Eof(); stats.Next()) {
        const int id = stats.FieldByName("AGENT_ID").Value().IsNull() ? 0 : stats.FieldByName("AGENT_ID").AsInteger();
        if (id % 25 == 0)
            AddGatherProgress("Dealer Aging 2 Key " + std::to_string(id));
        // A change of key closes the dealer before. The last dealer has no change after it and is
        // stored behind the loop.
        if (agent != id) {
            if (agent)
                writer.Store(*agent, dealer);
            agent = id;
            dealer = TDealerAmounts {};
            overNinetyTaken = false;
        }
        const TVxFBValue& closed = stats.FieldByName("CLOSE_ISSUE_DATE").Value();
        // An issue without a date counts as the oldest.
        const VxDateParts date = closed.IsNull() ? VxDateParts {1899, 12, 30} : DecodeDate(closed.AsDateTime());
        if (!overNinetyTaken) {
            // The newest issue at or before D4 gives its BALANCE as the whole over-ninety amount.
            // Its PAYMENT is not added, and the dealer's older rows are passed over.
            if (OnOrBefore(date, bounds[4])) {
                dealer.Amounts[0] += Amount(stats, "BALANCE");
                overNinetyTaken = true;
            } else {
                // Tries the oldest window first and stops at the first bound that holds. With D0
                // 3/31/2024, an issue closed 1/15/2024 fails D3 (12/31/2023), meets D2 (1/31) and
                // goes to Amounts[2], sixty days. An issue after D0 meets no bound and adds
                // neither charge nor payment.
                for (int window = 3; window >= 0; --window) {
                    if (OnOrBefore(date, bounds[static_cast<std::size_t>(window)])) {
                        dealer.Amounts[static_cast<std::size_t>(4 - window)] += Amount(stats, "TOTAL_CHARGE");
                        dealer.Payments += Amount(stats, "PAYMENT");
                        break;
                    }
                }
            }
        }
        if (!CheckGatherCancel(result)) {
            stats.Close();
            return false;
        }
    }
    stats.Close();
    if (agent)
        writer.Store(*agent, dealer);
    return true;
}

std::string DealerWhere()
{
    const std::string total = "CURRENT_BALANCE + THIRTY_BALANCE + SIXTY_BALANCE + NINETY_BALANCE + OVERNINETY_BALANCE";
    // Answer 1 wins over answers 2 and 3 and leaves CURRENT_BALANCE out of the sum, so a dealer
    // owing only a current amount is not listed.
    if (AnswerYes(1))
        return "Where  THIRTY_BALANCE + SIXTY_BALANCE + NINETY_BALANCE + OVERNINETY_BALANCE > 0 ";
    const bool zero = AnswerYes(2);
    const bool credit = AnswerYes(3);
    // Both together set no condition: dealers who owe are listed too, and those with null
    // balances.
    if (zero && credit)
        return " ";
    if (zero)
        return "where " + total + " = 0 ";
    if (credit)
        return "where " + total + " < 0 ";
    return "where " + total + " > 0 ";
}

std::string DealerOrder(const std::string& order)
{
    if (order == "1")
        return "Order by NAME_COMPANY, NAME_LAST, NAME_FIRST, NAME_SUFFIX, NAME_PREFIX ";
    if (order == "2")
        return "Order by AGENT_ID ";
    if (order == "3")
        return "Order by (CURRENT_BALANCE + THIRTY_BALANCE + SIXTY_BALANCE + NINETY_BALANCE + OVERNINETY_BALANCE) ";
    return "";
}

// Clears and ages every dealer; false on a confirmed cancel. The caller
// keeps all of it or none.
bool RewriteBalances(std::uint8_t& result)
{
    if (!ClearBalances(result))
        return false;
    return AgeDealers(AgingBounds(AnswerPackedDate(4)), result);
}

}  // namespace

std::array<Currency, 5> ApplyDealerPayments(const TDealerAmounts& dealer)
{
    std::array<Currency, 5> balances {};
    Currency running = dealer.Amounts[0] - dealer.Payments;
    // A negative running sum is payment still to be placed, and it moves on to the next newer
    // amount. Amounts 50, 30, 20, 10, 40 with payments of 70 start at -20 and give 0, 10, 20, 10,
    // 40; with payments of 200 the first four are 0 and the current one is -50. The balances add
    // up to the amounts less the payments.
    for (std::size_t i = 0; i < 4; ++i) {
        const bool owing = running >= Currency();
        balances[i] = owing ? running : Currency();
        running = owing ? dealer.Amounts[i + 1] : dealer.Amounts[i + 1] + running;
    }
    balances[4] = running;
    return balances;
}

void GatherDealerAging(std::uint8_t& result)
{
    GatherRun.RecordSource = 7;
    // The report reads the gathered rows as dealers.
    GatherRun.RackKind = false;
    GatherRun.DealerKind = true;
    GatherRun.ContractorKind = false;
    GatherRun.RouteKind = false;
    // Asked before the savepoint, so a run without dealers ends with no balance changed.
    if (!DealersExist()) {
        GatherInformation("No Dealers - Report Canceled");
        result = kGatherNothing;
        return;
    }
    std::string order = ReportAnswer(0);
    // An empty answer compares below "1" and becomes "1". Writing it back keeps the stored answer
    // equal to the order used.
    if (order < "1" || order > "3") {
        order = "1";
        SetReportAnswer(0, order);
    }

    TPdmList& list = GatherList();
    // A savepoint needs a running transaction. One may already be open with other work in it, and
    // rolling back to the savepoint undoes the aging while that earlier work stays.
    if (!list.ibtList.InTransaction())
        list.ibtList.StartTransaction();
    RunStatement(std::string("SAVEPOINT ") + kAgingSavepoint);
    bool aged = false;
    try {
        aged = RewriteBalances(result);
    } catch (...) {
        RunStatement(std::string("ROLLBACK TO SAVEPOINT ") + kAgingSavepoint);
        GiveAgentsItsSelect();
        throw;
    }
    if (!aged) {
        RunStatement(std::string("ROLLBACK TO SAVEPOINT ") + kAgingSavepoint);
        GiveAgentsItsSelect();
        return;
    }
    RunStatement(std::string("RELEASE SAVEPOINT ") + kAgingSavepoint);
    // The balances stay in TBL_AGENT after the report.
    list.ibtList.CommitRetaining();

    TVxFBQuery& dealers =
        SetSelectText("ibq_RFile1", {"Select * ", "From TBL_AGENT ", DealerWhere(), DealerOrder(order)});
    GiveAgentsItsSelect();
    if (result != kGatherCancelled && result != kGatherNothing)
        OpenAndCheckRecords(result, dealers);
}

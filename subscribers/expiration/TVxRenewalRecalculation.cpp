// The recalculation of expiration dates (see TVxRenewalRecalculation.h).
#include "subscribers/expiration/TVxRenewalRecalculation.h"

#include "base/VxException.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <cmath>
#include <fstream>
#include <memory>

namespace {

// Recomputes expiration dates from the unearned money recorded on the newest income date. Run
// finds that date and owns the transaction, Walk reads that date's rows, and Change locks,
// computes and writes one subscriber. ComputeRenewal does the arithmetic, and each change adds a
// line to lines_, which Run saves as the log. The dates are committed together at the end, and an
// exception on the way rolls them all back.
std::string RightAligned(const std::string& text, std::size_t width)
{
    // A longer text is not cut, so a large value widens its column instead of losing digits.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Zero stands for no date: Change stores a NULL expiration as 0, and the log shows it as an empty
// field.
std::string DateText(TDateTime date) { return date == 0 ? std::string() : FormatDateTimeUS("mm/dd/yyyy", date); }

// Whole units toward zero, as money.
Currency Truncated(Currency value) { return Currency::FromRaw(value.Raw() / 10000 * 10000); }

struct TIncomeRow {
    int AddressID = 0;
    Currency Unearned;
};

}  // namespace

std::string RenewalLogLine(const TRenewalChange& c)
{
    return RightAligned(std::to_string(c.AddressID), 10) + "**" + RightAligned(std::to_string(c.RateID), 4) + "**" +
           DateText(c.OldRenewal) + "**" + RightAligned(c.Unearned.ToFixed(2), 7) + "**" + DateText(c.Start) + "**" +
           RightAligned(c.Months.ToFixed(4), 10) + "**" + RightAligned(c.Whole.ToFixed(4), 7) + "**" +
           RightAligned(c.Days.ToFixed(4), 7) + "**" + DateText(c.NewRenewal);
}

bool ComputeRenewal(Currency unearned, Currency termRate, int termLength, bool weekly, TDateTime start,
                    TRenewalChange& c)
{
    // A first term without a length or a price gives no price per unit.
    if (termLength == 0 || termRate == Currency()) return false;
    // The first term's price per unit turns money into time: with 48.00 for 12 months a unit costs
    // 4.00, so 30.00 unearned buys 7.5 units.
    const Currency units = unearned / (termRate / Currency::FromInt(termLength));
    c.Unearned = unearned;
    c.Start = start;
    // Weeks become months of 30 days: 10 weeks are 70 / 30 = 2.3333 months.
    c.Months = weekly ? units * Currency::FromInt(7) / Currency::FromInt(30) : units;
    c.Whole = Truncated(c.Months);
    // The fraction is cut to hundredths and then to whole days of a 30-day month. 7.5 months give
    // 50 hundredths and 15 days; 2.3333 give 33 hundredths, 9.9 days, and so 9.
    const Currency hundredths = Truncated((c.Months - c.Whole) * Currency::FromInt(100));
    c.Days = Truncated(hundredths * Currency::FromInt(30) / Currency::FromInt(100));
    // Currency holds four decimals in its raw number, so 7 months are raw 70000. The months are
    // added to the start first and the days after them: 7 months and 15 days from January 1 give
    // August 16.
    const int whole = static_cast<int>(c.Whole.Raw() / 10000);
    c.NewRenewal = AddMonthsClamped(whole, start) + static_cast<double>(c.Days.Raw() / 10000);
    return true;
}

TVxRenewalRecalculation::TVxRenewalRecalculation(TPdmList& list) : list_(list) {}

void TVxRenewalRecalculation::Run(int rateId)
{
    lines_.clear();
    // Owns a dialog only when the caller supplied none. It is declared outside the try block so
    // that the catch can still hide it.
    std::unique_ptr<TPVxStatusDialog> own;
    TPVxStatusDialog* progress = Progress;
    if (!progress) {
        own = std::make_unique<TPVxStatusDialog>();
        progress = own.get();
    }
    progress->SetStatusLine2Visible(true);
    progress->SetStatusLine3Visible(true);
    progress->SetTask(rateId == 0 ? "Adjusting All Renewal Dates"
                                  : "Adjusting Renewal Dates for rate " + std::to_string(rateId));
    progress->show();
    TVxFBTransaction& tr = list_.ibtList;
    // Works in the list's shared transaction. If one is already running it is joined, and the
    // commit or rollback below then covers its earlier work too.
    if (!tr.InTransaction()) tr.StartTransaction();
    try {
        TVxFBQuery newest(list_.dbcList, tr);
        newest.SetSQL("select first 1 TRANSACTION_DATE from TBL_INCOME_TRANSACTION order by TRANSACTION_DATE desc");
        newest.ExecQuery();
        const bool empty = newest.Eof() || newest.Fields(0).IsNull();
        const TDateTime incomeDate = empty ? 0 : newest.Fields(0).AsDateTime();
        newest.Close();
        // Without an income date there is nothing to compute from. The run reports this, still
        // saves a log without lines, and commits.
        if (empty) {
            progress->AddInformation("Error: The Income Transaction Table is empty");
            if (WaitForDone) WaitForDone(*progress);
            else progress->FinishAndWait();
        } else {
            Walk(*progress, rateId, incomeDate);
        }
        progress->hide();
        const std::string file = LogFile.empty() ? GetProgramTempDir() + "/RRDR.LOG" : LogFile;
        // Saved before the commit, so an exception while writing the log also undoes the dates.
        // The log can therefore exist even though the commit after it failed.
        SaveStringsToFile(lines_, file);
        tr.Commit();
    } catch (...) {
        progress->hide();
        if (tr.InTransaction()) tr.Rollback();
        throw;
    }
}

void TVxRenewalRecalculation::Walk(TPVxStatusDialog& progress, int rateId, TDateTime incomeDate)
{
    // The rows are read into memory and the query closed before any subscriber is changed, so no
    // cursor stays open across the writes.
    std::vector<TIncomeRow> rows;
    {
        TVxFBQuery q(list_.dbcList, list_.ibtList);
        q.SetSQL("select ADDRESS_ID, UNEARNED from TBL_INCOME_TRANSACTION where TRANSACTION_DATE = :D "
                 "order by ADDRESS_ID");
        q.ParamByName("D").SetAsDate(incomeDate);
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) rows.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsCurrency()});
        q.Close();
    }
    // One progress step for every 25 rows: 110 rows give a maximum of 4, reached at row 100.
    progress.SetMax(static_cast<std::int64_t>(rows.size() / 25));
    int counter = 0;
    for (const TIncomeRow& row : rows) {
        ++counter;
        if (counter % 25 == 0) progress.AddProgress("Address Count: " + std::to_string(counter));
        // Nothing unearned leaves the stored expiration as it is; the row still counts toward the
        // progress.
        if (row.Unearned == Currency()) continue;
        Change(progress, rateId, row.AddressID, row.Unearned, incomeDate);
    }
    progress.SetProgress(static_cast<std::int64_t>(rows.size() / 25));
}

void TVxRenewalRecalculation::Change(TPVxStatusDialog& progress, int rateId, int addressId, Currency unearned,
                                     TDateTime incomeDate)
{
    TVxFBTransaction& tr = list_.ibtList;
    // Locked before it is read: the expiration written is computed from the
    // one stored, and no other user's change comes between.
    try {
        TVxSubscriberRowWrite::Lock(list_.dbcList, tr, addressId);
    } catch (const EVxSubscriberBusy& e) {
        // One busy subscriber ends the whole run. Run's rollback undoes the subscribers already
        // changed, which makes the added text true.
        throw e.Telling("no expiration date was recalculated. Run the recalculation again.");
    } catch (const EVxFBRowChanged&) {
        return;  // gone meanwhile
    }
    TVxFBQuery q(list_.dbcList, tr);
    // The left join returns the address even when its rate no longer exists; the rate's own
    // RATE_ID, read last, is then NULL and the subscriber is passed over.
    q.SetSQL("select a.RATE_ID, a.RENEWAL_DATE, a.STOP_FLAG, a.STOP_DATE, r.TERM_RATE_1, r.TERM_LENGTH_1, "
             "r.TERM_UNIT_ID, r.RATE_ID from TBL_ADDRESS a left join TBL_RATE r on r.RATE_ID = a.RATE_ID "
             "where a.ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    if (q.Eof()) return;
    TRenewalChange c;
    c.AddressID = addressId;
    c.RateID = q.Fields(0).AsInteger();
    const bool rateFound = !q.Fields(7).IsNull();
    if ((rateId != 0 && rateId != c.RateID) || !rateFound) return;
    c.OldRenewal = q.Fields(1).IsNull() ? 0 : q.Fields(1).AsDateTime();
    // The stored value is kept as read, NULL included, for the write below, while OldRenewal with
    // its 0 for NULL serves the log.
    const TVxFBValue readRenewal = q.Fields(1).Value();
    TDateTime start = incomeDate;
    // A stopped subscriber's remaining time counts from the stop date. A flag other than "F"
    // without a stop date still starts at the income date.
    if (q.Fields(2).AsString() != "F" && !q.Fields(3).IsNull()) start = q.Fields(3).AsDateTime();
    if (!ComputeRenewal(unearned, q.Fields(4).AsCurrency(), q.Fields(5).AsInteger(), q.Fields(6).AsInteger() == 2,
                        start, c)) {
        // Only this subscriber is left out; the run goes on with the next.
        progress.AddInformation("Subscriber #" + std::to_string(addressId) + " was left unchanged: the first term of "
                                "rate " + std::to_string(c.RateID) + " has no length or no price.");
        return;
    }
    q.Close();
    TVxSubscriberRowWrite write(list_.dbcList, tr, addressId);
    write.Change("RENEWAL_DATE", readRenewal, TVxFBValue::FromDate(c.NewRenewal));
    write.Write();
    // Filed in the same transaction as the new expiration, so the record and the date are
    // committed or undone together.
    TVxSubscriberRowWrite::FileRecord(list_.dbcList, tr, addressId,
                                      {{"DATE_FILED", TVxFBValue::FromDate(WorkingNow())},
                                       {"TRANSACTION_DATE", TVxFBValue::FromDate(incomeDate)},
                                       {"PAYMENT_CODE_ID", TVxFBValue::FromInt(1)},
                                       {"DESCRIPTION", TVxFBValue::FromString("Set Date RRDR")},
                                       {"SET_DATE", TVxFBValue::FromDate(c.NewRenewal)},
                                       {"INITIALS", TVxFBValue::FromString("<>")}});
    // Added after both writes, so a subscriber who was passed over does not appear in the log.
    lines_.push_back(RenewalLogLine(c));
}

void RecalculateRenewalDates(int rateId)
{
    // Does nothing when there is no list module.
    if (!dmList) return;
    TVxRenewalRecalculation run(*dmList);
    run.Run(rateId);
}

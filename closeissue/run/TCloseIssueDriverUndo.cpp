// The support actions of the close: Undo Close Issue, which
// sets the list back to the state right after the closes of a reset date,
// the day of a close, and takes back only what the later closes did: the
// rows they wrote go, the subscribers get back from the closes' snapshots
// what the closes changed where it still stands as they left it, what a
// close wrote as one act (a move, an Autopay payment with its term, a stop
// with its restart payment and days) as one act (a change or a refund made
// since keeps it and is logged), the routes their last sampling dates;
// closes made before the list kept what they wrote are undone only when the
// user, or the verb's go-on, says so, and not at all where they may have
// filed records the undo cannot tell apart; a subscriber another user holds
// is waited for, then the undo is refused naming it, and so is a mailing of
// the undone closes that is being sent or whose groups are open at USPS;
// and Special Fix, a check of the income rows of 10/01/2013 against those of
// 11/01/2013 that changes nothing (see TCloseIssueDriver.h).
#include "closeissue/run/TCloseIssueDriver.h"

#include "closeissue/run/CloseUndoRules.h"
#include "closeissue/run/CloseWriteGroups.h"
#include "closeissue/sortinput/TRunKeyWriter.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TArchiveRowsDeletion.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxCommitPoint.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace closeissue;

namespace {

// The archived reports of the undone closes, their mailings among them.
const char* const kUndoneArchive = "cast(CLOSE_DATE as date) > :reset";

// Rows of the undo's statements: the reset date and the two month starts are bound.
struct TUndoDates {
    TDateTime reset = 0;
    TDateTime month1 = 0;
    TDateTime month2 = 0;
};

// What the undo's steps share: its dates, the carrier memos of the stops
// that stay as they stand, which the memo step keeps, and the undone
// closes' archived reports, their mailings held.
struct TUndoWork {
    TUndoDates dates;
    std::set<std::int64_t> keptMemos;
    std::unique_ptr<TArchiveRowsDeletion> archive;
};

// Binds the dates the statement names, and the snapshot level.
void Bind(TVxFBQuery& q, const TUndoDates& d, int level = 0)
{
    const std::string& sql = q.SQL();
    const std::pair<const char*, TDateTime> params[] = {{"reset", d.reset}, {"month1", d.month1}, {"month2", d.month2}};
    for (const auto& [name, date] : params)
        if (sql.find(std::string(":") + name) != std::string::npos) q.ParamByName(name).SetAsDate(date);
    if (sql.find(":level") != std::string::npos) q.ParamByName("level").SetAsInteger(level);
}

std::int64_t RunUndoStatement(TPdmList& list, const std::string& sql, const TUndoDates& d)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(sql);
    Bind(q, d);
    q.ExecQuery();
    const std::int64_t rows = q.RowsAffected();
    q.Close();
    return rows;
}

// The names of a blank-separated list, joined as the log says them.
std::string Said(const std::vector<std::string>& names, const char* last)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
    return text;
}

// What the log says of a subscriber a level gives back: each later change
// kept, where a group took it, and a group kept whole as it stands.
void LogKeptChanges(TCloseRun& run, TVxFBQuery& kept)
{
    const std::string close = "Close of " + UsDate(kept.Fields(1).AsDateTime()) + ": subscriber #" + kept.Fields(0).AsString() + " ";
    auto names = [&kept](int field) {
        std::vector<std::string> named;
        for (const std::string& name : SplitString(kept.Fields(field).AsString(), false, " "))
            if (!name.empty()) named.push_back(name);
        return named;
    };
    const int move = kept.Fields(6).AsInteger(), autopay = kept.Fields(7).AsInteger();
    const std::int64_t term = kept.Fields(8).AsInt64();
    const bool refunded = kept.Fields(9).AsInteger() == 1, datePaidLater = kept.Fields(10).AsInteger() == 1;
    const int stop = kept.Fields(11).AsInteger();
    const std::int64_t days = kept.Fields(12).AsInt64();
    const bool restarted = kept.Fields(13).AsInteger() == 1;
    const std::int64_t memos = kept.Fields(15).AsInt64();
    const std::int64_t special = kept.Fields(16).AsInt64();
    const bool recalculated = kept.Fields(17).AsInteger() == 1;
    const std::int64_t recalculatedDays = kept.Fields(18).AsInt64();
    const TCloseWriteGroups& groups = CloseWriteGroups();
    // What comes off a kept expiration with the groups given back.
    std::vector<std::string> less;
    if (recalculated && recalculatedDays != 0)
        less.push_back("the close's move for the changed rate (" + std::to_string(recalculatedDays) + " days)");
    if (!recalculated && autopay == 1 && term != 0)
        less.push_back("the " + std::to_string(term) + " days of the close's Autopay payment");
    if (!recalculated && stop == 1 && days != 0) less.push_back("the " + std::to_string(days) + " days of the stop it ended");
    const std::string plus = !recalculated && special != 0
                                 ? ", plus the " + std::to_string(-special) + " days the close's special value took off"
                                 : std::string();
    for (const std::string& column : names(2)) {
        if (column == groups.expiration && (!less.empty() || !plus.empty()))
            run.LogWarning(close + column + " changed after the close: kept" +
                           (less.empty() ? std::string() : ", less " + Said(less, " and ")) + plus);
        else
            run.LogWarning(close + column + " changed after the close: kept");
    }
    for (const std::string& field : names(3))
        run.LogWarning(close + field + " changed after the close: kept on the address moved to, now ALT_" + field);
    for (const std::string& field : names(4))
        run.LogWarning(close + "ALT_" + field + " changed after the close: kept on the former address, now " + field);
    if (move == 2)
        run.LogWarning(close + "cannot be given back the planned move whole (" + Said(names(5), ", ") +
                       " changed after the close): both addresses stay as they stand");
    if (autopay == 2) {
        std::vector<std::string> why;
        if (datePaidLater) why.push_back(groups.autopay.date + " changed after the close");
        if (refunded) why.push_back("a refund was posted after it");
        run.LogWarning(close + "cannot be given back the Autopay payment whole (" + Said(why, " and ") +
                       "): the payment, its term and the Autopay date stay as they stand");
    }
    if (stop == 2) {
        std::vector<std::string> with;
        if (restarted) with.push_back("its restart payment");
        if (memos != 0) with.push_back(memos == 1 ? "its carrier memo" : "its carrier memos");
        if (restarted && days != 0 && !recalculated) with.push_back("the " + std::to_string(days) + " days it added to the expiration");
        run.LogWarning(close + "cannot be given back the stop the close ended whole (" + Said(names(14), ", ") +
                       " changed after the close): " + (restarted ? "it stays ended" : "it stays as it stands") +
                       (with.empty() ? std::string() : ", with " + Said(with, " and ")));
    }
}

// A subscriber whose later payments bought terms in months on an expiration
// the undo moves: each payment's days as bought again from there.
struct TTermsBoughtAgain {
    int subscriber = 0;
    std::vector<TLaterTerm> terms;
    std::vector<int> days;
};

std::vector<TTermsBoughtAgain> TermsBoughtAgain(TVxFBQuery& q)
{
    struct TRead {
        TTermsBoughtAgain subscriber;
        TDateTime expiration = 0;
        int given = 0;
    };
    std::vector<TRead> read;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        if (read.empty() || read.back().subscriber.subscriber != q.Fields(0).AsInteger())
            read.push_back({{q.Fields(0).AsInteger(), {}, {}}, q.Fields(1).AsDateTime(), q.Fields(2).AsInteger()});
        read.back().subscriber.terms.push_back({q.Fields(3).AsInt64(), q.Fields(4).AsInteger(), q.Fields(5).AsInteger() == 1});
    }
    q.Close();
    std::vector<TTermsBoughtAgain> again;
    for (TRead& r : read) {
        r.subscriber.days = TermsInMonthsGivenBack(r.expiration, r.given, r.subscriber.terms);
        again.push_back(std::move(r.subscriber));
    }
    return again;
}

// After a level was given back: each payment's term as bought again, and
// the expiration by what they bought more or less.
void BuyTermsAgain(TCloseRun& run, const std::vector<TTermsBoughtAgain>& again)
{
    TPdmList& list = *run.List;
    TVxFBQuery term(list.dbcList, list.ibtList);
    term.SetSQL("update TBL_PAYMENT set PAYMENT_TERM = :days where PAYMENT_ID = :id");
    for (const TTermsBoughtAgain& s : again) {
        int moved = 0;
        for (std::size_t i = 0; i < s.terms.size(); ++i) {
            if (s.days[i] == s.terms[i].days) continue;
            moved += s.days[i] - s.terms[i].days;
            term.ParamByName("days").SetAsInteger(s.days[i]);
            term.ParamByName("id").SetAsInt64(s.terms[i].paymentID);
            term.ExecQuery();
            term.Close();
            run.LogInfo("Subscriber #" + std::to_string(s.subscriber) + ": payment " + std::to_string(s.terms[i].paymentID) +
                        " bought its months again from the expiration given back: " + std::to_string(s.days[i]) +
                        " days, not " + std::to_string(s.terms[i].days) + ".");
        }
        if (moved != 0) TVxSubscriberRowWrite::MoveExpiration(list.dbcList, list.ibtList, s.subscriber, moved);
    }
}

// Each undone close's own changes go, the last close's first: what the
// close wrote as one act comes back as one act, a column outside its groups
// where the subscriber still holds what the close wrote; a change made
// after the close stays and is named in the log, and so does a group kept
// whole. A few statements per close, over all its subscribers.
std::int64_t GiveBackSnapshots(TCloseRun& run, TUndoWork& work)
{
    const TUndoDates& d = work.dates;
    TPdmList& list = *run.List;
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(UndoneSnapshotLevelsSql());
    Bind(q, d);
    q.ExecQuery();
    const int levels = q.Fields(0).AsInteger();
    q.Close();
    TVxFBQuery kept(list.dbcList, list.ibtList);
    kept.SetSQL(KeptChangesSql());
    TVxFBQuery memos(list.dbcList, list.ibtList);
    memos.SetSQL(KeptStopMemosSql());
    TVxFBQuery restore(list.dbcList, list.ibtList);
    restore.SetSQL(RestoreSnapshotsSql());
    // The payments of the groups that came back go with them.
    TVxFBQuery autopay(list.dbcList, list.ibtList);
    autopay.SetSQL(DeleteUndoneAutopaySql());
    TVxFBQuery restarts(list.dbcList, list.ibtList);
    restarts.SetSQL(DeleteUndoneRestartsSql());
    TVxFBQuery terms(list.dbcList, list.ibtList);
    terms.SetSQL(LaterTermsSql());
    std::int64_t rows = 0;
    for (int level = 1; level <= levels; ++level) {
        Bind(terms, d, level);
        const std::vector<TTermsBoughtAgain> again = TermsBoughtAgain(terms);
        Bind(kept, d, level);
        for (kept.ExecQuery(); !kept.Eof(); kept.Next()) LogKeptChanges(run, kept);
        kept.Close();
        Bind(memos, d, level);
        for (memos.ExecQuery(); !memos.Eof(); memos.Next()) work.keptMemos.insert(memos.Fields(0).AsInt64());
        memos.Close();
        Bind(restore, d, level);
        restore.ExecQuery();
        rows += restore.RowsAffected();
        restore.Close();
        for (TVxFBQuery* payments : {&autopay, &restarts}) {
            Bind(*payments, d, level);
            payments->ExecQuery();
            payments->Close();
        }
        BuyTermsAgain(run, again);
    }
    return rows;
}

// The routes' last sampling dates the undone closes set go back to what the
// first of them found (its history document keeps them); a route added
// since has not been sampled then.
void GiveBackLastSampled(TCloseRun& run, const TUndoDates& d)
{
    TPdmList& list = *run.List;
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select first 1 CLOSE_ISSUE_DATE, HISTORY from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE > :reset "
             "order by CLOSE_ISSUE_DATE, CLOSE_ISSUE_HISTORY_ID");
    Bind(q, d);
    q.ExecQuery();
    const bool undone = !q.Eof();
    const std::string close = undone ? UsDate(q.Fields(0).AsDateTime()) : std::string();
    const std::optional<std::map<int, TDateTime>> found =
        undone && !q.Fields(1).IsNull() ? LastSampledFromHistory(q.Fields(1).AsString()) : std::nullopt;
    q.Close();
    q.SetSQL("select SMART_SAMPLING_ID from TBL_SMART_SAMPLING where LAST_SAMPLED > :reset order by SMART_SAMPLING_ID");
    Bind(q, d);
    std::vector<int> sampled;
    for (q.ExecQuery(); !q.Eof(); q.Next()) sampled.push_back(q.Fields(0).AsInteger());
    q.Close();
    if (sampled.empty()) return;
    if (!found) {
        run.LogWarning("The routes' last sampling dates after " + UsDate(d.reset) + " stay: " +
                       (undone ? "the close of " + close + " kept none" : "no close after it is in the history") + ".");
        return;
    }
    q.SetSQL("update TBL_SMART_SAMPLING set LAST_SAMPLED = :last_sampled where SMART_SAMPLING_ID = :id");
    for (int id : sampled) {
        const auto kept = found->find(id);
        if (kept != found->end() && kept->second > 0) q.ParamByName("last_sampled").SetAsDate(kept->second);
        else q.ParamByName("last_sampled").Clear();
        q.ParamByName("id").SetAsInteger(id);
        q.ExecQuery();
        q.Close();
    }
    run.LogInfo("Undo Close Issue gave " + std::to_string(sampled.size()) +
                " routes back the last sampling dates the close of " + close + " found.");
}

using TUndoStepRun = std::function<std::int64_t(TCloseRun&, TUndoWork&)>;

struct TUndoStep {
    const char* progress;
    const char* count;
    TUndoStepRun run;
};

TUndoStepRun Statements(std::vector<std::string> sql)
{
    return [sql](TCloseRun& run, TUndoWork& work) {
        std::int64_t rows = 0;
        for (const std::string& s : sql) rows += RunUndoStatement(*run.List, s, work.dates);
        return rows;
    };
}

// The undone closes' carrier memos go, but those of a stop that stays as
// it stands: the close after the undo does not write them again.
std::int64_t DeleteUndoneMemos(TCloseRun& run, TUndoWork& work)
{
    TPdmList& list = *run.List;
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select MEMO_ID from TBL_MEMO where MEMO_DATE > :reset and RECORD_PART > 0 and MEMO_TYPE = 1");
    Bind(q, work.dates);
    std::vector<std::int64_t> undone;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        if (!work.keptMemos.count(q.Fields(0).AsInt64())) undone.push_back(q.Fields(0).AsInt64());
    q.Close();
    q.SetSQL("delete from TBL_MEMO where MEMO_ID = :id");
    for (std::int64_t id : undone) {
        q.ParamByName("id").SetAsInt64(id);
        q.ExecQuery();
        q.Close();
    }
    return static_cast<std::int64_t>(undone.size());
}

const std::vector<TUndoStep>& UndoSteps()
{
    static const std::vector<TUndoStep> steps = {
        {"Address Table", "Payment Record - count: ", Statements({RestoreStopsSql()})},
        // The undone closes' snapshots give the subscribers back what the
        // closes changed, with their Autopay payments, and go: the next close
        // compares with the close before.
        {"Last Close Address Table", "Last Close Address Record - count: ",
         [](TCloseRun& run, TUndoWork& work) {
             return GiveBackSnapshots(run, work) +
                    Statements({DeleteUnclaimedRestartsSql(), DeleteUndoneIncomeRecordsSql(),
                                "delete from TBL_LCI_ADDRESS where CLOSE_ISSUE_DATE > :reset"})(run, work);
         }},
        {"Rack Statistics Table", "Rack Stats Record - count: ",
         Statements({"delete from TBL_RACK_STATS where CLOSE_ISSUE_DATE > :reset"})},
        {"Dealer Statistics Table", "Dealer Stats Record - count: ",
         Statements({"delete from TBL_AGENT_STATS where CLOSE_ISSUE_DATE > :reset"})},
        {"Home Delivery Route Statistics Table", "Home Delivery Route Stats Record - count: ",
         Statements({"delete from TBL_DELIVERY_ROUTE_STATS where CLOSE_ISSUE_DATE > :reset"})},
        {"Contractor Statistics Table", "Contractor Stats Record - count: ",
         Statements({"delete from TBL_CONTRACTOR_STATS where CLOSE_DATE > :reset"})},
        {"Memo Table", "Memo Record - count: ", DeleteUndoneMemos},
        {"Payment Table", "Payment Record - count: ",
         Statements({DeleteUndoneExpirationRecordsSql(),
                     "update TBL_PAYMENT set INCOME_DATE = :month1 where INCOME_DATE > :month1"})},
        {"Income Transaction Table", "Income Tran Record - count: ",
         Statements({"delete from TBL_INCOME_TRANSACTION where TRANSACTION_DATE >= :month2",
                     "update TBL_INCOME_TRANSACTION set EARNED = 0, VACATION_PACK = 0, NIE_AMOUNT = 0, PAY_TM = 0, "
                     "UNEARNEDNM = 0, SERVICE_USED = 0, SERVICE_BALANCE = 0, REFUND = 0, DAILY_RATE = 0, NOTES = '' "
                     "where TRANSACTION_DATE >= :month1"})},
        {"Reports Table", "Report Record - count: ",
         [](TCloseRun&, TUndoWork& work) { return work.archive->Delete(); }},
        {"Audit Statistics Table", "Audit Stats Record - count: ",
         Statements({"delete from TBL_AUDIT_STATS where CLOSE_ISSUE_DATE > :reset"})},
        {"Form 3526 Statistics Table", "Form 3526 Stats Record - count: ",
         Statements({"delete from TBL_FORM_3526_STATS where CLOSE_ISSUE_DATE > :reset"})},
    };
    return steps;
}

// The history text of the first close after the reset date (in date
// order), when that close found the reset date as the list's last close:
// the list's first close in the history, made after a close the history
// does not hold. None otherwise.
std::optional<std::string> HistoryAfterItsPreviousClose(TVxFBDatabase& db, TVxFBTransaction& tr, TDateTime reset)
{
    TVxFBQuery q(db, tr);
    q.SetSQL("select first 1 HISTORY from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE > :reset "
             "order by CLOSE_ISSUE_DATE, CLOSE_ISSUE_HISTORY_ID");
    q.ParamByName("reset").SetAsDate(reset);
    q.ExecQuery();
    const std::string history = q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    q.Close();
    if (history.empty() || PreviousCloseOfHistory(history) != reset) return std::nullopt;
    return history;
}

// The history text of the first close after the reset date's own row, or
// of the close that found the reset date as its last close
// (HistoryAfterItsPreviousClose); none when the reset date is neither or
// its row is the last.
std::optional<std::string> NextHistory(TPdmList& list, TDateTime reset)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select CLOSE_ISSUE_DATE, HISTORY from TBL_CLOSE_ISSUE_HISTORY order by CLOSE_ISSUE_HISTORY_ID");
    q.ExecQuery();
    bool found = false;
    std::optional<std::string> next;
    for (; !q.Eof(); q.Next()) {
        if (found) {
            next = q.Fields(1).IsNull() ? std::string() : q.Fields(1).AsString();
            break;
        }
        found = !q.Fields(0).IsNull() && DateOf(q.Fields(0).AsDateTime()) == reset;
    }
    q.Close();
    if (found) return next.value_or(std::string());
    return HistoryAfterItsPreviousClose(list.dbcList, list.ibtList, reset);
}

// Every subscriber the undo may write is locked in its transaction before
// it writes, as one set, waiting a while for another user who holds one
// (the lock wait of the subscribers' other roads): no other user's change
// comes between, and a subscriber held past the wait stops the undo before
// it changed anything (EVxSubscriberBusy).
void LockUndoneSubscribers(TCloseRun& run, const TUndoDates& d)
{
    TPdmList& list = *run.List;
    TVxSubscriberRowWrite::LockWhere(list.dbcList, list.ibtList, UndoneSubscribersWhere(),
                                     [&d](TVxFBQuery& q) { Bind(q, d); });
}

// The rates the undone closes found on their subscribers are held until
// the undo's commit: no other user removes one the undo may give back
// meanwhile, and one being removed stops the undo before it changed
// anything (ERateBusy).
void HoldUndoneRates(TCloseRun& run, const TUndoDates& d)
{
    TPdmList& list = *run.List;
    TVxSubscriberRowWrite::HoldRatesWhere(list.dbcList, list.ibtList, UndoneRatesWhere(),
                                          [&d](TVxFBQuery& q) { Bind(q, d); });
}

// A rate the undo would give back that was removed after the close.
class EGivesRemovedRate : public EVxException {
public:
    using EVxException::EVxException;
};

// A subscriber on a rate that is no more.
struct TOnRemovedRate {
    int subscriber = 0;
    int rate = 0;
    auto operator<=>(const TOnRemovedRate&) const = default;
};

std::set<TOnRemovedRate> OnRemovedRates(TPdmList& list)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(OnRemovedRatesSql());
    std::set<TOnRemovedRate> found;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        found.insert({q.Fields(0).AsInteger(), q.Fields(1).AsInteger()});
    q.Close();
    return found;
}

// Refuses the undo when it put a subscriber on a rate removed since the
// close (`before`: those on a removed rate before the undo began).
void RefuseRemovedRatesGivenBack(TPdmList& list, const std::set<TOnRemovedRate>& before)
{
    for (const TOnRemovedRate& now : OnRemovedRates(list)) {
        if (before.count(now)) continue;
        throw EGivesRemovedRate("Undo Close Issue would give subscriber " + std::to_string(now.subscriber) + " back rate " +
                                std::to_string(now.rate) + ", which was removed after the close; Undo Close Issue did "
                                "not run: nothing was changed.");
    }
}

// Each mailing of the undone closes is held against a send until the
// holds go, after the undo's commit: no send or cancel of it runs while the
// undo deletes it. One being sent, or one whose groups are open at USPS,
// stops the undo before it changed anything (EMailingBeingSent,
// EMailingOpenAtUsps).
std::unique_ptr<TArchiveRowsDeletion> HoldUndoneArchive(TCloseRun& run, const TUndoDates& d)
{
    TPdmList& list = *run.List;
    return std::make_unique<TArchiveRowsDeletion>(list.dbcList, list.ibtList, kUndoneArchive,
                                                  [&d](TVxFBQuery& q) { Bind(q, d); }, TMailingHolder::Undo);
}

// Why the undo cannot run over the records of undone closes made before the
// list kept the payment keys of the records a close files
// (UntoldRecordsSql); empty when there are none.
std::string UntoldRecordsText(TPdmList& list, TDateTime reset)
{
    std::vector<std::string> closes, records;
    {
        TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL(UntoldRecordsSql());
        q.ParamByName("reset").SetAsDate(reset);
        q.ParamByName("month0").SetAsDate(MonthStartAfter(reset, 0));
        std::set<std::int64_t> named;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            const std::string close = UsDate(q.Fields(0).AsDateTime());
            if (closes.empty() || closes.back() != close) closes.push_back(close);
            if (!named.insert(q.Fields(2).AsInt64()).second) continue;
            records.push_back("subscriber " + q.Fields(1).AsString() + " payment " + q.Fields(2).AsString() + " \"" +
                              Trim(q.Fields(3).AsString()) + "\"");
        }
        q.Close();
        tr.Commit();
    }
    if (records.empty()) return {};
    const bool one = closes.size() == 1;
    return std::string(one ? "The close of " : "The closes of ") + Said(closes, " and ") + (one ? " was" : " were") +
           " made before this list kept which records a close files, so Undo Close Issue cannot tell the \"Rate Code "
           "Change\" and \"Special EI Value\" records " + (one ? "that close" : "those closes") + " filed from others of " +
           (one ? "its" : "their") + " subscribers (" + Said(records, " and ") + "), and the close after the undo would "
           "file them again. Undo Close Issue did not run: nothing was changed.";
}

}  // namespace

bool TCloseIssueDriver::IsACloseDate(TDateTime reset)
{
    TDateTime before = 0, after = 0;
    bool closed = false;
    {
        TVxFBTransaction tr(run_.List->dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(run_.List->dbcList, tr);
        q.SetSQL(NearestClosesSql());
        q.ParamByName("reset").SetAsDate(reset);
        q.ExecQuery();
        closed = q.Fields(0).AsInteger() > 0;
        if (!q.Fields(1).IsNull()) before = q.Fields(1).AsDateTime();
        if (!q.Fields(2).IsNull()) after = q.Fields(2).AsDateTime();
        q.Close();
        closed = closed || HistoryAfterItsPreviousClose(run_.List->dbcList, tr, reset).has_value();
        tr.Commit();
    }
    // The list's last close is a close's day as well, whether the history
    // holds it or not (a list converted from the older product).
    if (const TDateTime last = DateOf(StrToDateLenient(GetConfigString("List.LastCloseIssueDate"))); last > 0) {
        closed = closed || last == reset;
        if (last < reset && last > before) before = last;
        if (last > reset && (after == 0 || last < after)) after = last;
    }
    if (closed) return true;
    ShowBox(NoCloseOnTheDateText(reset, before, after), int(vxui::MsgDlgType::mtWarning), vxui::mbOK);
    return false;
}

void TCloseIssueDriver::UndoCloseIssue(const std::string& resetDate)
{
    TPdmList* List = run_.List;
    TDateTime reset = 0;
    try {
        reset = StrToDateLenient(Trim(resetDate));
    } catch (const std::exception&) {
        reset = 0;
    }
    if (reset <= 0) {
        ShowBox("Invalid date to reset the close issue date to.\r\n\nTask cancelled.", int(vxui::MsgDlgType::mtInformation), vxui::mbOK);
        return;
    }
    const TUndoDates dates {DateOf(reset), MonthStartAfter(reset, 1), MonthStartAfter(reset, 2)};
    TUndoWork work {dates, {}, nullptr};
    userCancelled_ = runCancelled_ = false;
    run_.SetRunState(0);
    if (!IsACloseDate(dates.reset)) return;
    if (const std::string untold = UntoldRecordsText(*List, dates.reset); !untold.empty()) {
        run_.LogWarning(untold);
        ShowBox(untold, int(vxui::MsgDlgType::mtWarning), vxui::mbOK);
        return;
    }
    if (!GoOnWithOlderCloses(dates.reset)) return;
    ShowRunProgress("Undo Close Issue", static_cast<int>(UndoSteps().size()) + 1);
    run_.LogInfo("Undo Close Issue of " + List->GetListFileName() + " to " + UsDate(dates.reset) + ".");
    // Refused before anything changed: the user may try again at once.
    const auto refuse = [&](const std::string& text) {
        CancelRun();
        CloseRunDatasets();
        EndRunProgress();
        run_.SetRunState(0);
        ShowBox(text, int(vxui::MsgDlgType::mtWarning), vxui::mbOK);
    };
    try {
        LoadCloseSettings(true);
        if (!List->ibtList.InTransaction()) List->ibtList.StartTransaction();
        work.archive = HoldUndoneArchive(run_, dates);
        LockUndoneSubscribers(run_, dates);
        HoldUndoneRates(run_, dates);
        const std::set<TOnRemovedRate> onRemovedRates = OnRemovedRates(*List);
        for (const TUndoStep& step : UndoSteps()) {
            if (run_.RunState() == 2) break;
            ProgressStep(step.progress);
            run_.Information(step.count + std::to_string(step.run(run_, work)));
        }
        if (run_.RunState() != 2) {
            RefuseRemovedRatesGivenBack(*List, onRemovedRates);
            ProgressStep("Update the Close Issue Date");
            TRunKeyWriter& keys = run_.RunKeys();
            // Every roll-back key the undo's start copied goes (the renewal
            // dates' too: left behind, the next opening would set the renewals
            // back to the undone close's date).
            ClearRollbackKeys();
            for (const char* key : {"List.PostalSort.Periodical.IssueDate", "List.PostalSort.Periodical.MailDate",
                                    "List.PostalSort.Standard.MailingDate", "List.LastNPCloseIssueDate",
                                    "List.LastShopperCloseIssueDate"})
                keys.WriteString(key, "");
            keys.WriteString("List.LastCloseIssueDate", DateToISO(dates.reset));
            GiveBackLastSampled(run_, dates);
            if (const std::optional<std::string> history = NextHistory(*List, dates.reset)) {
                for (const auto& [key, value] : KeysFromHistory(*history)) keys.WriteString(key, value);
                RunUndoStatement(*List, "delete from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE > :reset", dates);
            }
        }
    } catch (const EVxSubscriberBusy& busy) {
        refuse(busy.Telling("Undo Close Issue did not run: nothing was changed. Try again when that user is done.").what());
        return;
    } catch (const EMailingBeingSent& sending) {
        refuse(sending.Telling("Undo Close Issue did not run: nothing was changed.").what());
        return;
    } catch (const EMailingOpenAtUsps& open) {
        refuse(open.Telling("Undo Close Issue did not run: nothing was changed.").what());
        return;
    } catch (const ERateBusy& busy) {
        refuse(busy.Telling("Undo Close Issue did not run: nothing was changed. Try again when that user is done.").what());
        return;
    } catch (const EGivesRemovedRate& removed) {
        refuse(removed.what());
        return;
    } catch (const std::exception& e) {
        // Nothing of a failed undo is kept.
        CancelRun();
        CloseRunDatasets();
        EndRunProgress();
        ShowBox(std::string("Undo Close Issue failed: ") + e.what() +
                    "\r\n \r\nNo data generated from this task will be saved.",
                int(vxui::MsgDlgType::mtError), vxui::mbOK);
        return;
    }
    if (run_.RunState() == 2) {
        if (userCancelled_)
            ShowBox("You cancelled the Undo Close Issue operation.\r\n \r\nNo data generated from this task will be saved.",
                    int(vxui::MsgDlgType::mtError), vxui::mbOK);
        ProgressStep("Task Cancelled - Rollback ALL the Changes");
        CancelRun();
    } else {
        ProgressStep("Commit ALL the Changes");
        List->ibtList.Commit();
        ReachCommitPoint(TCommitPoint::UndoOfClose);
        work.archive.reset();
        run_.DropRunKeys();
        List->ReregisterList();
        run_.SetRunState(1);
        run_.LogInfo("Undo Close Issue completed: the list is as after the close of " + UsDate(dates.reset) + ".");
    }
    CloseRunDatasets();
    EndRunProgress();
}

bool TCloseIssueDriver::GoOnWithOlderCloses(TDateTime reset)
{
    std::vector<std::string> closes;
    {
        TVxFBTransaction tr(run_.List->dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(run_.List->dbcList, tr);
        q.SetSQL(OlderUndoneClosesSql());
        q.ParamByName("reset").SetAsDate(reset);
        for (q.ExecQuery(); !q.Eof(); q.Next()) closes.push_back(UsDate(q.Fields(0).AsDateTime()));
        q.Close();
        tr.Commit();
    }
    if (closes.empty()) return true;
    std::string dates;
    for (std::size_t i = 0; i < closes.size(); ++i)
        dates += (i == 0 ? "" : i + 1 == closes.size() ? " and " : ", ") + closes[i];
    const bool one = closes.size() == 1;
    const std::string text =
        std::string(one ? "The close of " : "The closes of ") + dates + (one ? " was" : " were") +
        " made before this list kept what each close wrote, so Undo Close Issue cannot tell the work done on " +
        (one ? "its" : "their") + " subscribers after " + (one ? "it" : "them") +
        " (payments, address and phone edits, stops) from what " + (one ? "that close" : "those closes") +
        " changed: it gives those subscribers back what " + (one ? "that close" : "those closes") +
        " found, and that later work is lost.";
    run_.LogWarning(text);
    if (UndoOlderCloses) {
        run_.LogWarning("Undo Close Issue was told to go on: " + dates + (one ? " is" : " are") + " undone all the same.");
        return true;
    }
    // No one to answer (an unattended run mode) is No.
    const bool goOn = vxui::MessageDlgWithDefault(text + "\r\n\nDo you want to undo " + (one ? "it" : "them") +
                                                      " all the same?",
                                                  vxui::MsgDlgType::mtWarning, vxui::mbYesNo, vxui::mrNo,
                                                  run_.Owner) == vxui::mrYes;
    run_.LogWarning(goOn ? "Undo Close Issue goes on: " + dates + (one ? " is" : " are") + " undone all the same."
                         : std::string("Undo Close Issue did not run: nothing was changed."));
    return goOn;
}

void TCloseIssueDriver::SpecialFixCheck()
{
    TPdmList* List = run_.List;
    TVxFBTransaction tr(List->dbcList, TVxFBTransaction::Mode::ReadOnly);
    auto open = [&](TVxFBQuery& q, const char* date) {
        q.SetSQL(std::string("select ADDRESS_ID, UNEARNEDNM, UNEARNED from TBL_INCOME_TRANSACTION "
                             "where TRANSACTION_DATE = '") + date + "' order by ADDRESS_ID");
        q.ExecQuery();
    };
    TVxFBQuery october(List->dbcList, tr);
    TVxFBQuery november(List->dbcList, tr);
    open(october, "2013-10-01");
    open(november, "2013-11-01");
    auto value = [](TVxFBQuery& q, int index) { return q.Fields(index).Value(); };
    auto isZero = [](const TVxFBValue& v) { return v.IsNull() || v.AsCurrency() == Currency(); };
    int messages = 0;
    auto say = [&](const std::string& text) {
        ++messages;
        ShowBox(text, int(vxui::MsgDlgType::mtError), vxui::mbOK);
    };
    while (!october.Eof() && !november.Eof()) {
        const TVxFBValue a = value(october, 0);
        const TVxFBValue b = value(november, 0);
        const bool sameAddress = a == b;
        if (sameAddress && value(october, 1) == value(november, 2)) {
            october.Next();
            november.Next();
        } else if (sameAddress) {
            say("Address Id: " + a.AsString() + " unm <> u");
            october.Next();
            november.Next();
        } else if (a.AsInteger() < b.AsInteger()) {
            if (!isZero(value(october, 1))) say("Address Id: " + a.AsString() + " unm <> 0");
            october.Next();
        } else {
            if (!isZero(value(november, 2))) say("Address Id: " + b.AsString() + " u <> 0");
            november.Next();
        }
    }
    october.Close();
    november.Close();
    tr.Commit();
    run_.LogInfo("Special Fix checked the income of 10/01/2013 against 11/01/2013: " + std::to_string(messages) + " mismatches.");
}

// The plain rules of the undo of closes: the month starts that bound the
// income rows kept, the keys and the routes' last sampling dates taken back
// from a close-issue history text, and the subscribers' values taken back
// from the snapshots where they still hold what the close wrote.
#pragma once

#include "base/VxCalendar.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace closeissue {

// The first day of the month `months` after the reset date's month.
TDateTime MonthStartAfter(TDateTime reset, int months);

// The undo goes back only to the day of a close: one the close-issue
// history holds, or the list's last close date. The history's closes
// nearest :reset: how many were made on it, the last one before it and the
// first one after it (null for none).
std::string NearestClosesSql();
// What the undo says of a reset date on which no close was made; `before`
// and `after` as NearestClosesSql gives them, 0 for none.
std::string NoCloseOnTheDateText(TDateTime reset, TDateTime before, TDateTime after);

// The subscribers a row of whom the undo may write, as a condition on
// TBL_ADDRESS a: those with a snapshot of an undone close that changed them
// or filed payments for them (LCI_PAYMENTS_THROUGH), and those with
// payments, income rows or memos dated after :reset (income rows from
// :month1 on).
std::string UndoneSubscribersWhere();

// The rates the undone closes found on their subscribers, as a condition on
// TBL_RATE r: those the undo may give back.
std::string UndoneRatesWhere();

// Every subscriber whose rate (RATE_ID, the rate it is billed on) names no
// rate: ADDRESS_ID and the rate. An alternate address's rate is left out: it
// often names a rate removed long ago, and the undo gives it back as it was.
std::string OnRemovedRatesSql();

// The List. keys and values the first close document of a history text
// holds, in their order; an element is used only when its content is a
// ten-character "mm/dd/yyyy" date of a year after 1980. Then the MailXML
// close dates (List.MailXML.Periodical.LastCloseIssueDate, .Standard.) as
// the keys held them before the close, empty or a date.
std::vector<std::pair<std::string, std::string>> KeysFromHistory(const std::string& history);

// The last close date the first close document of a history text found
// (its LastCloseIssueDate: the close before it); 0 when it names none. A
// list's first close in the history names the close the list had before.
TDateTime PreviousCloseOfHistory(const std::string& history);

// The routes' last sampling dates (TBL_SMART_SAMPLING.LAST_SAMPLED by
// SMART_SAMPLING_ID, 0 for none) as the first close document of a history
// text kept them before its close; none when the document kept none (a
// close made before the documents kept them).
std::optional<std::map<int, TDateTime>> LastSampledFromHistory(const std::string& history);

// A column of the last-close snapshot row (TBL_LCI_ADDRESS) and the
// subscriber's column (TBL_ADDRESS) it keeps: a close copies the
// subscriber's into the row before it changes them (LCI_...) and what it
// wrote into the row as it ends (LCW_..., WrittenColumn), and an undo gives
// a column back only where the subscriber still holds what the close wrote.
struct TSnapshotColumn {
    const char* row;
    const char* address;
    // One of the subscriber's own columns, kept on rows marked
    // LCI_SUBSCRIBER_KEPT (older rows have only the last-close values).
    bool subscriber = false;
    // Kept only on rows that keep what the close wrote as well (schema 5):
    // an older row leaves the subscriber's column as it is.
    bool withWritten = false;
};
const std::vector<TSnapshotColumn>& SnapshotColumns();
// The column of the row that keeps what the close wrote: LCW_ for LCI_.
std::string WrittenColumn(const TSnapshotColumn& column);

// Keeps what the close wrote on the snapshot rows of the subscribers it
// changed, the rows this close took (keys above :first_key): their LCW_
// columns and LCI_WRITTEN_KEPT 'T'. A row of a subscriber the close did not
// change keeps the 'F' it was taken with: the undo writes nothing there.
std::string KeepWrittenValuesSql();

// Keeps the payment keys the close took (above :after, through :through)
// on its snapshot rows (keys above :first_key) of the subscribers it filed
// payments for: the undo knows the records of its income groups by them.
std::string KeepPaymentKeysSql();

// The undone snapshots by level: level 1 is each subscriber's snapshot of
// the last undone close (dated after :reset), level 2 of the close before,
// and so on. The undo gives each level back in turn, the last close first,
// so that each close's own changes are taken back from the state it left.
// The number of levels.
std::string UndoneSnapshotLevelsSql();
// The dates of the undone closes made before the list kept what a close
// wrote (a list made before schema 4): their later work cannot be told
// from what they changed.
std::string OlderUndoneClosesSql();
// The records of the income groups (a rate recalculation's "Rate Code
// Change", a special value's "Special EI Value") that an undone close made
// before the list kept the payment keys of the records a close files may
// have filed: those of its subscribers that no close's keys claim, a rate's
// where the rate changed as the close found it, a special value's of an
// income month from the reset date's month (:month0) on. The undo cannot
// tell them from others, nor can it leave them: the close after the undo
// would file them again. Rows of CLOSE_ISSUE_DATE, ADDRESS_ID, PAYMENT_ID,
// DESCRIPTION. A close keeps on every row it takes whether it recalculated
// (CloseWriteGroups' recalculated, 'F' or 'T'), and so tells it kept them.
std::string UntoldRecordsSql();

// A snapshot row of level :level gives its subscriber back what the close
// changed, group by group (CloseWriteGroups.h) and column by column
// outside the groups: a column where the subscriber still holds what the
// close wrote, a group while no later change keeps it from coming back
// whole, nor a later act that depends on it (a refund after an Autopay
// payment). A planned move comes back as the swap of what the close
// swapped, each address keeping a later edit of its own; an Autopay
// payment's term comes off the expiration as the payment goes, and an
// extended stop's days as the stop comes back, whatever was posted after
// them. A row taken before the snapshots kept what the close wrote gives
// back every column it keeps.
//
// What the log names of level :level, before it is given back: rows of
// ADDRESS_ID, CLOSE_ISSUE_DATE, then blank-separated names of the columns
// that keep a later change; of the moved fields edited on the address moved
// to (now the primary) and on the former one (their ALT_ twins); of the
// move's markers changed since, which keep the move as it stands; the
// move's, the Autopay posting's flags (0 not written, 1 given back, 2 kept
// as it stands), the Autopay payment's term, whether a refund posted after
// it keeps it (1) and whether its Autopay date changed since (1); the
// stop's flag, the days it moved the expiration on, whether the close filed
// its restart payment (1), the names of its columns changed since and the
// number of its carrier memos; the term of the close's special value, whether
// it recalculated the expiration (1) and the days that moved it.
std::string KeptChangesSql();
// The carrier memos (MEMO_ID) of the stops of level :level that stay as
// they stand: the re-close does not write them again, so the undo keeps them.
std::string KeptStopMemosSql();
// Gives the subscribers of snapshot level :level back what the close found.
std::string RestoreSnapshotsSql();

// The payments posted after the close of level :level on a subscriber whose
// expiration changed since and loses the moves of the groups that come back
// (RestoreSnapshotsSql), read before the level is given back, where one of
// them bought a term in months: ADDRESS_ID, the expiration, the days the
// level takes off it, then each such payment in key order (PAYMENT_ID,
// PAYMENT_TERM, 1 where its term is in months). Each bought its term on
// the expiration the one before it left; a term in months is bought again
// from where the undo puts that expiration (TermsInMonthsGivenBack), so the
// subscriber has what the payments bought as if the close had not moved it.
// The payments are known after the close by its payment keys; a close made
// before the list kept them leaves every term in days.
std::string LaterTermsSql();

// A payment's term: its days and whether they are months bought.
struct TLaterTerm {
    std::int64_t paymentID = 0;
    int days = 0;
    bool months = false;
};
// The terms `later` bought, the first from `expiration` less their days,
// bought again from `days` earlier: each payment's new days in turn (those
// in days unchanged). A term in months keeps its whole months and the days
// beyond them.
std::vector<int> TermsInMonthsGivenBack(TDateTime expiration, int days, const std::vector<TLaterTerm>& later);

// The stop of a snapshot level comes back with the group (RestoreSnapshotsSql)
// and its restart payment goes with it (DeleteUndoneRestartsSql, after the
// level's subscribers were given back); a stop kept as it stands keeps its
// payment and the days it added to the expiration. A restart payment of the
// undone closes (code 31, restarting after :reset) that no such group
// claims, one of a close made before the list kept what it wrote, gives its
// subscriber the stop back, from the latest such payment, where the
// subscriber is still without a stop (RestoreStopsSql), and goes once the
// levels were given back (DeleteUnclaimedRestartsSql).
std::string RestoreStopsSql();
std::string DeleteUndoneRestartsSql();
std::string DeleteUnclaimedRestartsSql();

// Deletes the Autopay payments the close of snapshot level :level filed,
// once its subscribers were given back: those that came back with their
// term (RestoreSnapshotsSql), and on a row taken before the list kept what
// the close wrote, the payment at the Autopay date the row kept.
std::string DeleteUndoneAutopaySql();

// Deletes the records of the income groups the undone closes filed (a rate
// recalculation's, a special value's), once every level was given back.
std::string DeleteUndoneIncomeRecordsSql();

// Deletes the expiration records the undone closes filed: the thresholds
// (46, 50) and each expired subscriber's expiration and vacation stop rows
// (37, 39), dated at the close's issue, with no amount and no initials. A
// payment entered by hand always has an amount.
std::string DeleteUndoneExpirationRecordsSql();

}  // namespace closeissue

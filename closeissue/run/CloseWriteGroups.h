// The groups of a subscriber's columns and records the close writes as one
// act, read by the close as it writes them and by Undo Close Issue as it
// gives them back: a group comes back as one act or, where a later change
// or a later act that depends on it keeps it from coming back whole, stays
// as it stands and is named in the undo's log.
//
//   - a planned move that came due: every moved field swapped with its ALT_
//     twin, the primary/alternate flag turned and the move's date emptied;
//     the undo swaps back what the close swapped, each side keeping a later
//     edit of its own address;
//   - an Autopay posting: the payment with the close's initials at the
//     Autopay date, the term it added to the expiration and the Autopay date
//     moved on; the undo takes the payment and its term off together, unless
//     a refund posted after the payment depends on it;
//   - a stop the close ends: its dates, whether it is extended, its stop
//     flags, the restart payment the close files for it and, for an
//     extended stop, the stop's days it adds to the expiration, and the
//     carrier's restart or stop memo the turn of the issue's stop flag
//     raises; the undo gives the stop back with its payment and memo gone
//     and its days taken off, or leaves all of it as it stands;
//   - a rate recalculation: the "Rate Code Change" record and the
//     expiration the balance buys at the new rate, which replaces every
//     other move of the expiration the close made (an Autopay term, a
//     stop's days); the undo takes the record and the close's whole move of
//     the expiration off;
//   - the income run's special value: the "Special EI Value" record and the
//     days its negative term took off the expiration; the undo takes the
//     record off and gives the days back.
// The records of the last two are known by the payment keys the close took
// (TBL_LCI_ADDRESS.LCI_PAYMENTS_AFTER, LCI_PAYMENTS_THROUGH), their code,
// initials and description.
#pragma once

#include <string>
#include <vector>

namespace closeissue {

struct TMoveGroup {
    std::vector<std::string> fields;  // each swapped with "ALT_" + field
    std::string flag;                 // turned between 1 (primary) and 2 (alternate)
    std::string date;                 // the move's date, emptied once it came due
};

struct TAutopayGroup {
    std::string initials;  // of the payment the close posts
    std::string date;      // the Autopay date, moved on once posted
    int refundCode = 0;    // a refund of this code posted after the payment depends on it
};

struct TStopGroup {
    std::vector<std::string> columns;  // given back together or not at all
    std::string startDate;             // the restart payment's RESTART_DATE
    std::string stopDate;              // the restart payment's TRANSACTION_DATE
    std::string extend;                // 'T': the stop's days move the expiration on
    int restartCode = 0;               // of the restart payment the close files
    std::string initials;              // of the restart payment
    std::string issueFlag;             // the last-close stop flag whose turn raises the carrier's memo
    std::vector<int> memoParts;        // that memo's RECORD_PART: the newspaper's start and stop
    std::string movedStop;             // LINE1 of the stop at the previous carrier, a move's memo of part 2
};

struct TIncomeRecordGroup {
    int code = 0;
    std::string initials;
    std::string description;
};

struct TCloseWriteGroups {
    TMoveGroup move;
    TAutopayGroup autopay;
    TStopGroup stop;
    TIncomeRecordGroup rateChange;
    TIncomeRecordGroup specialValue;
    std::string recalculated;  // the snapshot's 'T' where the close recalculated the expiration
    std::string expiration;  // moved by an Autopay payment's term, an extended stop's days, a special
                             // value's term, or set by a rate recalculation
};

const TCloseWriteGroups& CloseWriteGroups();

// The assignments of the close's update of TBL_ADDRESS that moves one
// subscriber. A subscriber whose alternate address names a removed rate
// (AlternateRateRemovedSql) keeps its rate on both addresses.
std::string MoveAssignments();
// SQL over a row of TBL_ADDRESS: its alternate address names a removed rate.
std::string AlternateRateRemovedSql();

}  // namespace closeissue

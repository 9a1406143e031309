// The groups of a subscriber's columns the close writes as one act, read by
// the close as it writes them and by Undo Close Issue as it gives them back:
// a group comes back as one act or, where a later change keeps it from
// coming back whole, stays as it stands and is named in the undo's log.
//
//   - a planned move that came due: every moved field swapped with its ALT_
//     twin, the primary/alternate flag turned and the move's date emptied;
//     the undo swaps back what the close swapped, each side keeping a later
//     edit of its own address;
//   - an Autopay posting: the payment with the close's initials at the
//     Autopay date, the term it added to the expiration and the Autopay date
//     moved on; the undo takes the payment and its term off together;
//   - columns that stand for one record of the subscriber (the stop), given
//     back together or not at all.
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
    std::string initials;    // of the payment the close posts
    std::string date;        // the Autopay date, moved on once posted
    std::string expiration;  // moved by the payment's term
};

struct TCloseWriteGroups {
    TMoveGroup move;
    TAutopayGroup autopay;
    std::vector<std::vector<std::string>> together;
};

const TCloseWriteGroups& CloseWriteGroups();

// The assignments of the close's update that moves one subscriber.
std::string MoveAssignments();

}  // namespace closeissue

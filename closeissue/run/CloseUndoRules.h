// The plain rules of the undo of closes: the month starts that bound the
// income rows kept, the keys taken back from a close-issue history text and
// the last-close values taken back from the snapshots.
#pragma once

#include "base/VxCalendar.h"

#include <string>
#include <utility>
#include <vector>

namespace closeissue {

// The first day of the month `months` after the reset date's month.
TDateTime MonthStartAfter(TDateTime reset, int months);

// The List. keys and values the first close document of a history text
// holds, in their order; an element is used only when its content is a
// ten-character "mm/dd/yyyy" date of a year after 1980.
std::vector<std::pair<std::string, std::string>> KeysFromHistory(const std::string& history);

// A column of the last-close snapshot row (TBL_LCI_ADDRESS) and the
// subscriber's column (TBL_ADDRESS) it keeps: a close copies the
// subscriber's into the row before it changes them, an undo copies them back.
struct TSnapshotColumn {
    const char* row;
    const char* address;
    // One of the subscriber's own columns, kept on rows marked
    // LCI_SUBSCRIBER_KEPT (older rows have only the last-close values).
    bool subscriber = false;
};
const std::vector<TSnapshotColumn>& SnapshotColumns();

// Gives every subscriber back the last-close values of its first snapshot
// dated after :reset: the values as they stood before the first undone close.
std::string RestoreSnapshotsSql();

// Deletes the Autopay payments ("@@") the undone closes filed: a close files
// one at the Autopay date its snapshot kept (the date then moves on, or the
// payment is refused and nothing is filed).
std::string DeleteUndoneAutopaySql();

// Deletes the expiration records the undone closes filed: the thresholds
// (46, 50) and each expired subscriber's expiration and vacation stop rows
// (37, 39), dated at the close's issue, with no amount and no initials. A
// payment entered by hand always has an amount.
std::string DeleteUndoneExpirationRecordsSql();

}  // namespace closeissue

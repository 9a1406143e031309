// The walk over a list's version log at opening: whether the list was
// converted by 2.6.11, whose conversion of the advanced report options was
// faulty, and whether an older program opened it after that, which loses
// the report options. Only versions with exactly four dotted parts count.
#pragma once

#include <string>
#include <vector>

struct TVersionHistory {
    bool convertedBy2611 = false;
    bool damaged = false;
    bool lastIs26UpTo12 = false;  // the last row read is 2.6.x.n with n <= 12
};

TVersionHistory WalkVersionHistory(const std::vector<std::string>& versions);

// The warning lines for a history, empty when there is nothing to say.
std::vector<std::string> VersionHistoryMessage(const TVersionHistory& history, const std::string& supportPhone);

// Version history at list opening. 2.6.11 means first number 2, second 6,
// fourth 11; the third number is not looked at.
#include "shell/window/VxVersionHistory.h"

#include "foundation/text/VxStrUtil.h"

namespace {

// Reduces a list's log of program versions to three flags and turns those into warning lines.
// WalkVersionHistory reads each text into Parts, classes it as older than, equal to or newer than
// 2.6.x.11, and carries what it has seen from row to row, so the log must come oldest first.
// VersionHistoryMessage then words the flags, and the last readable row decides whether anything
// is said.
struct Parts {
    int first, second, fourth;
};

bool ReadParts(const std::string& text, Parts& parts)
{
    TVxLines pieces = SplitString(text, false, ".");
    if (pieces.size() != 4) return false;
    parts = {StrToIntSafe(Trim(pieces[0])), StrToIntSafe(Trim(pieces[1])), StrToIntSafe(Trim(pieces[3]))};
    return true;
}

bool Older(const Parts& p)
{
    return p.first < 2 || (p.first == 2 && p.second < 6) || (p.first == 2 && p.second == 6 && p.fourth < 11);
}

bool Newer(const Parts& p)
{
    // A first number of 32767 is kept out, so such a row is neither older nor newer and merely
    // clears lastIs26UpTo12.
    return (p.first > 2 && p.first != 32767) || (p.first == 2 && p.second > 6) ||
           (p.first == 2 && p.second == 6 && p.fourth > 11);
}

}  // namespace

TVersionHistory WalkVersionHistory(const std::vector<std::string>& versions)
{
    TVersionHistory history;
    bool seen2611 = false, seenNewer = false;
    for (const auto& text : versions) {
        Parts p{};
        if (!ReadParts(text, p)) continue;
        if (Older(p)) {
            if (seen2611 || seenNewer) history.damaged = true;
        } else if (p.first == 2 && p.second == 6 && p.fourth == 11) {
            seen2611 = true;
            history.convertedBy2611 = true;
        } else if (Newer(p)) {
            seenNewer = true;
            // A newer version withdraws the conversion warning, but the seen flags remain, so an
            // older row after it still counts as damage.
            history.convertedBy2611 = false;
        }
        history.lastIs26UpTo12 = p.first == 2 && p.second == 6 && p.fourth <= 12;
    }
    return history;
}

std::vector<std::string> VersionHistoryMessage(const TVersionHistory& history, const std::string& supportPhone)
{
    std::vector<std::string> lines;
    if (!history.lastIs26UpTo12) return lines;
    if (history.convertedBy2611)
        lines = {"You previously opened your list in Roriravidev 2.6.11,",
                 "which had an error when converting the advanced report",
                 "sort/select options for the following reports:",
                 "Callback List, Master Address List, Master Contractor List,",
                 "Master Dealer List, Master Home Delivery Route List,",
                 "Master Rack List, Post Office Route List LT, Repeating Labels,",
                 "User Definable Label, and User Definable List."};
    if (history.damaged) {
        if (!lines.empty()) lines.push_back("");
        for (const char* line : {"Someone opened your list in Roriravidev 2.6.10 after it",
                                 "was opened in Roriravidev 2.6.11 or higher and all of",
                                 "your report options are lost, including your default",
                                 "report values under the Tools menu."})
            lines.push_back(line);
    }
    if (!lines.empty()) {
        lines.push_back("");
        lines.push_back("Our client solutions team can assist in recreating your");
        lines.push_back("report options. They can be reached at " + supportPhone + ".");
    }
    return lines;
}

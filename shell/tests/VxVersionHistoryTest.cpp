// The version-history warning of the list opening.
#include "shell/window/VxVersionHistory.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionHistory, WarnsOnceAfter2611AndWhenAnOlderProgramFollowed)
{
    struct Case {
        std::vector<std::string> log;
        bool converted, damaged, lastUpTo12;
    } cases[] = {
        {{"2.6.0.9", "2.6.0.11"}, true, false, true},
        {{"2.6.0.11", "2.6.0.10"}, true, true, true},
        {{"2.6.0.11", "2.6.0.12"}, false, false, true},   // a newer one clears the conversion flag
        {{"2.6.0.11", "2.6.0.13"}, false, false, false},  // and past 12 nothing is said
        {{"2.6.0.11", "bad", "2.6"}, true, false, true},  // rows without four parts are skipped
        {{"32767.0.0.0", "2.6.0.10"}, false, false, true},  // the developer build is not newer
        {{}, false, false, false},
    };
    for (const auto& c : cases) {
        auto history = WalkVersionHistory(c.log);
        SCOPED_TRACE(c.log.empty() ? "empty" : c.log.back());
        EXPECT_EQ(history.convertedBy2611, c.converted);
        EXPECT_EQ(history.damaged, c.damaged);
        EXPECT_EQ(history.lastIs26UpTo12, c.lastUpTo12);
    }
}

TEST(VersionHistory, MessageHasBothBlocksAndTheSupportNumber)
{
    auto lines = VersionHistoryMessage(WalkVersionHistory({"2.6.0.11", "2.6.0.10"}), "1-800-555-0100");
    ASSERT_EQ(lines.size(), 7u + 1 + 4 + 3);
    EXPECT_EQ(lines[0], "You previously opened your list in Roriravidev 2.6.11,");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "Someone opened your list in Roriravidev 2.6.10 after it");
    EXPECT_EQ(lines.back(), "report options. They can be reached at 1-800-555-0100.");
    EXPECT_TRUE(VersionHistoryMessage(WalkVersionHistory({"2.6.0.12"}), "x").empty());
}

}  // namespace

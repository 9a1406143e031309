// presort-replay writes the statement of the restored sort, as the report
// gatherer reads them, after its statistics lines, which it writes as
// they were stored.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "presort/core/tests/SharedTables.h"
#include "testsupport/VxTempFolder.h"
#include "statements/tests/StatementFixture.h"

namespace {

// `more`: further arguments; standard error goes to `out`/stderr.txt.
int Replay(const std::string& fixture, const std::string& out, const std::string& priceVersion = "",
           const std::string& more = "") {
    const std::string command = std::string(VX_PROGRAM_DIR) + "/presort-replay --tables '" + SharedTables::Path() +
                                "' --stats '" + StatementFixturePath(fixture) + "' --out '" + out + "'" +
                                (priceVersion.empty() ? "" : " --price-version " + priceVersion) + more +
                                " > /dev/null 2>'" + out + "/stderr.txt'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(ReplayStatement, StatementAfterTheStatisticsLinesAsStored) {
    VxTempFolder folder;
    ASSERT_EQ(Replay("periodicals-pv36.stats", folder.Path()), 0);
    const std::vector<std::string> statement = Lines(folder.Path() + "/statement.txt");
    RestoredSort sort("periodicals-pv36.stats");
    EXPECT_EQ(statement, sort.Statement());
    // The stored lines come back without the line codes the statement
    // stamps into the records of its sacks and pallets.
    const std::vector<std::string> stats = Lines(folder.Path() + "/stats.txt");
    EXPECT_GT(stats.size(), 10u);
    std::size_t stamped = 0;
    for (const std::string& line : stats)
        if (line.size() > 664 && line[0] == '?' && line.substr(659, 1) == "E") ++stamped;
    EXPECT_EQ(stamped, 0u);
}

TEST(ReplayStatement, IncompatibleStatisticsLeaveTheNoticeAlone) {
    VxTempFolder folder;
    EXPECT_EQ(Replay("periodicals-pv36.stats", folder.Path(), "35"), 1);
    const std::vector<std::string> statement = Lines(folder.Path() + "/statement.txt");
    ASSERT_EQ(statement.size(), 89u);
    EXPECT_EQ(statement[3], "is incompatible with the Postage Statement.");
    EXPECT_FALSE(std::ifstream(folder.Path() + "/stats.txt"));
}

TEST(ReplayStatement, StatementsMatchTheirHandCheckedGoldens) {
    const std::string forms = " --forms '" + StatementFixturePath("forms") + "'";
    // The PS 8125 edition follows the price version the caller sets.
    const std::pair<const char*, const char*> fixtures[] = {
        {"periodicals-pv36", ""},         {"periodicals-sample-l", ""},     {"first-class-pv34", ""},
        {"marketing-letters-r-pv36", ""}, {"marketing-letters-r-pv37", ""}, {"marketing-letters-n-pv22", ""},
        {"marketing-letters-short", ""},  {"marketing-flats-r-pv36", ""},   {"periodicals-pv37", ""},
        {"first-class-apoe-pv34", "34"}};
    for (const auto& [fixture, priceVersion] : fixtures) {
        SCOPED_TRACE(fixture);
        VxTempFolder folder;
        ASSERT_EQ(Replay(std::string(fixture) + ".stats", folder.Path(), priceVersion, forms), 0);
        EXPECT_EQ(Lines(folder.Path() + "/statement.txt"),
                  Lines(StatementFixturePath("golden/" + std::string(fixture) + ".statement.txt")));
    }
}

TEST(ReplayStatement, WithoutAPriceVersionTheMailingDateDecidesIt) {
    // A mailing of price version 34: the same statement, PS 8125 edition
    // included, as when the caller names the version.
    VxTempFolder folder;
    ASSERT_EQ(Replay("first-class-apoe-pv34.stats", folder.Path(), "", " --forms '" + StatementFixturePath("forms") + "'"),
              0);
    const std::vector<std::string> statement = Lines(folder.Path() + "/statement.txt");
    EXPECT_NE(std::find(statement.begin(), statement.end(), "8125 - 202607"), statement.end());
    EXPECT_EQ(statement, Lines(StatementFixturePath("golden/first-class-apoe-pv34.statement.txt")));
}

TEST(ReplayStatement, AMissingRateFileStopsTheStatementWithStatus3) {
    VxTempFolder folder, emptyForms;
    EXPECT_EQ(Replay("marketing-letters-r-pv37.stats", folder.Path(), "", " --forms '" + emptyForms.Path() + "'"), 3);
    std::ifstream error(folder.Path() + "/stderr.txt");
    std::string message((std::istreambuf_iterator<char>(error)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("Cannot open file \"" + emptyForms.Path() + "/ps-3602R-0712026-B.txt\"."), std::string::npos)
        << message;
    // Nothing is written: a folder of outputs without their statement
    // would pass for a whole replay.
    EXPECT_FALSE(std::ifstream(folder.Path() + "/statement.txt"));
    EXPECT_FALSE(std::ifstream(folder.Path() + "/stats.txt"));
}

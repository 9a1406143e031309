// presort-run writes the statistics lines of a sort and presort-replay
// restores them and writes them again, byte for byte; its exit statuses for
// lines of another version and lines it cannot read. The address labels'
// Intelligent Mail digits against an independent encoder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "printengine/core/IntelligentMailBarcode.h"
#include "printengine/core/tests/ZintDump.h"
#include "presort/outputs/tests/FixtureSort.h"
#include "presort/outputs/tests/ToolRun.h"
#include "testsupport/VxTempFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string Programs = VX_PROGRAM_DIR;

int PresortRun(const std::string& fixture, const fs::path& out) {
    return RunTool({Programs + "/presort-run", "--tables", SharedTables::Path(), "--options",
                (FixtureFolder() / (fixture + ".options")).string(), "--addresses",
                (FixtureFolder() / (fixture + ".addresses")).string(), "--out", out.string(), "--now",
                "07/15/2026 09:30:00"});
}

// The July 2026 statements read the synthetic rate files of the statement tests.
const std::string TestRateFiles = std::string(VX_SOURCE_DIR) + "/testdata/statements/forms";

int PresortReplay(const fs::path& stats, const fs::path& out, const std::string& log, const char* priceVersion = nullptr,
                  const std::string& forms = TestRateFiles) {
    std::vector<std::string> args = {Programs + "/presort-replay", "--tables", SharedTables::Path(), "--stats",
                                     stats.string(), "--out", out.string(), "--forms", forms};
    if (priceVersion) args.insert(args.end(), {"--price-version", priceVersion});
    return RunTool(args, log);
}

TEST(Replay, RestoredSortsWriteTheirStatisticsLinesAndTagDocumentsAgainToTheByte) {
    for (const char* fixture : {"periodicals-flats", "periodicals-letters", "periodicals-pallets", "marketing-flats",
                                "marketing-letters", "firstclass-flats", "firstclass-letters"}) {
        SCOPED_TRACE(fixture);
        VxTempFolder temp;
        const fs::path run = fs::path(temp.Path()) / "run", replay = fs::path(temp.Path()) / "replay";
        ASSERT_EQ(PresortRun(fixture, run), 0);
        const std::string log = temp.Path() + "/replay.log";
        ASSERT_EQ(PresortReplay(run / "stats.txt", replay, log), 0) << ReadFile(log);
        const std::string stats = ReadFile(run / "stats.txt");
        EXPECT_GT(stats.size(), 1000u);
        // The statement the replay makes after them stamps its line codes
        // into the records: the lines are written before, as the sort wrote them.
        EXPECT_EQ(ReadFile(replay / "stats.txt"), stats);
        EXPECT_EQ(ReadFile(replay / "statement.txt").rfind("[Postage Statement]\n", 0), 0u);
        // The restored sort reports as the sort did.
        const std::string qualification = ReadFile(run / "qualification.txt");
        EXPECT_EQ(qualification.rfind("[Qualification Report]\n", 0), 0u);
        EXPECT_EQ(ReadFile(replay / "qualification.txt"), qualification);
        // The restored sort gives the same tag documents.
        for (const char* document : {"traytags.xml", "placards.xml"}) {
            EXPECT_GT(ReadFile(run / document).size(), 100u) << document;
            EXPECT_EQ(ReadFile(replay / document), ReadFile(run / document)) << document;
        }
    }
}

// Without the rate file of the July 2026 Periodicals statement the replay
// names the statement it could not make and where the rate file goes,
// exits 3 and writes nothing: the folder keeps the previous replay's
// files, its statement with them.
TEST(Replay, AStatementWithoutItsRateFileKeepsThePreviousFolderWhole) {
    VxTempFolder temp;
    const fs::path run = fs::path(temp.Path()) / "run", replay = fs::path(temp.Path()) / "replay";
    const fs::path noRates = fs::path(temp.Path()) / "forms";
    fs::create_directories(noRates);
    ASSERT_EQ(PresortRun("periodicals-pallets", run), 0);
    const std::string log = temp.Path() + "/replay.log";
    ASSERT_EQ(PresortReplay(run / "stats.txt", replay, log), 0) << ReadFile(log);
    ASSERT_GT(ReadFile(replay / "statement.txt").size(), 100u);
    std::map<std::string, std::string> previous;
    for (const auto& entry : fs::directory_iterator(replay)) previous[entry.path().filename().string()] = ReadFile(entry.path());

    EXPECT_EQ(PresortReplay(run / "stats.txt", replay, log, nullptr, noRates.string()), 3);
    const std::string message = ReadFile(log);
    EXPECT_NE(message.find("postage statement"), std::string::npos) << message;
    EXPECT_NE(message.find("ps-3541-0712026-B.txt"), std::string::npos) << message;
    EXPECT_NE(message.find(noRates.string()), std::string::npos) << message;
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(replay)) found[entry.path().filename().string()] = ReadFile(entry.path());
    EXPECT_EQ(found, previous);
}

TEST(Replay, KeysFileHoldsOneSeventyCharacterKeyPerPiece) {
    VxTempFolder temp;
    const fs::path run = fs::path(temp.Path()) / "run", keys = fs::path(temp.Path()) / "keys.txt";
    ASSERT_EQ(RunTool({Programs + "/presort-run", "--tables", SharedTables::Path(), "--options",
                   (FixtureFolder() / "marketing-flats.options").string(), "--addresses",
                   (FixtureFolder() / "marketing-flats.addresses").string(), "--out", run.string(), "--keys",
                   keys.string()}),
              0);
    std::ifstream in(keys), labels(run / "address-labels.txt");
    std::size_t count = 0, pieces = 0;
    for (std::string line; std::getline(in, line); ++count) ASSERT_EQ(line.size(), 70u) << count;
    for (std::string line; std::getline(labels, line);) ++pieces;
    EXPECT_EQ(count, pieces);
}

TEST(Replay, AnOlderShortSortingFlagsLineComesBackWhole) {
    VxTempFolder temp;
    const fs::path run = fs::path(temp.Path()) / "run", replay = fs::path(temp.Path()) / "replay";
    ASSERT_EQ(PresortRun("marketing-letters", run), 0);
    std::vector<std::string> lines;
    {
        std::ifstream in(run / "stats.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_EQ(lines[1].size(), 567u);
    lines[1].resize(531);
    const fs::path legacy = fs::path(temp.Path()) / "legacy.txt";
    {
        std::ofstream out(legacy);
        for (const std::string& line : lines) out << line << '\n';
    }
    ASSERT_EQ(PresortReplay(legacy, replay, temp.Path() + "/log"), 0) << ReadFile(temp.Path() + "/log");
    std::ifstream in(replay / "stats.txt");
    std::string version, flags;
    std::getline(in, version);
    std::getline(in, flags);
    EXPECT_EQ(flags.size(), 567u);
    EXPECT_EQ(flags[531], '1');   // the tub option an older line lacks
    EXPECT_EQ(flags[558], 'Y');   // home SCF allowed
}

TEST(Replay, IncompatibleAndUnreadableLinesWriteNothing) {
    VxTempFolder temp;
    const fs::path run = fs::path(temp.Path()) / "run", replay = fs::path(temp.Path()) / "replay";
    ASSERT_EQ(PresortRun("periodicals-flats", run), 0);
    const std::string log = temp.Path() + "/log";
    EXPECT_EQ(PresortReplay(run / "stats.txt", replay, log, "33"), 1);
    EXPECT_EQ(ReadFile(log), "IncompatibleStats\n");
    EXPECT_FALSE(fs::exists(replay / "stats.txt"));

    std::string stats = ReadFile(run / "stats.txt");
    const std::size_t fourth = stats.find('\n', stats.find('\n', stats.find('\n') + 1) + 1) + 1;
    stats.insert(fourth, "> ------ broken\n");
    const fs::path broken = fs::path(temp.Path()) / "broken.txt";
    std::ofstream(broken) << stats;
    EXPECT_EQ(PresortReplay(broken, replay, log), 2);
    EXPECT_NE(ReadFile(log).find(broken.string() + ":4: the weight line has 15 of 229 columns"), std::string::npos) << ReadFile(log);
    EXPECT_FALSE(fs::exists(replay / "stats.txt"));
}

// Every label line's tracking and routing digits (columns 314-344) draw the
// bars an independent encoder draws.
TEST(Replay, LabelIntelligentMailDigitsEncodeAsZintDoes) {
    FixtureSort sort("periodicals-pallets", [](TVxSortFlags& f) {
        f.PassFullAddress = true;
        f.Automation = true;  // every piece gets its tracking code
    });
    ASSERT_EQ(sort.Result, 1) << sort.Engine.ResultText();
    int checked = 0;
    for (const std::string& line : sort.LabelLines()) {
        ASSERT_EQ(line.size(), 427u);
        const std::string digits = vxrt::Trim(line.substr(313, 31));
        if (digits.empty()) continue;
        ASSERT_GE(digits.size(), 20u) << line;
        const std::string tracking = digits.substr(0, 20), routing = digits.substr(20);
        EXPECT_EQ(encodeIntelligentMail(digits), zintIntelligentMailLetters(tracking, routing)) << digits;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace

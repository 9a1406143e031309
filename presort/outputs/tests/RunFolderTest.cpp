// The folders and arguments of the command-line runs: presort-run --out
// holds one whole sort whatever happens to the run (a SIGTERM while it
// writes, a failed sort, a sort after another) and keeps the folder's other
// files, a pre-sorted mailing writes no tag documents, and presort-run,
// presort-replay and make-postal-tables refuse arguments they cannot use
// without writing anything.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "presort/outputs/tests/FixtureSort.h"
#include "presort/outputs/tests/ToolRun.h"
#include "testsupport/VxTempFolder.h"
#include "tools/make-postal-tables/SyntheticMailing.h"

namespace {

namespace fs = std::filesystem;

const std::string Programs = VX_PROGRAM_DIR;

// Every file of a folder with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& [name, text] : Files(folder)) names.push_back(name);
    return names;
}

std::vector<std::string> RunArgs(const std::string& options, const std::string& addresses, const fs::path& out) {
    return {Programs + "/presort-run", "--tables", SharedTables::Path(), "--options", options, "--addresses", addresses,
            "--out", out.string(), "--now", "07/15/2026 09:30:00"};
}

std::vector<std::string> FixtureArgs(const std::string& fixture, const fs::path& out) {
    return RunArgs((FixtureFolder() / (fixture + ".options")).string(), (FixtureFolder() / (fixture + ".addresses")).string(),
                   out);
}

// The working folder a run writes beside `out`, when there is one.
fs::path WorkingFolderOf(const fs::path& out) {
    for (const auto& entry : fs::directory_iterator(out.parent_path()))
        if (entry.path().filename().string().rfind(out.filename().string() + ".partial-", 0) == 0) return entry.path();
    return {};
}

TEST(RunFolder, ASigtermWhileTheOutputsAreWrittenLeavesThePreviousSortWhole) {
    VxTempFolder temp;
    const fs::path out = fs::path(temp.Path()) / "out";
    ASSERT_EQ(RunTool(FixtureArgs("periodicals-flats", out)), 0);
    const std::map<std::string, std::string> previous = Files(out);
    ASSERT_TRUE(previous.count("traytags.xml"));

    // A mailing large enough that its outputs take a while to write.
    const SyntheticPostalTables& tables = SharedTables::Get().Tables;
    const std::string options = temp.File("big.options"), addresses = temp.File("big.addresses");
    std::ofstream(options) << SyntheticOptionLines(tables, 'P', 'F');
    {
        std::ofstream lines(addresses);
        SyntheticAddressLines(tables, 150000, [&](const std::string& line) { lines << line << '\n'; });
    }
    const pid_t run = StartTool(RunArgs(options, addresses, out), temp.File("big.log"));
    ASSERT_GT(run, 0);
    // Stopped once its first output stands in the working folder.
    bool writing = false;
    while (!writing && waitpid(run, nullptr, WNOHANG) == 0) {
        const fs::path working = WorkingFolderOf(out);
        writing = !working.empty() && (fs::exists(working / "sorttable.txt") || fs::exists(working / "bundles.txt"));
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(writing) << "the run ended before it wrote: " << ReadFile(temp.File("big.log"));
    kill(run, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(Files(out), previous);
    EXPECT_TRUE(WorkingFolderOf(out).empty()) << "a working folder was left beside the output";
}

TEST(RunFolder, ASortAfterAnotherLeavesOnlyItsOwnFiles) {
    VxTempFolder temp;
    const fs::path out = fs::path(temp.Path()) / "out", alone = fs::path(temp.Path()) / "alone";
    ASSERT_EQ(RunTool(FixtureArgs("periodicals-pallets", out)), 0);
    ASSERT_EQ(RunTool(FixtureArgs("presorted-flats", out)), 0);
    ASSERT_EQ(RunTool(FixtureArgs("presorted-flats", alone)), 0);
    EXPECT_EQ(Files(out), Files(alone));
    // A pre-sorted mailing has no tags: no empty, ill-formed tag documents.
    EXPECT_FALSE(fs::exists(out / "traytags.xml"));
    EXPECT_FALSE(fs::exists(out / "placards.xml"));
    EXPECT_TRUE(WorkingFolderOf(out).empty());
}

// A failed sort replaces the folder with its result line alone: no table,
// bundles, containers or labels that could pass for a sort's.
TEST(RunFolder, AFailedSortWritesItsResultLineAlone) {
    VxTempFolder temp;
    const std::string flats = (FixtureFolder() / "firstclass-flats.options").string();
    std::string withoutStatement;
    {
        std::ifstream in(flats);
        bool skip3602 = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("[", 0) == 0) skip3602 = line == "[3602 Postage Statement Information]";
            if (!skip3602) withoutStatement += line + "\n";
        }
    }
    std::ofstream(temp.File("no-flags.options")) << "";
    std::ofstream(temp.File("no-3602.options")) << withoutStatement;
    std::ofstream(temp.File("empty.addresses")) << "";
    const std::string addresses = (FixtureFolder() / "firstclass-flats.addresses").string();
    const struct {
        std::string options, addresses, result;
    } cases[] = {
        {flats, temp.File("empty.addresses"), "Sort: -1 001 Less than 2 addresses to sort\n"},
        {temp.File("no-flags.options"), addresses, "Sort: -1 201 No [Sorting Flags] record was given\n"},
        {temp.File("no-3602.options"), addresses,
         "Sort: -1 301 The presort options hold no [3602 Postage Statement Information] record\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        const fs::path out = fs::path(temp.Path()) / "out";
        ASSERT_EQ(RunTool(FixtureArgs("firstclass-letters", out)), 0);
        EXPECT_EQ(RunTool(RunArgs(c.options, c.addresses, out)), 1);
        EXPECT_EQ(Names(out), std::vector<std::string>{"sorttable.txt"});
        EXPECT_EQ(ReadFile(out / "sorttable.txt"), c.result);
    }
}

// Files of the folder that no sort wrote (a log the caller writes there)
// stay with it; the previous sort's files go.
TEST(RunFolder, OtherFilesOfTheFolderStay) {
    VxTempFolder temp;
    const fs::path out = fs::path(temp.Path()) / "out";
    ASSERT_EQ(RunTool(FixtureArgs("periodicals-pallets", out)), 0);
    std::ofstream(out / "letter.txt") << "keep me";
    ASSERT_EQ(RunTool(FixtureArgs("presorted-flats", out), (out / "run.log").string()), 0);
    EXPECT_EQ(ReadFile(out / "letter.txt"), "keep me");
    EXPECT_NE(ReadFile(out / "run.log").find("written"), std::string::npos) << "the log written during the run";
    EXPECT_FALSE(fs::exists(out / "traytags.xml"));
    EXPECT_TRUE(WorkingFolderOf(out).empty());
}

// Input that cannot make a sort is refused before anything is written: an
// address file whose last record is cut off, a tables folder without the
// postal tables. The run exits 2 naming the file (and line); the previous
// sort stays byte for byte.
TEST(RunFolder, BadInputIsRefusedAndThePreviousSortStays) {
    VxTempFolder temp;
    const fs::path out = fs::path(temp.Path()) / "out";
    ASSERT_EQ(RunTool(FixtureArgs("firstclass-letters", out)), 0);
    const std::map<std::string, std::string> previous = Files(out);

    const std::string whole = ReadFile(FixtureFolder() / "firstclass-flats.addresses");
    const std::size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
    const std::string cut = temp.File("cut.addresses");
    std::ofstream(cut) << whole.substr(0, lastLine + 164) << "\n";
    const long lines = static_cast<long>(std::count(whole.begin(), whole.end(), '\n'));
    fs::create_directories(temp.File("no-tables"));
    const std::string options = (FixtureFolder() / "firstclass-flats.options").string();

    struct Case {
        const char* name;
        std::vector<std::string> run;
        std::string named;
    };
    std::vector<std::string> wrongTables = FixtureArgs("firstclass-flats", out);
    wrongTables[2] = temp.File("no-tables");
    const Case cases[] = {
        {"an address record cut off", RunArgs(options, cut, out),
         cut + ":" + std::to_string(lines) + ": the address record has 164 of 327 columns"},
        {"no postal tables", wrongTables, temp.File("no-tables") + "/xdelsts.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunTool(c.run, temp.File("run.log")), 2);
        EXPECT_NE(ReadFile(temp.File("run.log")).find(c.named), std::string::npos) << ReadFile(temp.File("run.log"));
        EXPECT_EQ(Files(out), previous);
        EXPECT_TRUE(WorkingFolderOf(out).empty());
    }
}

// A run killed outright (SIGKILL) leaves its working folder; the next run
// on the same target clears it, and leaves another live run's alone.
TEST(RunFolder, TheNextRunClearsAKilledRunsWorkingFolder) {
    VxTempFolder temp;
    const fs::path out = fs::path(temp.Path()) / "out";
    const SyntheticPostalTables& tables = SharedTables::Get().Tables;
    const std::string options = temp.File("big.options"), addresses = temp.File("big.addresses");
    std::ofstream(options) << SyntheticOptionLines(tables, 'P', 'F');
    {
        std::ofstream lines(addresses);
        SyntheticAddressLines(tables, 20000, [&](const std::string& line) { lines << line << '\n'; });
    }
    const pid_t run = StartTool(RunArgs(options, addresses, out), temp.File("big.log"));
    ASSERT_GT(run, 0);
    while (WorkingFolderOf(out).empty() && waitpid(run, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const fs::path left = WorkingFolderOf(out);
    kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
    ASSERT_FALSE(left.empty()) << "the run ended before it made its working folder";
    ASSERT_TRUE(fs::exists(left));

    ASSERT_EQ(RunTool(FixtureArgs("periodicals-flats", out)), 0);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(WorkingFolderOf(out).empty());
    EXPECT_TRUE(fs::exists(out / "sorttable.txt"));
}

// When a file of the folder cannot be moved with the new sort (here an
// immutable one), the run fails and every other file is back in the
// folder, beside the previous sort: none goes with the working folder.
TEST(RunFolder, OtherFilesComeBackWhenTheyCannotAllMove) {
    VxTempFolder temp;
    const fs::path out = fs::path(temp.Path()) / "out";
    ASSERT_EQ(RunTool(FixtureArgs("periodicals-pallets", out)), 0);
    for (const char* name : {"a.log", "b.log", "c.log", "d.log", "e.log"}) std::ofstream(out / name) << name;
    fs::create_directories(out / "fixed");
    if (RunTool({"chattr", "+i", (out / "fixed").string()}) != 0) GTEST_SKIP() << "chattr +i needs root and ext2/3/4";
    const std::map<std::string, std::string> previous = Files(out);
    const int status = RunTool(FixtureArgs("presorted-flats", out), temp.File("run.log"));
    RunTool({"chattr", "-i", (out / "fixed").string()});
    EXPECT_EQ(status, 2) << ReadFile(temp.File("run.log"));
    EXPECT_EQ(Files(out), previous);
    EXPECT_TRUE(fs::is_directory(out / "fixed"));
    EXPECT_TRUE(WorkingFolderOf(out).empty());
}

TEST(RunFolder, PriceVersionsThatAreNoneAreRefusedBeforeAnythingIsWritten) {
    VxTempFolder temp;
    const fs::path stats = fs::path(temp.Path()) / "run" / "stats.txt";
    ASSERT_EQ(RunTool(FixtureArgs("periodicals-flats", stats.parent_path())), 0);
    for (const char* version : {"abc", "999", "-1", "0", "38", "3x", ""}) {
        SCOPED_TRACE(version);
        const fs::path out = fs::path(temp.Path()) / "out";
        std::vector<std::string> run = FixtureArgs("periodicals-flats", out);
        run.insert(run.end(), {"--price-version", version});
        EXPECT_EQ(RunTool(run), 2);
        EXPECT_EQ(RunTool({Programs + "/presort-replay", "--tables", SharedTables::Path(), "--stats", stats.string(), "--out",
                       out.string(), "--price-version", version}),
                  2);
        EXPECT_FALSE(fs::exists(out));
    }
    const fs::path out = fs::path(temp.Path()) / "out";
    std::vector<std::string> run = FixtureArgs("periodicals-flats", out);
    run.insert(run.end(), {"--price-version", "37"});
    EXPECT_EQ(RunTool(run), 0);
}

TEST(RunFolder, MakePostalTablesAnswersHelpAndWritesNothing) {
    VxTempFolder temp;
    const std::string log = temp.File("log");
    const std::string work = temp.File("work");
    fs::create_directories(work);
    EXPECT_EQ(RunTool({Programs + "/make-postal-tables", "--help"}, log, work), 0);
    EXPECT_NE(ReadFile(log).find("usage:"), std::string::npos);
    EXPECT_EQ(RunTool({Programs + "/make-postal-tables", "--zips", "300"}, log, work), 2);
    EXPECT_TRUE(fs::is_empty(work));
}

}  // namespace

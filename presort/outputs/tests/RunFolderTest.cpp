// The folders and arguments of the command-line runs: presort-run --out
// holds one whole sort whatever happens to the run (a SIGTERM while it
// writes, a kill, a failed sort, a sort after another) and never moves or
// removes the folder's other files, a pre-sorted mailing writes no tag
// documents, and presort-run, presort-replay and make-postal-tables refuse
// arguments they cannot use without writing anything.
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

// The files a run writes beside its outputs in `out` (".<name>.part-XXXXXX").
std::vector<fs::path> StagedFilesIn(const fs::path& out) {
    std::vector<fs::path> staged;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out, ec))
        if (entry.path().filename().string().find(".part-") != std::string::npos) staged.push_back(entry.path());
    return staged;
}

// A mailing large enough that its outputs take a while to write.
void WriteBigMailing(const std::string& options, const std::string& addresses, int count) {
    const SyntheticPostalTables& tables = SharedTables::Get().Tables;
    std::ofstream(options) << SyntheticOptionLines(tables, 'P', 'F');
    std::ofstream lines(addresses);
    SyntheticAddressLines(tables, count, [&](const std::string& line) { lines << line << '\n'; });
}

// Starts a run and stops it with `signal` once it writes its outputs; false
// when it ended before.
bool StopWhileWriting(const std::vector<std::string>& run, const fs::path& out, int signal, const std::string& log,
                      int& status) {
    const pid_t pid = StartTool(run, log);
    bool writing = false;
    while (pid > 0 && !writing && waitpid(pid, &status, WNOHANG) == 0) {
        writing = !StagedFilesIn(out).empty();
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (writing) kill(pid, signal);
    if (writing) waitpid(pid, &status, 0);
    return writing;
}

TEST(RunFolder, ASigtermWhileTheOutputsAreWrittenLeavesThePreviousSortWhole) {
    VxTempFolder temp;
    const fs::path out = fs::path(temp.Path()) / "out";
    ASSERT_EQ(RunTool(FixtureArgs("periodicals-flats", out)), 0);
    const std::map<std::string, std::string> previous = Files(out);
    ASSERT_TRUE(previous.count("traytags.xml"));

    const std::string options = temp.File("big.options"), addresses = temp.File("big.addresses");
    WriteBigMailing(options, addresses, 150000);
    int status = 0;
    ASSERT_TRUE(StopWhileWriting(RunArgs(options, addresses, out), out, SIGTERM, temp.File("big.log"), status))
        << "the run ended before it wrote: " << ReadFile(temp.File("big.log"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    // The previous sort byte for byte, and nothing beside it.
    EXPECT_EQ(Files(out), previous);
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
    EXPECT_TRUE(StagedFilesIn(out).empty());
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
    EXPECT_TRUE(StagedFilesIn(out).empty());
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
    }
}

// A run killed outright (SIGKILL) while it writes leaves its staged files
// beside the previous sort, which stays whole; the next run clears them.
// The folder's other files, thousands of them, stay through it all: no run
// moves or removes a file it did not write.
TEST(RunFolder, AKilledRunLeavesTheOtherFilesAndTheNextRunClearsWhatItLeft) {
    VxTempFolder temp;
    const fs::path out = fs::path(temp.Path()) / "out";
    ASSERT_EQ(RunTool(FixtureArgs("periodicals-flats", out)), 0);
    for (int i = 0; i < 2000; ++i) std::ofstream(out / ("letter-" + std::to_string(i) + ".txt")) << i;
    const std::map<std::string, std::string> previous = Files(out);
    const std::string options = temp.File("big.options"), addresses = temp.File("big.addresses");
    WriteBigMailing(options, addresses, 20000);
    int status = 0;
    ASSERT_TRUE(StopWhileWriting(RunArgs(options, addresses, out), out, SIGKILL, temp.File("big.log"), status))
        << "the run ended before it wrote: " << ReadFile(temp.File("big.log"));
    EXPECT_TRUE(WIFSIGNALED(status));
    const std::vector<fs::path> left = StagedFilesIn(out);
    ASSERT_FALSE(left.empty());
    std::map<std::string, std::string> found = Files(out);
    for (const fs::path& staged : left) found.erase(staged.filename().string());
    EXPECT_EQ(found, previous);

    ASSERT_EQ(RunTool(FixtureArgs("periodicals-flats", out)), 0);
    EXPECT_TRUE(StagedFilesIn(out).empty());
    EXPECT_EQ(Files(out), previous);  // the same sort again, and every letter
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

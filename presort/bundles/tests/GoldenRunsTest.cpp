// Golden runs: presort-run sorts each committed fixture mailing over the
// default synthetic tables and every file its --out writes must equal the
// fixture's golden copy in testdata/presort/golden/<fixture>/.
// VX_UPDATE_GOLDEN=1 rewrites the goldens after a deliberate change.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <vector>

#include "presort/core/tests/SharedTables.h"
#include "testsupport/VxTempFolder.h"

// Starts presort-run as a child process for eight named fixtures and compares the folder it writes
// with the stored one, first by file names and then byte for byte. RunArgs builds the argument
// vector, RunProgram spawns it and hands back the exit status, and FileNames and Read turn both
// folders into values gtest can compare. A second test passes bad input and expects status 2 with
// no output file.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program with an argument vector; its exit status, or -1.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // posix_spawn wants non-const pointers but does not write to the strings. They point into
    // args, which must outlive the call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // No PATH search happens here, so argv[0] must be a path. Failure comes back as a nonzero
    // return value.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which neither test takes for the 0 or 2 it expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up in the
// comparison of names.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder that does not exist gives an empty set, so a run that never created its output folder
// also counts as having written nothing.
std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

const std::string PresortRun = std::string(VX_PROGRAM_DIR) + "/presort-run";
const fs::path Data = fs::path(VX_SOURCE_DIR) / "testdata" / "presort";

std::vector<std::string> RunArgs(const std::string& fixture, const std::string& out) {
    return {PresortRun, "--tables", SharedTables::Path(), "--options", (Data / (fixture + ".options")).string(),
            "--addresses", (Data / (fixture + ".addresses")).string(), "--out", out, "--now", "07/15/2026 09:30:00"};
}

TEST(GoldenRuns, EveryFixtureReproducesItsGoldens) {
    for (const char* fixture : {"periodicals-flats", "periodicals-letters", "periodicals-pallets", "marketing-flats", "marketing-letters",
                                "firstclass-flats", "firstclass-letters", "presorted-flats"}) {
        VxTempFolder temp;
        const fs::path out = fs::path(temp.Path()) / "out";
        ASSERT_EQ(RunProgram(RunArgs(fixture, out.string())), 0) << fixture;
        const fs::path golden = Data / "golden" / fixture;
        if (std::getenv("VX_UPDATE_GOLDEN")) {
            fs::create_directories(golden);
            // Copying overwrites but removes nothing: a golden the program no longer writes stays
            // and fails the name comparison below.
            for (const std::string& name : FileNames(out)) fs::copy_file(out / name, golden / name, fs::copy_options::overwrite_existing);
        }
        EXPECT_EQ(FileNames(out), FileNames(golden)) << fixture;
        for (const std::string& name : FileNames(golden)) EXPECT_EQ(Read(out / name), Read(golden / name)) << fixture << "/" << name;
    }
}

TEST(GoldenRuns, BadInputLineWritesNothing) {
    VxTempFolder temp;
    const fs::path bad = fs::path(temp.Path()) / "bad.addresses";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(bad) << "000001 JANE DOE" << std::string(110, ' ') << "ABCD\n";
    const fs::path out = fs::path(temp.Path()) / "out";
    std::vector<std::string> args = RunArgs("periodicals-flats", out.string());
    // Index 6 is the value after "--addresses" in RunArgs; a change of order there must be
    // followed here.
    args[6] = bad.string();
    EXPECT_EQ(RunProgram(args), 2);
    EXPECT_TRUE(FileNames(out).empty());
    args = RunArgs("periodicals-flats", out.string());
    // The impossible date follows the valid --now from RunArgs, so the later value has to be
    // noticed too.
    args.insert(args.end(), {"--now", "13/45/2026 09:30:00"});
    EXPECT_EQ(RunProgram(args), 2);
    EXPECT_TRUE(FileNames(out).empty());
}

}  // namespace

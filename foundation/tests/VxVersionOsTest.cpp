// Dotted versions and the operating-system questions.
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxVersion.h"
#include "platform/os/Processes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include <unistd.h>

TEST(TVxVersion, ReadsTheDottedPartsAndShowsMajorMinorAndBuild)
{
    struct Case { const char* text; int major, minor, release, build; const char* shown; };
    const Case cases[] = {
        {"6.2.0.1234", 6, 2, 0, 1234, "6.2.1234"},
        {"32767.32767.32767.32767", 32767, 32767, 32767, 32767, "32767.32767"},
        {"6", 0, 0, 0, 0, "0.0"},
        {"6.2", 6, 2, 0, 0, "6.2"},
        {"1.2.3", 1, 2, 3, 0, "1.2"},
        {"1.2.3.4.5", 1, 2, 3, 4, "1.2.4"}, // the rest after the third ".", read as far as it is a number
        {"", 0, 0, 0, 0, "0.0"},
        {"a.b.c.d", 0, 0, 0, 0, "0.0"},
        {"2.0.0.-5", 2, 0, 0, -5, "2.0"},
    };
    for (const Case& c : cases) {
        const TVxVersion v(c.text);
        EXPECT_EQ(v.Major, c.major) << c.text;
        EXPECT_EQ(v.Minor, c.minor) << c.text;
        EXPECT_EQ(v.Release, c.release) << c.text;
        EXPECT_EQ(v.Build, c.build) << c.text;
        EXPECT_EQ(v.AsString(), c.shown) << c.text;
    }
}

TEST(VxOsUtil, ProgramFolderAndProcessCount)
{
    const std::string dir = GetProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_GE(CountProcesses("vx_foundation_tests"), 1);
    // Other cases of this suite run as their own processes meanwhile: compare presence, not counts.
    EXPECT_GE(CountProcesses("VX_FOUNDATION_TESTS"), 1);
    EXPECT_EQ(CountProcesses("no-such-program.exe"), 0);
    EXPECT_EQ(GetFBClientLibName(), "libfbclient.so.2");
}

TEST(VxOsUtil, ProgramCopiesAreThoseOfThisProgramFileOnly)
{
    // One program file in two installations, running once each.
    const std::string base = ::testing::TempDir() + "vxcopies-" + std::to_string(::getpid());
    std::vector<pid_t> running;
    for (const char* installation : {"/a", "/b"}) {
        std::filesystem::create_directories(base + installation);
        std::filesystem::copy_file("/bin/sleep", base + installation + "/vxnapper",
                                   std::filesystem::copy_options::overwrite_existing);
        running.push_back(vxos::StartProgram({base + installation + "/vxnapper", "30"}));
    }
    for (int wait = 0; wait < 50 && CountProcesses("vxnapper") < 2; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(CountProcesses("vxnapper"), 2);
    EXPECT_EQ(CountProgramCopies(base + "/a/vxnapper"), 1);
    EXPECT_EQ(CountProgramCopies(base + "/a/../b/vxnapper"), 1);
    EXPECT_EQ(CountProgramCopies(base + "/c/vxnapper"), 0);
    for (pid_t pid : running) ::kill(pid, SIGKILL);
    std::filesystem::remove_all(base);
}

TEST(VxOsUtil, GuidsAreFreshBracedUpperCaseTexts)
{
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = NewGuidString();
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(VxOsUtil, HostsResolveOrComeBackAsGivenAndErrorsHaveText)
{
    EXPECT_EQ(HostToIPv4("localhost"), "127.0.0.1");
    EXPECT_EQ(HostToIPv4("no-such-host.invalid"), "no-such-host.invalid");
    errno = ENOENT;
    EXPECT_EQ(LastErrorText(), "No such file or directory");
}

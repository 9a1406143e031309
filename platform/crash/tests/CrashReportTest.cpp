// The crash reporter leaves a log with the failure and its stack for an
// uncaught exception, a fatal signal and a reported exception; the first
// two still end the process (never with status 0) and say so on stderr.
#include "platform/crash/CrashReport.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("vxcrash-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<std::string> Logs() const
    {
        std::vector<std::string> texts;
        if (!fs::exists(folder_)) return texts;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            texts.push_back(text.str());
        }
        return texts;
    }

    fs::path folder_;
};

[[gnu::noinline]] void ThrowFromDeepInside()
{
    throw std::runtime_error("list file vanished");
}

// Nothing above catches it: the exception ends in std::terminate.
void Unguarded() noexcept
{
    ThrowFromDeepInside();
}

TEST_F(CrashReportTest, UncaughtExceptionWritesItsTextAndStack)
{
    EXPECT_DEATH(
        {
            vxcrash::Install(folder_.string());
            Unguarded();
        },
        "Roriravidev ended on an error: std::runtime_error: list file vanished; crash report .*/crash-");
    auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("std::runtime_error: list file vanished"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("Stack:\n  #0 "), std::string::npos) << logs[0];
}

TEST_F(CrashReportTest, FatalSignalWritesALogAndStillEndsTheProcess)
{
    EXPECT_EXIT(
        {
            vxcrash::Install(folder_.string());
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "Roriravidev ended on fatal signal 11; crash report .*/crash-signal-");
    auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("fatal signal 11"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("Stack:\n"), std::string::npos);
}

TEST_F(CrashReportTest, ReportedExceptionRunsTheHooksAndListsTheAttachedFiles)
{
    vxcrash::Install(folder_.string());
    bool stopped = false;
    vxcrash::SetBeforeActHook([&](vxcrash::CrashActions& actions) {
        stopped = true;
        actions.showDialog = false;
        actions.sendByMail = false;
    });
    vxcrash::SetAttachFilesHook([] { return std::vector<std::string>{"/tmp/a.zsl", "/tmp/b.log"}; });

    auto report = vxcrash::ReportException("access violation", vxcrash::CurrentStack());
    vxcrash::SetBeforeActHook({});
    vxcrash::SetAttachFilesHook({});

    EXPECT_TRUE(stopped);
    EXPECT_FALSE(report.actions.showDialog);
    EXPECT_FALSE(report.actions.sendByMail);
    EXPECT_TRUE(report.actions.sendByWeb);
    EXPECT_EQ(fs::path(report.logFile).parent_path(), folder_);
    auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("access violation"), std::string::npos);
    EXPECT_NE(logs[0].find("Attached files:\n  /tmp/a.zsl\n  /tmp/b.log\n"), std::string::npos) << logs[0];
}

// A report names the list and its data: it is its owner's alone, a file
// of its own, never one that stood at its name (a link another user left
// there is not followed).
TEST_F(CrashReportTest, AReportIsANewFileOfItsOwnerAlone)
{
    vxcrash::Install(folder_.string());
    const fs::path elsewhere = folder_ / "made-through-a-link.txt";
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now; second <= now + 2; ++second) {
        std::tm local {};
        localtime_r(&second, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H.%M.%S", &local);
        fs::create_symlink(elsewhere, folder_ / ("crash-" + std::string(stamp) + ".log"));
    }
    const vxcrash::CrashReport report = vxcrash::ReportException("access violation", vxcrash::CurrentStack());
    ASSERT_FALSE(report.logFile.empty());
    EXPECT_FALSE(fs::is_symlink(report.logFile));
    EXPECT_EQ(fs::status(report.logFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(elsewhere));
}

}  // namespace

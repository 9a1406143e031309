// The crash reporter leaves a log with the failure and its stack for an
// uncaught exception, a fatal signal and a reported exception; the first
// two still end the process (never with status 0) and say so on stderr.
#include "platform/crash/CrashReport.h"

#include <csignal>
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

}  // namespace

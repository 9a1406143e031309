// The program logger over the real vx_logger module: lines at each level in
// its file, the threshold, messages passed whole, and a failed call that
// leaves the logger usable from other threads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "ConfigTestSupport.h"
#include "foundation/system/TvxLogger.h"

using namespace configtest;

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(TvxLogger, WritesEachLevelToItsFileAboveTheThreshold)
{
    TvxLogger logger("roriravidev", Exchange(), Engine());
    const std::string path = logger.GetLogFilePath();
    EXPECT_EQ(path, (TempFolder() / "VextorialRoriravidev" / "roriravidev.log").string());

    logger.Debug("first debug");
    logger.Info("first info");
    logger.Warning("first warning");
    logger.Error("first error");
    logger.Critical("first critical");
    logger.SetWarningLevel();
    logger.Debug("second debug");
    logger.Info("second info");
    logger.Warning("second warning");
    logger.SetCriticalLevel();
    logger.Error("second error");
    logger.Critical("second critical");
    logger.SetDebugLevel();
    logger.Debug("third debug");
    logger.Info("User 'jq' said \"hello\" 100% sure\nand a second line");
    logger.ShutDown();

    const std::string text = FileText(path);
    for (const char* line : {"DEBUG    [MainThread] first debug", "INFO     [MainThread] first info",
                             "WARNING  [MainThread] first warning", "ERROR    [MainThread] first error",
                             "CRITICAL [MainThread] first critical", "second warning", "second critical",
                             "third debug", "User 'jq' said \"hello\" 100% sure\nand a second line\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    for (const char* line : {"second debug", "second info", "second error"})
        EXPECT_EQ(text.find(line), std::string::npos) << line;
}

TEST(TvxLogger, FailedCallReleasesTheLockForOtherThreads)
{
    TvxLogger logger("roriravidev-failing", Exchange(), Engine());
    ExecPythonScript(
        "import vx_logger\n"
        "_plainInfo = vx_logger.vxLogger.info\n"
        "def _failingInfo(self, message):\n"
        "    vx_logger.vxLogger.info = _plainInfo\n"
        "    raise IOError('disk full')\n"
        "vx_logger.vxLogger.info = _failingInfo\n",
        Engine());
    try {
        logger.Info("lost");
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        EXPECT_STREQ(e.what(), "OSError: disk full");
    }
    std::thread other([&] { logger.Info("from another thread"); });
    other.join();
    logger.Info("from the first thread");
    const std::string text = FileText(logger.GetLogFilePath());
    EXPECT_NE(text.find("from another thread"), std::string::npos);
    EXPECT_NE(text.find("from the first thread"), std::string::npos);
    logger.ShutDown();
}

TEST(TvxLogger, NameStandsUnchangedInTheCreatingExpression)
{
    // A name that is not a Python text literal makes the creation fail.
    EXPECT_THROW(TvxLogger("bad'name", Exchange(), Engine()), EPythonError);
}

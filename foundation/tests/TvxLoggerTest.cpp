// The program logger over the real vx_logger module: lines at each level in
// its file, the threshold, messages passed whole, and a failed call that
// leaves the logger usable from other threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "ConfigTestSupport.h"
#include "foundation/system/TvxLogger.h"
#include "platform/registry/Registry.h"
#include "testsupport/VxTempFolder.h"

using namespace configtest;

namespace {

// A file that cannot be opened gives an empty text. A check that a line is missing would then pass
// by itself, so the tests also look for lines that must be there.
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
    // The folder's name is built from the logger's name with a capital first letter: "roriravidev"
    // gives "VextorialRoriravidev".
    EXPECT_EQ(path, (TempFolder() / "VextorialRoriravidev" / "roriravidev.log").string());

    logger.Debug("first debug");
    logger.Info("first info");
    logger.Warning("first warning");
    logger.Error("first error");
    logger.Critical("first critical");
    // A level set here holds for the calls after it: at warning level debug and info are dropped,
    // at critical level error is dropped too, and debug level lets everything through again.
    logger.SetWarningLevel();
    logger.Debug("second debug");
    logger.Info("second info");
    logger.Warning("second warning");
    logger.SetCriticalLevel();
    logger.Error("second error");
    logger.Critical("second critical");
    logger.SetDebugLevel();
    logger.Debug("third debug");
    // Quotes, a percent sign and a line break would each be changed if the message were pasted
    // into Python source or used as a format; it has to arrive as it stands.
    logger.Info("User 'jq' said \"hello\" 100% sure\nand a second line");
    // Shut down before reading, so that the file is complete.
    logger.ShutDown();

    const std::string text = FileText(path);
    // The level name is padded to eight characters and followed by the thread's name, hence the
    // different runs of blanks.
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
    // The failing method puts the real one back before it raises, so exactly one call fails and
    // the calls after it write normally.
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
        // IOError is another name for OSError in Python 3, so the class is reported as OSError.
        EXPECT_STREQ(e.what(), "OSError: disk full");
    }
    // If the failed call still held the lock, this thread would wait for ever and join() would not
    // return.
    std::thread other([&] { logger.Info("from another thread"); });
    other.join();
    logger.Info("from the first thread");
    // Read before the shut-down: the lines are in the file as soon as the calls have returned.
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

namespace {

// A temporary folder of the test's own as TMPDIR while it lives (the
// Python side forgets the temporary folder it may have remembered). The
// engine starts first: its start sets TMPDIR for the other tests.
struct OwnTempDir {
    // The comma operator makes sure that the engine runs before the folder is made and TMPDIR is
    // set. Started later, for instance by the script below, it would replace the value set here.
    OwnTempDir() : folder((static_cast<void>(Engine()), VxTempFolder()))
    {
        ::setenv("TMPDIR", folder.Path().c_str(), 1);
        // Python's tempfile module remembers the folder it first found; with None it reads TMPDIR
        // again at the next use.
        ExecPythonScript("import tempfile\ntempfile.tempdir = None\n", Engine());
    }
    // Points both the variable and Python back to the shared folder. The test's own folder is
    // removed after this body, as a member, so nothing refers to it by then.
    ~OwnTempDir()
    {
        ::setenv("TMPDIR", TempFolder().c_str(), 1);
        ExecPythonScript("import tempfile\ntempfile.tempdir = None\n", Engine());
    }
    VxTempFolder folder;
};

}  // namespace

TEST(TvxLogger, APlantedLinkDoesNotGetTheLog)
{
    OwnTempDir tmp;
    const std::filesystem::path base = tmp.folder.Path();
    std::filesystem::create_directory(base / "elsewhere");
    // The link takes the name the logger would use for its folder, and has to be there before the
    // logger is created.
    std::filesystem::create_directory_symlink(base / "elsewhere", base / "VextorialRoriravidev");

    TvxLogger logger("roriravidev", Exchange(), Engine());
    logger.Info("private line");
    // Instead of following the link, the logger takes a folder with the user's number added to the
    // name.
    const std::filesystem::path own = base / ("VextorialRoriravidev-" + std::to_string(getuid()));
    EXPECT_EQ(logger.GetLogFilePath(), (own / "roriravidev.log").string());
    logger.ShutDown();
    EXPECT_NE(FileText((own / "roriravidev.log").string()).find("private line"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(base / "elsewhere"));
    // The mask leaves the read, write and execute bits of owner, group and others; exactly the
    // owner's three may be set, which is mode 0700.
    EXPECT_EQ(std::filesystem::status(own).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(TvxLogger, RegistryWarningsGoToTheLog)
{
    OwnTempDir tmp;
    const std::string hive = vxreg::HiveFilePath(vxreg::RootKey::LocalMachine);
    std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
    std::ofstream(hive) << "[Software\\Vextorial]\nVextorialMode=sz:Debug\nnot a value\n";
    // Read before the log exists: the warning waits for it.
    EXPECT_TRUE(vxreg::Registry(vxreg::RootKey::LocalMachine).KeyExists("Software\\Vextorial"));

    // Declared outside the block because the file is read after the logger is gone.
    std::string path;
    {
        TvxLogger logger("roriravidev-registry", Exchange(), Engine());
        path = logger.GetLogFilePath();
        vxreg::Registry reg(vxreg::RootKey::LocalMachine);
        ASSERT_TRUE(reg.OpenKey("Software\\Vextorial", false));
        // Writing a value makes the registry save the file; the damaged one is kept beside it
        // under the ending .damaged.1, which the second message reports.
        reg.WriteString("VextorialMode", "On");
        logger.ShutDown();
    }
    // Both files are removed by hand so that later tests do not read this hive.
    std::remove(hive.c_str());
    std::remove((hive + ".damaged.1").c_str());
    const std::string text = FileText(path);
    EXPECT_NE(text.find("WARNING  [MainThread] The registry file " + hive + " is damaged (line 3)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("The damaged registry file was kept as " + hive + ".damaged.1."), std::string::npos) << text;
}

TEST(TvxLogger, AReopenedLogTakesLinesAgainAfterItsShutDown)
{
    TvxLogger logger("reopened", Exchange(), Engine());
    const std::string path = logger.GetLogFilePath();
    logger.Info("before the shut-down");
    logger.ShutDown();
    // A call on a logger that is shut down does not throw; its line is lost and does not turn up
    // after the reopening either.
    logger.Info("while shut down");
    // The files are whole now: the log files could be sent.
    EXPECT_NE(FileText(path).find("before the shut-down"), std::string::npos);
    logger.Reopen();
    logger.Info("after the reopening");
    logger.ShutDown();
    const std::string text = FileText(path);
    EXPECT_EQ(text.find("while shut down"), std::string::npos);
    EXPECT_NE(text.find("after the reopening"), std::string::npos);
}

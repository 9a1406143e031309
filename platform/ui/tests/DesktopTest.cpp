// Opening on the desktop: the opener gets the target as one argument; the
// user is told when no opener can start and when the opener could not open
// the target (it ended with a failure), and not when it opened it.
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "testsupport/StandInOpener.h"
#include "testsupport/VxProgramStarts.h"
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include "QtTestApp.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

using namespace vxui;

namespace {

// Gathers the text of each box the code under test raises, by way of the installed answer, so a
// test can compare told with the exact messages expected while no window comes up.
class DesktopOpener : public ::testing::Test {
protected:
    // The answer member is installed while the fixture is constructed, before this runs. The
    // application has to exist before a test body pumps events through QCoreApplication.
    void SetUp() override { EnsureQtApp(); }

    // Lets queued calls run for a while, or until a box was told.
    void ProcessEvents(std::chrono::milliseconds span, bool untilABox)
    {
        // The steady clock keeps the limit right even when the system time is changed during the
        // wait.
        const auto until = std::chrono::steady_clock::now() + span;
        // With untilABox true the loop ends at the first text in told, so a long span costs its
        // full length only when no box comes. With false it runs the whole span.
        while (std::chrono::steady_clock::now() < until && !(untilABox && !told.empty())) {
            // Queued calls for this thread run only inside processEvents; a plain sleep would
            // leave them waiting and told empty. The short sleep after it keeps the loop from
            // spinning.
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }

    // Declared before answer, so it is constructed first and destroyed last: the lambda below
    // writes to it for as long as it is installed.
    std::vector<std::string> told;
    // Returning the default result lets the caller go on as if Enter had been pressed.
    ScopedMessageBoxAnswer answer {[this](const MessageBoxRequest& box) {
        told.push_back(box.text);
        return box.defaultResult;
    }};
};

TEST_F(DesktopOpener, AnOpenerThatOpensTheTargetIsNotTold)
{
    TStandInOpener opener(0);
    // The blank, the question mark and the ampersand would be split or interpreted by a shell. The
    // comparison with a list of exactly one element shows that the address arrives whole, as a
    // single argument.
    const std::string address = "https://business.postal.example/a b?x=1&y=2";
    EXPECT_TRUE(OpenOnDesktop(address));
    // Fatal on purpose: Opened() says nothing useful until the opener, a separate program, has
    // recorded its call.
    ASSERT_TRUE(opener.WaitForOpened(1));
    EXPECT_EQ(opener.Opened(), std::vector<std::string> {address});
    // Gives an unwanted box half a second to appear. If one does, the wait ends early and the
    // comparison below fails with its text.
    ProcessEvents(std::chrono::milliseconds(500), true);
    EXPECT_EQ(told, std::vector<std::string> {});
}

TEST_F(DesktopOpener, AnOpenerThatFailsIsToldWhenItEnds)
{
    // Two different failure statuses must give the same message, so the box cannot depend on one
    // particular exit code.
    for (int status : {3, 4}) {
        SCOPED_TRACE(status);
        // Without this the text of the first round would still be there in the second:
        // ProcessEvents would return at once and the comparison would pass on the old message.
        told.clear();
        TStandInOpener opener(status);
        // True even though the opener is going to fail: the return value says only that it
        // started. Its failure is known when it ends, and then reaches the user through the box.
        EXPECT_TRUE(OpenOnDesktop("/lists/Weekly News.xlsx"));
        // Twenty seconds is the upper limit for a slow machine; the loop leaves as soon as the box
        // is told.
        ProcessEvents(std::chrono::seconds(20), true);
        EXPECT_EQ(told, std::vector<std::string> {
                            "Unable to open /lists/Weekly News.xlsx: the desktop program could not open it."});
    }
}

TEST_F(DesktopOpener, NoOpenerIsToldAtOnce)
{
    // The false leaves no opener to be found, which is the case where nothing can start.
    TStandInOpener none(0, false);
    EXPECT_FALSE(OpenOnDesktop("https://gateway.usps.com/"));
    // Checked without pumping events first: here the box must be raised inside OpenOnDesktop
    // itself, before it returns false.
    EXPECT_EQ(told, std::vector<std::string> {
                        "Unable to open https://gateway.usps.com/: no desktop program to open it with was found."});
}

// The roads check of the desktop's opener: every place in the product that
// starts a program (the desktop's opener among them: xdg-open, gio, a
// browser) is read here. An address or a file is opened only through
// vxui::OpenOnDesktop, which tells the user when the opener could not open
// it; each other program started is named below with the reason it is no
// opening on the desktop.
const vxtest::TAllowed kProgramsStarted[] = {
    {"platform/os/Processes.cpp", "posix_spawnp(&pid, argv[0]", "the one spawner itself (vxos::Spawn)"},
    {"platform/os/Processes.cpp", "StartProgram(args, {})", "the starter's overload without an exit call"},
    {"platform/os/Processes.cpp", "Spawn(args)", "StartProgram, on the one spawner"},
    {"platform/os/Processes.cpp", "Spawn(args)", "RunProgramAndWait, on the one spawner"},
    {"platform/os/Processes.cpp", "Spawn(args, options)", "ReadProgramOutput, on the one spawner"},
    {"platform/os/Desktop.cpp", "StartProgram({\"xdg-open\", target}", "the opener itself"},
    {"platform/fb/TVxGbakRunner.cpp", "vxos::Spawn(", "the database engine's restore tool, its output read through a pipe"},
    {"platform/ui/Beep.cpp", "vxos::StartProgram({player.toStdString()", "the sound theme's player, for a system sound"},
    {"edoc/session/TpdgMXEP.cpp", "vxos::StartProgram({JavawPath", "the eDoc client, a Java program"},
    {"shell/window/TPfmMain.cpp", "vxos::StartProgram({program, argument}",
     "the program itself started again with delaystart"},
    {"shell/start/VxProgramEntry.cpp", "ReadProgramOutput(", "xwininfo, read for the windows on the display"},
    {"online/http/TPdgDownload.cpp", "vxos::StartProgram(args)", "the downloaded program update's installer"},
    {"foundation/forms/VxDialog.cpp", "vxos::StartProgram({found, HelpFilePath()", "the help viewer on the help file"},
};

// Result of one pass over a source tree: how often the proper way is used, and the judgement of
// every program start against kProgramsStarted.
struct TScan {
    int ThroughTheRoad = 0;  // calls of vxui::OpenOnDesktop
    vxtest::TRoadsVerdict Verdict;
};

// Collects the program starts of each product source as roads, counts the OpenOnDesktop calls,
// then judges all roads together. The root is a parameter so that the same scan runs on the real
// tree and on a scratch copy with bypasses planted in it.
TScan ScanProgramStarts(const std::filesystem::path& root)
{
    TScan scan;
    std::vector<vxtest::TRoad> roads;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        for (vxtest::TProgramStart& start : vxtest::ProgramStarts(source)) roads.push_back(std::move(start.Road));
        // rfind from position 0 is a prefix test: "platform/ui/Desktop.cpp" gives 0 and is left
        // out, "shell/window/TPfmMain.cpp" gives npos and is counted. Only callers outside the
        // platform layer count as users of the road.
        if (file.rfind("platform/", 0) != 0)
            for (const vxtest::TCall& call : source.Calls())
                if (call.Name == "vxui::OpenOnDesktop" || call.Name == "OpenOnDesktop") ++scan.ThroughTheRoad;
    }
    // Judged after the loop, because an allowed entry can be called stale only once every file has
    // been read.
    scan.Verdict = vxtest::JudgeRoads(roads, kProgramsStarted);
    return scan;
}

TEST(DesktopOpenerRoads, EveryAddressAndFileIsOpenedThroughTheRoadThatTellsItsFailure)
{
    const TScan scan = ScanProgramStarts(VX_SOURCE_DIR);
    const vxtest::TRoadsVerdict& verdict = scan.Verdict;
    EXPECT_EQ(vxtest::Joined(verdict.Bypasses), "")
        << "open an address or a file through vxui::OpenOnDesktop (platform/ui/Desktop.h), which tells the user when "
           "the opener could not open it; name any other program started among the allowed with its reason";
    // An entry must leave the list together with the start it names; otherwise it could later
    // excuse a new start nobody has given a reason for.
    EXPECT_EQ(vxtest::Joined(verdict.Stale), "") << "allowed starts that start nothing any more";
    std::printf("desktop opener: %d calls through vxui::OpenOnDesktop; %d programs started, each named with its "
                "reason\n",
                scan.ThroughTheRoad, verdict.Allowed);
    // Guards against an empty pass: a scan that read no files would find no bypasses either. Five
    // calls or fewer fail.
    EXPECT_GT(scan.ThroughTheRoad, 5);
}

TEST(DesktopOpenerRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    // The bypasses are planted in a copy, so the real sources stay as they are, and the copy is
    // made first so that they land among the product's own code.
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // The third line resembles the allowed xdg-open entry but stands in platform/ui instead of
    // platform/os and passes a instead of target, so the entry must not cover it. For Python, an
    // import alone has to be named.
    const vxtest::TBypassLine bypasses[] = {
        {"platform/ui/Desktop.cpp", "void Open(const QString& a) { QProcess::startDetached(\"gio\", {\"open\", a}); }"},
        {"platform/ui/Desktop.cpp", "void Open2(const QString& a) { QProcess p; p.start(\"xdg-open\", {a}); }"},
        {"platform/ui/Desktop.cpp", "void Open3(const std::string& a) { vxos::StartProgram({\"xdg-open\", a}); }"},
        {"shell/window/TPfmMain.cpp", "void Web(const QUrl& u) { QDesktopServices::openUrl(u); }"},
        {"runtime/lib/listservice.py", "import webbrowser as wb"},
        {"runtime/lib/listservice.py", "from subprocess import run"},
        {"runtime/lib/listservice.py", "os.system('xdg-open ' + path)"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const vxtest::TRoadsVerdict verdict = ScanProgramStarts(scratch.Path()).Verdict;
    // Equality of the sets fails both ways: when a planted line goes unnamed and when some other
    // place is named.
    EXPECT_EQ(vxtest::NamedPlaces(verdict), expected) << vxtest::Joined(verdict.Bypasses);
}

}  // namespace

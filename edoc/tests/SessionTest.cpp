// The Postal Communicator session against the stand-in: environments, the
// global settings, masking, the waits for USPS, the start of a communicator
// that is not running, lost connections.
#include "CommunicatorStandIn.h"

#include "edoc/session/TpdgMXEP.h"
#include "foundation/system/VxFileUtil.h"
#include "platform/ui/MessageBox.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Boxes the code under test showed.
struct TBoxes {
    // Declared before `answer`, whose lambda writes here through `this`: members are destroyed in
    // reverse order, so the hook is gone before the vector it fills. Because of that captured
    // `this`, a TBoxes has to stay where it was built.
    std::vector<std::string> texts;
    vxui::ScopedMessageBoxAnswer answer{[this](const vxui::MessageBoxRequest& box) {
        texts.push_back(box.text);
        // Each box is answered at once with its default button, so the code under test runs on
        // without a user.
        return vxui::DefaultResultOf(box.buttons);
    }};
};

}  // namespace

TEST(EDocSession, EnvironmentsPortsAndJar)
{
    EnsureQtApplication();
    TpdgMXEP d;
    d.CurrentJar = "MAIL-XML-26.jar";
    d.PreviousJar = "MAIL-XML-25.jar";
    d.ProgramFolder = "/opt/vx";
    struct Case {
        bool tem, preProd, current;
        int port;
        const char* name;
        const char* jar;
    };
    // The third row sets both flags and expects PreProd, so pre-production wins over TEM. The jar
    // follows the version flag alone, whatever the environment.
    for (const Case& c : {Case{false, false, true, 16290, "Production", "MAIL-XML-26.jar"},
                          Case{true, false, false, 14290, "TEM", "MAIL-XML-25.jar"},
                          Case{true, true, true, 15290, "PreProd", "MAIL-XML-26.jar"}}) {
        d.UseTEM = c.tem;
        d.UsePreProduction = c.preProd;
        d.UseCurrentVersion = c.current;
        // One dialog serves all the rows, so each call has to overwrite the port, name and jar
        // that the row before left behind.
        d.SelectEnvironment();
        EXPECT_EQ(d.Port, c.port);
        EXPECT_EQ(d.EnvironmentName, c.name);
        EXPECT_EQ(d.JarName, c.jar);
        // The jar's full path stands in quotes, as in -jar "/opt/vx/MAIL-XML-26.jar", which keeps
        // a folder name with blanks in one argument.
        EXPECT_EQ(d.JarParameters, std::string("-jar \"/opt/vx/") + c.jar + "\"");
    }
    // The command log runs on through all three rows, so a count of 1 means that only the PreProd
    // row wrote this line.
    EXPECT_EQ(CountLogLines(d.CommandLog, "Sending to PreProd"), 1);
}

TEST(EDocSession, GlobalsAreSentInOrderWithoutLeadingZerosAndTheSecretsNeverReachTheLog)
{
    TCommunicatorStandIn standIn("word Sesame\n");
    auto d = DialogFor(standIn);
    d->ShutdownWord = "Sesame";
    d->SetupGlobals();
    ASSERT_FALSE(d->NotConnected);
    EXPECT_EQ(d->PublicationNumber, "123");
    // This has to come before the checks below: it sends the final shutdown command and writes the
    // log file that they read.
    d->SaveLogAndShutdown();

    const std::vector<std::string> received = standIn.Received();
    // The whole list is compared, so a missing, extra or moved command fails the test. Fields
    // without a value are still sent, as in "set version = ", and each "context .." leaves the
    // block opened before it.
    const std::vector<std::string> expected = {
        "context /global", "context authenticationInfo", "set userId = publisher", "set userPassword = S3cret!",
        "context ..", "set submittingParty/crid = 1234567", "set submittingParty/MailerID6 = 123456",
        "set submittingParty/MailerID9 = ", "context submittingSoftware", "set version = ", "set vendor = ",
        "set softwareName = ", "context ..", "context permitPublicationData", "set publicationnumber = 123",
        "set permitNumber = ", "set permitType = ", "set permitZip4 = ", "set permitPaymentAccountNumber = ",
        "set publicationPaymentAccountNumber = ", "context ..", "context /", "shutdown Sesame"};
    EXPECT_EQ(received, expected);

    const std::string log = VxReadText(standIn.folder.File("zPerPasCommands.log"));
    // The communicator did get the password and the shutdown word in clear, as the list above
    // shows. Only the written log has to hide them.
    EXPECT_EQ(log.find("S3cret!"), std::string::npos);
    EXPECT_EQ(log.find("Sesame"), std::string::npos);
    // At least twelve asterisks stand for a password of seven characters, so the mask does not
    // give its length away.
    EXPECT_NE(log.find("USERPassWord = ************"), std::string::npos);

    // A publication number of 0 stays 0.
    TpdgMXEP zero;
    zero.PublicationNumber = "0";
    // Nothing listens on this port and no Java runtime is set on this dialog, so the session can
    // neither connect nor start a communicator. It reports that in one box and sets NotConnected.
    zero.TemPort = TCommunicatorStandIn::FreePort();
    zero.UseTEM = true;
    TBoxes boxes;
    zero.SetupGlobals();
    EXPECT_EQ(zero.PublicationNumber, "0");
    EXPECT_TRUE(zero.NotConnected);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Unable to locate full path to javaw.exe. Operation failed.");
}

// A value holding a line break reaches the communicator as part of its own
// command: it can never become a command of its own (a "send").
TEST(EDocSession, ALineBreakInAValueNeverMakesASecondCommand)
{
    for (const std::string lineBreak : {"\r", "\n", "\r\n"}) {
        TCommunicatorStandIn standIn("");
        auto d = DialogFor(standIn);
        // Left as they are, the line breaks would split this user ID into three lines, the second
        // of them a send.
        d->UserID = "publisher" + lineBreak + "send " + lineBreak + "context /";
        d->SetupGlobals();
        const std::vector<std::string> received = standIn.Received();
        // Each character of the break turns into one blank, so "\r\n" leaves two blanks where "\r"
        // leaves one.
        const std::string spaces(lineBreak.size(), ' ');
        EXPECT_EQ(std::count(received.begin(), received.end(), "set userId = publisher" + spaces + "send " + spaces +
                                                                   "context /"),
                  1);
        // The count takes lines that contain the text, so the one hit is the userId line itself. A
        // send split off from it would make two.
        EXPECT_EQ(CountLogLines(received, "send"), 1);
        // These are the 22 commands of the global settings, from "context /global" to "context /".
        // No shutdown has been sent yet.
        EXPECT_EQ(received.size(), 22u);
        EXPECT_EQ(CountLogLines(d->CommandLog, "SEND - "), 0);
    }
}

TEST(EDocSession, ALateAnswerIsPolledUntilTheRetryLimitAndThenTimesOut)
{
    TCommunicatorStandIn standIn("late OpenMailingGroupRequest 100\n");
    auto d = DialogFor(standIn);
    // The limit is one more than the polls sent: 10 gives nine retrieval requests, and 20 gives
    // nineteen in the next test.
    d->RetryLimit = 10;
    d->SetupGlobals();
    d->Send("start OpenMailingGroupRequest");
    d->Send("set customergroupid = " + d->CustomerGroupID);  // an open PostalOne! takes
    // Send answers true for failure, not for success.
    EXPECT_TRUE(d->Send("send "));
    EXPECT_TRUE(d->TimedOut);
    EXPECT_TRUE(d->TimeoutSeen);
    EXPECT_EQ(CountLogLines(standIn.Received(), "start MessageResponseRetrievalRequest"), 9);
    EXPECT_EQ(CountLogLines(d->CommandLog, "Waiting on USPS to respond - 1502"), 9);
    // The Cancel button, shown during a long wait, has to be gone once the wait is over.
    EXPECT_TRUE(d->bttn_cncl->isHidden());
}

TEST(EDocSession, CancelIsOfferedFromTheFifthPollExceptForCancelAndCloseRequests)
{
    for (const std::string request : {"OpenMailingGroupRequest", "CloseMailingGroupRequest "}) {
        // The scenario needs the bare request name, so the text is cut at the first blank. Without
        // a blank, find gives npos and substr keeps the whole name.
        TCommunicatorStandIn standIn("late " + request.substr(0, request.find(' ')) + " 100\n");
        auto d = DialogFor(standIn);
        d->RetryLimit = 20;
        d->SetupGlobals();
        int shownAt = 0;
        QTimer watch;
        // A timer of interval 0 fires whenever the event loop is idle, so it can click only if the
        // pauses inside Send process events. The lambda holds references to locals, which outlive
        // the Send below.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // shownAt stays 0 until the button first appears, which makes this a single click.
            if (!d->bttn_cncl->isHidden() && shownAt == 0) {
                shownAt = d->PollCount;
                d->bttn_cncl->click();
            }
        });
        watch.start(0);
        d->Send("start " + request);
        d->Send("set customergroupid = " + d->CustomerGroupID);  // an open PostalOne! takes
        EXPECT_TRUE(d->Send("send "));
        const int polls = CountLogLines(standIn.Received(), "start MessageResponseRetrievalRequest");
        if (request == "OpenMailingGroupRequest") {
            EXPECT_EQ(shownAt, 6);
            // The click lands during the sixth pause: that cycle still polls, then the wait ends.
            EXPECT_EQ(d->PollCount, 47);
            // PollCount ended far above the limit of 20 although six polls went out, so after a
            // cancel the number of polls has to be taken from the commands received.
            EXPECT_EQ(polls, 6);
            EXPECT_FALSE(d->TimedOut);  // a cancelled wait is no time-out
        } else {
            // The button never appeared for the close request, so the wait ran its full length: a
            // limit of 20 gives 19 polls and then a time-out.
            EXPECT_EQ(shownAt, 0);
            EXPECT_EQ(polls, 19);
            EXPECT_TRUE(d->TimedOut);
        }
    }
}

TEST(EDocSession, RejectionsFaultsAndMissingTrackingIds)
{
    struct Case {
        const char* scenario;
        bool failed, timedOut, noTrackingID;
        int polls;
    };
    // A first answer with 1502 means "not ready" and starts the polling; other faults end the send
    // without a poll. In "late X 2" two answers come too early and the third poll brings the
    // result, hence 3 polls and no failure.
    const Case cases[] = {
        // A rejection without 1502 ends the wait at once: failed, no time-out.
        {"reply X FAULT 1502\nreply MessageResponseRetrievalRequest REJECT 9999\n", true, false, false, 1},
        {"reply X FAULT 500\nget trackingid null\n", true, false, true, 0},
        {"late X 2\n", false, false, false, 3},
        {"reply X REJECT\n", true, false, false, 0},
        {"reply X FAULT 42\n", true, false, false, 0},
        // An empty answer to a send is no success.
        {"reply X \n", true, false, false, 0},
    };
    for (const Case& c : cases) {
        TCommunicatorStandIn standIn(c.scenario);
        auto d = DialogFor(standIn);
        d->SetupGlobals();
        d->Send("start X");
        EXPECT_EQ(d->Send("send "), c.failed) << c.scenario;
        EXPECT_EQ(d->TimedOut, c.timedOut) << c.scenario;
        EXPECT_EQ(d->NoTrackingID, c.noTrackingID) << c.scenario;
        EXPECT_EQ(CountLogLines(standIn.Received(), "start MessageResponseRetrievalRequest"), c.polls) << c.scenario;
    }
}

TEST(EDocSession, ALostConnectionFailsTheSendAndEverySendAfterIt)
{
    TCommunicatorStandIn standIn("drop X\n");
    auto d = DialogFor(standIn);
    d->SetupGlobals();
    d->Send("start X");
    EXPECT_TRUE(d->Send("send "));
    EXPECT_TRUE(d->ConnectionLost);
    EXPECT_EQ(CountLogLines(d->CommandLog, "Connection to the Postal Communicator lost"), 1);
    // After the loss Get answers an empty string without sending anything, which the last check of
    // this test confirms.
    EXPECT_EQ(d->Get("get anything"), "");
    EXPECT_TRUE(d->Send("send "));
    const std::vector<std::string> received = standIn.Received();
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // received.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), "send ");
    EXPECT_EQ(CountLogLines(received, "get anything"), 0);
}

// A sender killed mid-wait resets its connection; the next sender is served.
TEST(EDocSession, AConnectionResetByAKilledSenderLeavesTheCommunicatorServingTheNext)
{
    TCommunicatorStandIn standIn("");
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(standIn.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string lines = "start X\r\nget version\r\n";
    ASSERT_EQ(::send(s, lines.data(), lines.size(), 0), static_cast<ssize_t>(lines.size()));
    // Waits up to 100 times 50 ms, five seconds in all, until both commands have arrived. A reset
    // sent earlier could discard them unread.
    for (int waited = 0; waited < 100 && standIn.Received().size() < 2; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Linger switched on with zero seconds makes close send a reset instead of an orderly end. It
    // has to be set before the close.
    const linger reset{1, 0};  // closing with its answers unread, as a killed process does
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(s);

    TBoxes boxes;
    auto d = DialogFor(standIn);
    d->SetupGlobals();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
    EXPECT_FALSE(d->Send("start Y"));  // no failure
    EXPECT_FALSE(d->ConnectionLost);
    EXPECT_EQ(CountLogLines(standIn.Received(), "start Y"), 1);
}

TEST(EDocSession, OnlyTheFirstWordMakesASendOrAStart)
{
    // With X set to be rejected, a send would fail. The false result of the set command below
    // therefore shows that it was not taken for a send.
    TCommunicatorStandIn standIn("reply X REJECT\n");
    auto d = DialogFor(standIn);
    d->SetupGlobals();
    d->Send("start X");
    // A value holding the words is no command of its own.
    EXPECT_FALSE(d->Send("set customerDescription = SEND ME A START"));
    // The name keeps the blank that followed "start", and the START inside the value has not
    // replaced it.
    EXPECT_EQ(d->RequestName, " X");
    EXPECT_EQ(CountLogLines(d->CommandLog, "SEND - "), 0);
    // The command word is recognised in mixed case too, and the rejection makes this send fail.
    EXPECT_TRUE(d->Send("Send "));
}

TEST(EDocSession, VerboseModeComparesTheCommunicatorVersionWithTheJar)
{
    // The name with 26 passes and with 25 is refused. The name without a number passes as well,
    // while the number without the name is refused.
    for (const auto& [version, matches] :
         std::vector<std::pair<std::string, bool>>{{"Postal Communicator MAIL XML 26 0 0", true},
                                                   {"Postal Communicator MAIL XML 25 0 0", false},
                                                   {"MAIL XML", true},
                                                   {"26 0 0", false}}) {
        TCommunicatorStandIn standIn("version " + version + "\n");
        auto d = DialogFor(standIn);
        d->Verbose = true;
        TBoxes boxes;
        d->SetupGlobals();
        EXPECT_EQ(d->NotConnected, !matches) << version;
        if (!matches) {
            ASSERT_EQ(boxes.texts.size(), 1u);
            // rfind with position 0 tests only the beginning of the text, since the rest of it
            // differs with the version.
            EXPECT_EQ(boxes.texts[0].rfind("Incorrect version.\r\n\nVersion tried to execute: ", 0), 0u);
        }
    }
}

TEST(EDocSession, NothingListeningStartsTheCommunicatorThroughTheJavaRuntimeOnThePath)
{
    TCommunicatorStandIn files("", false);
    const int port = TCommunicatorStandIn::FreePort();
    const std::string java = files.folder.File("Java/bin");
    files.MakeLauncher(java, port);
    // Copied into a string at once, because setenv may invalidate the pointer that getenv
    // returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (java + ":" + oldPath).c_str(), 1);
    const std::string runtime = FindJavaRuntime("java");
    // The old PATH is put back before the assertion, which leaves the test when it fails and would
    // otherwise pass the changed PATH on to later tests.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(runtime, java + "/java");

    auto d = DialogFor(files);
    d->TemPort = port;
    d->JavawPath = runtime;
    // No SetupGlobals is called here: this call alone finds the port silent, starts the runtime
    // and connects. The port and the runtime's path therefore have to be set before it.
    d->SetCommunicatorLogFile(files.folder.File("zPerJavaCommand.log"));
    ASSERT_FALSE(d->NotConnected);
    EXPECT_EQ(CountLogLines(d->CommandLog, "Postal Communicator Not Running:"), 1);
    EXPECT_EQ(CountLogLines(d->CommandLog, "ShellExecute return value is 33."), 1);
    EXPECT_EQ(CountLogLines(d->CommandLog, "Connected to Postal Communicator after "), 1);
    EXPECT_TRUE(std::filesystem::exists(files.folder.File("zPerJavaCommand.log")));
    d->SaveLogAndShutdown();  // the started stand-in ends with the shutdown
    EXPECT_EQ(files.Received().back().rfind("shutdown", 0), 0u);
}

TEST(EDocSession, TheFormShowsTheEnvironmentTheConnectionAndTheRequestInHand)
{
    TCommunicatorStandIn standIn("");
    auto d = DialogFor(standIn);
    d->show();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Sending Postal Reports"));
    EXPECT_EQ(d->pnlDC->text(), QStringLiteral("DisCconnected"));
    EXPECT_TRUE(d->Label2->isHidden());
    d->SetupGlobals();
    EXPECT_EQ(d->Label2->text(), QStringLiteral("TEM"));
    EXPECT_FALSE(d->Label2->isHidden());
    EXPECT_EQ(d->pnlDC->text(), QStringLiteral("Connected"));
    d->Send("start OpenMailingGroupRequest");
    EXPECT_TRUE(d->mmCommands->toPlainText().endsWith(QStringLiteral("Building   OpenMailingGroupRequest")));
    // The picture is saved only when the variable is set; an ordinary run writes no file.
    if (const char* shot = std::getenv("VX_EDOC_SCREENSHOT")) d->grab().save(QString::fromUtf8(shot));
    d->SaveLogAndShutdown();
    EXPECT_EQ(d->pnlDC->text(), QStringLiteral("DisCconnected"));
    EXPECT_TRUE(d->Label2->isHidden());
    EXPECT_TRUE(d->mmCommands->toPlainText().isEmpty());
    d->hide();
}

// The service message lines: the grammar of one line, the remote list
// commands, the version order of program updates, the re-entry guard, and
// program updates fetched from the HTTPS stand-in (kept only with a good
// signature, never from a plain http:// address).
#include "online/tasks/utMessages.h"

#include "session/list/VxMainConfig.h"

#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"

#include "testsupport/HttpsStandIn.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Takes lines until ProcessNextMessage returns false. Texts for the panel are collected if a list
// is given and dropped otherwise.
void WorkOff(TPutMessages& messages, std::vector<std::string>* panel = nullptr)
{
    auto show = [panel](const std::string& text) {
        if (panel) panel->push_back(text);
    };
    while (messages.ProcessNextMessage(show)) {}
}

TEST(ServiceMessagesTest, LinesAreReadByTheirWords)
{
    TempHome home;
    TestConfig config;
    TPutMessages messages;
    // Eight lines, the last without a line end, which still counts as one.
    messages.AddLines("CDS 12 Renew now\r\nCDS 1 Drop\r\nCDS 12 Hold\r\nCDS 3\r\n"
                      "Authorized for Web Site Updates for: a,b c\r\nNEW SUBSCRIBERS: x7\r\nSomething else\r\n"
                      "Elapsed time was 0 seconds.");
    EXPECT_EQ(messages.Count(), 8);
    WorkOff(messages);
    EXPECT_EQ(messages.Count(), 0);
    // The number and the one word after it are kept, so "now" is dropped; "CDS 3" has no such word
    // and leaves no entry.
    EXPECT_EQ(messages.CdsLines(), (std::vector<std::string>{"12 Renew", "1 Drop", "12 Hold"}));
    EXPECT_EQ(messages.GetCommandLines(12), (std::vector<std::string>{"Renew", "Hold"}));
    // The number 1 does not take the entries of list 12.
    EXPECT_EQ(messages.GetCommandLines(1), (std::vector<std::string>{"Drop"}));
    // List 0 has no entries, while -1 stands for all lists.
    EXPECT_TRUE(messages.GetCommandLines(0).empty());
    EXPECT_EQ(messages.GetCommandLines(-1), messages.CdsLines());
    // Commas and blanks both part the names.
    EXPECT_EQ(messages.AuthWebSubLists(), (std::vector<std::string>{"a", "b", "c"}));
    // "x7" is no number: the count stays 0 and the counts are not marked good.
    EXPECT_EQ(messages.NewSubCount(), 0);
    EXPECT_FALSE(messages.areWebCountsGood);

    messages.AddLines("NEW SUBSCRIBERS: 4\nNEW PAYMENTS: 9\nCDS LIST now\nProgram Version 9.9.9.9");
    WorkOff(messages);
    EXPECT_EQ(messages.NewSubCount(), 4);
    EXPECT_EQ(messages.NewPayCount(), 9);
    EXPECT_TRUE(messages.areWebCountsGood);
    // "CDS LIST" empties what the earlier lines had gathered.
    EXPECT_TRUE(messages.CdsLines().empty());
    EXPECT_EQ(messages.DownloadStatus(), NoDownload);  // three words: no update line
}

TEST(ServiceMessagesTest, VersionsCompareFirstSecondFourthThird)
{
    const struct {
        const char* offered;
        const char* installed;
        bool newer;
    } cases[] = {
        {"2.0.0.5", "2.0.1.4", true}, {"2.0.1.4", "2.0.0.5", false}, {"2.1.0.0", "2.0.9.9", true},
        {"2.0.0.5", "2.0.0.5", false}, {"3", "2.9.9.9", true},      {"2.0.0.4", "2.0.0.5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.offered, c.installed), c.newer) << c.offered << " vs " << c.installed;
}

TEST(ServiceMessagesTest, ALineTakenWhileAnotherIsWorkedOffWaits)
{
    App();
    TempHome home;
    TestConfig config;
    SetConfigString("Machine.InstalledVersion", "1.0.0.0");
    TPutMessages messages;
    messages.DownloadFolder = home / "tmp";
    messages.AddLines("Program Version 2.0.0.5 https://127.0.0.1:1/x.exe\nNEW PAYMENTS: 3");
    // The panel is shown while the update line is worked off, as re-entry
    // through the event loop would call back: the guard refuses it.
    bool inner = true;
    // inner starts as true, so finding it false also proves that the panel was called during the
    // work on the line.
    EXPECT_TRUE(messages.ProcessNextMessage([&](const std::string&) { inner = messages.ProcessNextMessage(nullptr); }));
    EXPECT_FALSE(inner);
    // The refused call took nothing from the queue: the payments line still waits.
    EXPECT_EQ(messages.Count(), 1);
    // No events are run in between, so the status is read before the transfer can fail at the
    // address.
    EXPECT_EQ(messages.DownloadStatus(), DownloadStarted);
    messages.KillDownload();
    EXPECT_EQ(messages.DownloadStatus(), DownloadKilled);
    EXPECT_FALSE(messages.Downloading());
}

class ProgramUpdateTest : public ::testing::Test {
protected:
    TempHome home;
    TestConfig config;
    THttpsStandIn server;
    TPutMessages messages;
    std::vector<std::string> panel;

    void SetUp() override
    {
        App();
        // The / of home binds tighter than the +, so each path is whole before it is joined into
        // the command.
        Capture("openssl genrsa -out '" + home / "maker.key" + "' 2048 2>/dev/null && openssl rsa -in '" +
                home / "maker.key" + "' -pubout -out '" + home / "maker.pub" + "' 2>/dev/null");
        SetConfigString("Machine.Services.TrustedCAFile", server.ca);
        SetConfigString("Machine.Services.UpdatePublicKey", home / "maker.pub");
        SetConfigString("Machine.InstalledVersion", "2.0.1.4");
        messages.DownloadFolder = home / "tmp";
    }
    // Queues an update line and runs the event loop until the download has completed or failed.
    // The bound on the turns ends a stuck transfer quietly; the caller's check of the status then
    // fails.
    void Offer(const std::string& url)
    {
        messages.AddLines("Program Version 2.0.0.5 " + url);
        for (int turn = 0; turn < 100000 && messages.DownloadStatus() != DownloadCompleted &&
                           messages.DownloadStatus() != DownloadFailed;
             ++turn) {
            // The first turn takes the offer; later ones pick up whatever has been queued
            // meanwhile. All texts for the panel gather in one list.
            WorkOff(messages, &panel);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Still no download after the line was worked off means that the offer was turned
            // down, so there is nothing to wait for.
            if (messages.DownloadStatus() == NoDownload)
                break;
        }
    }
};

TEST_F(ProgramUpdateTest, ASignedUpdateIsKeptUnderItsLastName)
{
    const std::string setup = server.Serve("dl/v2/setup-2.0.0.5.exe", "installer bytes");
    Capture("openssl dgst -sha256 -sign '" + home / "maker.key" + "' -out '" + setup + ".sig' '" + setup + "'");
    Offer(server.Root() + "/dl/v2/setup-2.0.0.5.exe");
    EXPECT_EQ(messages.DownloadStatus(), DownloadCompleted);
    // The folders of the address, dl/v2, are left out; the last part alone names the file in
    // DownloadFolder.
    EXPECT_EQ(GetConfigString("User.Update.Program Update"), home / "tmp/setup-2.0.0.5.exe");
    EXPECT_EQ(GetConfigString("User.Update.Update Version"), "2.0.0.5");
    EXPECT_EQ(ReadFile(home / "tmp/setup-2.0.0.5.exe"), "installer bytes");
    EXPECT_EQ(panel.back(), "Download completed.");
}

TEST_F(ProgramUpdateTest, ABadSignatureDeletesTheUpdateAndPlainHttpIsRefused)
{
    const std::string setup = server.Serve("setup.exe", "installer bytes");
    // The signature file can be fetched, so the failure comes from checking it and not from its
    // absence.
    server.Serve("setup.exe.sig", "not a signature");
    Offer(server.Root() + "/setup.exe");
    EXPECT_EQ(messages.DownloadStatus(), DownloadFailed);
    EXPECT_FALSE(Exists(home / "tmp/setup.exe"));
    EXPECT_EQ(GetConfigString("User.Update.Program Update"), "");

    // A fresh object, since messages already stands at DownloadFailed. The version offered is
    // newer here too, so the address is the reason nothing starts.
    TPutMessages plain;
    plain.AddLines("Program Version 2.0.0.5 http://127.0.0.1:" + std::to_string(server.port) + "/setup.exe");
    WorkOff(plain);
    EXPECT_EQ(plain.DownloadStatus(), NoDownload);
    EXPECT_FALSE(plain.Downloading());
}

}  // namespace

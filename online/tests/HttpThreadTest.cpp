// The address parser and the HTTP thread against the HTTPS stand-in: which
// replies become files (status 200 with a length above 0, received whole),
// which stay in memory, the dialog's lines and the kill.
#include "online/http/TVxHttpThread.h"
#include "online/http/VxHttpUtil.h"

#include "foundation/forms/VxStatusDialog.h"
#include "testsupport/HttpsStandIn.h"

#include "session/tests/SessionTestSupport.h"
#include "platform/ui/EventWait.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

TEST(ParseURITest, EveryCombinationRebuildsItsAddress)
{
    const std::vector<std::string> failures = ParseURITests();
    EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST(ParseURITest, PartsOfTypicalAddresses)
{
    const struct {
        const char* text;
        TVxURI parts;  // without Text
    } cases[] = {
        {"http://user:pw@host.example:8080/dl/a.exe?v=2", {"", "http", "user:pw", "host.example", "8080", "/dl/a.exe", "?v=2"}},
        {"host.example", {"", "", "", "host.example", "", "", ""}},
        {"host:81?q=a/b", {"", "", "", "host", "81", "", "?q=a/b"}},
        {"https://host/?q@x:y/z", {"", "https", "", "host", "", "/", "?q@x:y/z"}},
        {"host?mail=a@b", {"", "", "", "host", "", "", "?mail=a@b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TVxURI uri = ParseURI(c.text);
        EXPECT_EQ(uri.Text, c.text);
        EXPECT_EQ(uri.Scheme, c.parts.Scheme);
        EXPECT_EQ(uri.UserInfo, c.parts.UserInfo);
        EXPECT_EQ(uri.Host, c.parts.Host);
        EXPECT_EQ(uri.Port, c.parts.Port);
        EXPECT_EQ(uri.Path, c.parts.Path);
        EXPECT_EQ(uri.Query, c.parts.Query);
        EXPECT_EQ(BuildURI(uri), c.text);
    }
}

class HttpThreadTest : public ::testing::Test {
protected:
    QApplication& app = App();
    TempHome home;
    THttpsStandIn server;
    TPVxStatusDialog dialog;

    // Runs one GET of `name` into the target file and waits for its end.
    std::unique_ptr<TVxHttpThread> Get(const std::string& name, bool kill = false)
    {
        auto thread = std::make_unique<TVxHttpThread>();
        thread->URL = server.Root() + "/" + name;
        thread->CAFile = server.ca;
        thread->OutputFile = home / "target.bin";
        thread->Version = "2.0.1.4";
        thread->Dialog = &dialog;
        bool ended = false;
        thread->OnTerminate = [&ended](TVxHttpThread&) { ended = true; };
        thread->Resume();
        if (kill)
            thread->Kill();
        vxui::ProcessEventsWhile([&ended] { return !ended; });
        return thread;
    }
};

TEST_F(HttpThreadTest, AWholeReplyOfKnownLengthBecomesTheFile)
{
    const std::string body(300000, 'x');
    server.Serve("dl/setup.bin", body);
    const auto thread = Get("dl/setup.bin");
    EXPECT_EQ(thread->StatusCode, 200);
    EXPECT_EQ(thread->SavedFileName, home / "target.bin");
    EXPECT_EQ(thread->DownloadedVersion, "2.0.1.4");
    EXPECT_EQ(thread->Results.Code, 0);
    EXPECT_EQ(thread->Results.URL, server.Root() + "/dl/setup.bin");
    EXPECT_EQ(ReadFile(home / "target.bin"), body);
    EXPECT_EQ(thread->Maximum(), 300000);
    EXPECT_EQ(thread->Position(), 300000);
    EXPECT_EQ(dialog.GetTask(), "Downloading " + server.Root() + "/dl/setup.bin...");
    const auto lines = dialog.GetLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GET /dl/setup.bin HTTP/1.1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Host:127.0.0.1"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0 bytes left"), lines.end());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(HttpThreadTest, OtherRepliesStayInMemoryAndWriteNoFile)
{
    server.Serve("empty.txt", "");
    server.Serve("open.txt", "until the connection closes");
    server.Serve("open.txt.nolength", "");
    const struct {
        const char* name;
        int status;
        const char* body;  // nullptr: whatever the server's error page holds
    } cases[] = {
        {"empty.txt", 200, ""},                             // Content-Length: 0
        {"open.txt", 200, "until the connection closes"},   // no Content-Length
        {"missing.txt", 404, nullptr},                      // not 200
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto thread = Get(c.name);
        EXPECT_EQ(thread->StatusCode, c.status);
        EXPECT_TRUE(thread->SavedFileName.empty());
        EXPECT_TRUE(thread->DownloadedVersion.empty());
        EXPECT_EQ(thread->Results.Code, -1);
        EXPECT_FALSE(Exists(home / "target.bin"));
        if (c.body) {
            EXPECT_EQ(thread->ResponseText, c.body);
        } else {
            EXPECT_FALSE(thread->ResponseText.empty());
        }
    }
}

TEST_F(HttpThreadTest, AKilledDownloadLeavesNoFile)
{
    server.Serve("big.bin", std::string(20 * 1024 * 1024, 'y'));
    const auto thread = Get("big.bin", true);
    EXPECT_TRUE(thread->Cancelled);
    EXPECT_TRUE(thread->SavedFileName.empty());
    EXPECT_EQ(thread->Results.Code, -1);
    EXPECT_FALSE(Exists(home / "target.bin"));
}

}  // namespace

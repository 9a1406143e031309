// The program update download against the HTTPS stand-in server: an
// up-to-date program is told so (the Debug run mode downloads anyway), a
// setup whose signature checks out goes to the installer command, a wrong
// or missing signature deletes the file and runs nothing, a plain http://
// host is refused, and the pre-release answers and links.
#include "online/http/TPdgDownload.h"

#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "session/list/VxMainConfig.h"

#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"

#include "testsupport/HttpsStandIn.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace sessiontest;

namespace {

// A signing key pair made with openssl, and signatures as the maker makes them.
class SigningKey {
public:
    // The two paths lie in the test's temporary home, so the keys go with it.
    explicit SigningKey(const TempHome& home, const std::string& name)
        : key_(home / (name + ".key")), publicKey_(home / (name + ".pub"))
    {
        // The public half is derived from the private key file, hence the && between the two
        // commands. The paths stand in single quotes for the shell, so they must not hold a single
        // quote themselves.
        Capture("openssl genrsa -out '" + key_ + "' 2048 2>/dev/null && openssl rsa -in '" + key_ +
                "' -pubout -out '" + publicKey_ + "' 2>/dev/null");
    }
    void Sign(const std::string& file) const
    {
        Capture("openssl dgst -sha256 -sign '" + key_ + "' -out '" + file + ".sig' '" + file + "'");
    }
    const std::string& PublicKey() const { return publicKey_; }

private:
    std::string key_, publicKey_;
};

// Members are built in the order they are declared: home has to stand before key, whose
// initializer uses it. The dialog is held by pointer because SetUp must first make the application
// object and write the settings.
class DownloadTest : public ::testing::Test {
protected:
    TempHome home;
    TestConfig config;
    AnsweredBoxes boxes;
    THttpsStandIn server;
    SigningKey key {home, "maker"};
    std::unique_ptr<TPdgDownload> download;
    std::vector<std::vector<std::string>> installers;
    bool terminated = false;

    void SetUp() override
    {
        App();
        SetConfigString("Machine.Services.DownloadURL", server.Root());
        SetConfigString("Machine.Services.UpdateURL", server.Root());
        SetConfigString("Machine.Services.TrustedCAFile", server.ca);
        // The public half of "maker" is the one key the program is told to accept, so a signature
        // by another key has to fail.
        SetConfigString("Machine.Services.UpdatePublicKey", key.PublicKey());
        // The command is split into words and {file} gives way to the path of the downloaded
        // setup, which makes three arguments.
        SetConfigString("Machine.Services.InstallerCommand", "install-update --quiet {file}");
        SetConfigString("Machine.InstalledVersion", "2.7.0.12");
        download = std::make_unique<TPdgDownload>();
        // Fixed at one copy, so that other programs running on the test machine have no say in the
        // result.
        download->RunningCopies = [] { return 1; };
        // Records the arguments and reports success without starting anything; an empty installers
        // list is how the tests see that no setup was run.
        download->StartInstaller = [this](const std::vector<std::string>& args) {
            installers.push_back(args);
            return true;
        };
        // A flag in place of the real end, which would take the test process with it.
        download->TerminateApplication = [this] { terminated = true; };
        // Says Yes wherever a box offers it and OK otherwise, so each offer to install is accepted
        // and the tests reach the installer step.
        boxes.answer = [](const vxui::MessageBoxRequest& box) {
            return int(box.buttons & vxui::mbYes ? vxui::mrYes : vxui::mrOk);
        };
    }

    // Serves a released setup; signed by `signer` unless none.
    std::string ServeRelease(const std::string& version, const SigningKey* signer)
    {
        // The line end is part of the served text; the version the program reports must come
        // without it.
        server.Serve("version.txt", version + "\r\n");
        const std::string setup = server.Serve("VidurezizizOzudu.exe", "setup program of " + version);
        // Serve gives back the path of the file on disk, which Sign needs. Without a signer no
        // signature is written, but one left by an earlier call stays where it is.
        if (signer) signer->Sign(setup);
        return setup;
    }

    // Lets the transfers and their end events run until nothing is left.
    void Settle()
    {
        // At most 400 turns of 25 ms, so about ten seconds of waiting before the test is failed.
        for (int i = 0; i < 400; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            QApplication::processEvents();
            // The first five turns do not count, so a transfer that has yet to begin is not taken
            // for one that has ended. Busy is asked again after another round of events, because
            // the end of one transfer can start the next: version, setup, signature.
            if (!download->Busy() && i > 4) {
                QApplication::processEvents();
                if (!download->Busy()) return;
            }
        }
        // Records the failure without leaving the test, whose own checks still run.
        ADD_FAILURE() << "the download did not end";
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
    bool Said(const std::string& part) const
    {
        for (const auto& text : Texts())
            if (text.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST_F(DownloadTest, AnUpToDateProgramIsToldSoUnlessTheRunModeIsDebug)
{
    ServeRelease("2.7.0.12", &key);
    download->CheckForUpdate();
    Settle();
    EXPECT_EQ(Texts(), std::vector<std::string> {"Your Roriravidev is up to date."});
    EXPECT_TRUE(installers.empty());
    // A signed setup was on offer as well, so this shows that an equal version ends the check
    // before the setup is asked for.
    EXPECT_EQ(server.Requests(), "GET /version.txt\n");
    EXPECT_EQ(download->InformationLines(),
              (std::vector<std::string> {"The release version is 2.7.0.12", "The installed version is 2.7.0.12"}));

    // Server and versions are unchanged; the run mode alone makes the second check go on to the
    // installer.
    TPVxUserData().SetRunMode(TPVxUserData::rmDebug);
    download->CheckForUpdate();
    Settle();
    ASSERT_EQ(installers.size(), 1u);
    EXPECT_TRUE(terminated);
}

TEST_F(DownloadTest, AGoodSignatureRunsTheInstallerCommandWithTheFile)
{
    ServeRelease("2.7.0.13", &key);
    download->CheckForUpdate();
    Settle();
    // Stops here if nothing was started, since installers[0] is read next; the texts of the boxes
    // then tell why.
    ASSERT_EQ(installers.size(), 1u) << ::testing::PrintToString(Texts());
    // A copy, because installers is cleared further down while args[2] is still needed.
    const std::vector<std::string> args = installers[0];
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "install-update");
    EXPECT_EQ(args[1], "--quiet");
    EXPECT_EQ(ReadFile(args[2]), "setup program of 2.7.0.13");
    EXPECT_EQ(GetConfigString("User.Update.Program Update"), args[2]);
    EXPECT_EQ(GetConfigString("User.Update.Update Version"), "2.7.0.13");
    EXPECT_TRUE(GetConfigBool("User.Update.Downloaded"));
    EXPECT_TRUE(GetConfigBool("User.Update.Installed"));
    EXPECT_TRUE(GetConfigBool("User.Update.Update on Exit"));
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(Said("A new Roriravidev version (2.7.0.13) is available and has been downloaded."));
    EXPECT_TRUE(Said("REMINDER:"));
    // The log fixes the order: the version first, then the setup, then its signature.
    EXPECT_EQ(server.Requests(), "GET /version.txt\nGET /VidurezizizOzudu.exe\nGET /VidurezizizOzudu.exe.sig\n");

    // A file changed on disk after its download is not run.
    installers.clear();
    // The appended text changes the digest, so the signature fetched earlier no longer fits.
    // OfferInstall has to check the file again, delete it and return false.
    std::ofstream(args[2], std::ios::app) << "tampered";
    EXPECT_FALSE(download->OfferInstall());
    EXPECT_TRUE(installers.empty());
    EXPECT_FALSE(Exists(args[2]));
}

TEST_F(DownloadTest, AWrongOrMissingSignatureDeletesTheFileAndRunsNothing)
{
    SigningKey stranger(home, "stranger");
    // Two ways to fail: a well-formed signature by a key the program does not accept, then no
    // signature at all. Each has its own wording in the box.
    for (const SigningKey* signer : std::vector<const SigningKey*> {&stranger, nullptr}) {
        std::error_code ignored;
        // The second pass would otherwise find the signature of the first and report a mismatch
        // instead of a missing file. With the error_code a failed removal does not throw.
        std::filesystem::remove(server.folder.File("www/VidurezizizOzudu.exe.sig"), ignored);
        ServeRelease("2.7.0.13", signer);
        // The boxes add up over both passes, so each pass counts from here.
        const std::size_t before = boxes.Shown().size();
        download->CheckForUpdate();
        Settle();
        EXPECT_TRUE(installers.empty());
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        const std::string text = boxes.Shown().back().text;
        EXPECT_EQ(text.rfind("Your Roriravidev program update download failed (", 0), 0u) << text;
        EXPECT_NE(text.find(signer ? "does not match" : "could not be fetched"), std::string::npos) << text;
        EXPECT_EQ(GetConfigString("User.Update.Program Update"), "");
        EXPECT_FALSE(GetConfigBool("User.Update.Downloaded"));
    }
    // Nothing of the downloads is left in the temporary folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GetProgramTempDir()))
        EXPECT_NE(entry.path().extension(), ".exe") << entry.path();
    EXPECT_FALSE(terminated);
}

TEST_F(DownloadTest, APlainHttpHostIsRefusedBeforeAnyRequest)
{
    ServeRelease("2.7.0.13", &key);
    // Same port and a good signed release; the scheme is what differs, so the refusal must come
    // from it.
    SetConfigString("Machine.Services.DownloadURL", "http://127.0.0.1:" + std::to_string(server.port));
    download->CheckForUpdate();
    Settle();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind("Your Roriravidev program version download failed (-201 ", 0), 0u)
        << boxes.Shown()[0].text;
    // The refusal is reported like a failed version download, yet the server's log is empty: it
    // came before anything was sent.
    EXPECT_EQ(server.Requests(), "");
    EXPECT_TRUE(installers.empty());
}

TEST_F(DownloadTest, PreReleaseLinksAndAnswers)
{
    // Number parts lose their leading zeros, 01234 becoming 1234. In the next case the version
    // sits inside a longer file name and does not count.
    EXPECT_EQ(TPdgDownload::VersionFromLink("https://h/builds/2.8.01234.5/setup.exe"), "2.8.1234.5");
    EXPECT_EQ(TPdgDownload::VersionFromLink("https://h/builds/setup.2.8.01234.5-rc.exe"), "");
    // Of two folders that carry a version the later one wins, and its "-beta" is dropped.
    EXPECT_EQ(TPdgDownload::VersionFromLink("https://h/2.8.01234.5-rc/x/2.9.00007.1-beta"), "2.9.7.1");
    // A third part of nothing but zeros gives no version.
    EXPECT_EQ(TPdgDownload::VersionFromLink("https://h/2.8.00000.5/x"), "");
    EXPECT_EQ(TPdgDownload::LinkFromResponse("Found: <a href=\"https://h/a.exe\">here</a>"), "https://h/a.exe");
    EXPECT_EQ(TPdgDownload::LinkFromResponse("no link"), "");
    // {file} is replaced inside a word too, and the double space makes no empty argument.
    EXPECT_EQ(TPdgDownload::InstallerArguments("pkexec  install {file} --log={file}.log", "/tmp/u.exe"),
              (std::vector<std::string> {"pkexec", "install", "/tmp/u.exe", "--log=/tmp/u.exe.log"}));

    // The form: OK only with the box ticked and a code typed.
    download->FormShow();
    EXPECT_FALSE(download->Edit1->isEnabled());
    download->CheckBox1->setChecked(true);
    EXPECT_FALSE(download->btnOK->isEnabled());
    // The blanks are trimmed and the & is escaped, so the request further down carries
    // build-code=AB%2612; a bare & would end the parameter there.
    download->Edit1->setText(" AB&12 ");
    EXPECT_TRUE(download->btnOK->isEnabled());

    // An answer without a link fails and shows what the service said.
    server.Serve("get_version.py", "Unknown build code");
    download->actOKExecute();
    Settle();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The parentheses stay empty because the transfer itself succeeded; the service's answer
    // follows as the explanation.
    EXPECT_EQ(boxes.Shown()[0].text,
              "Your Roriravidev pre-release version download failed (). \r\n\nUnknown build code");
    // site-id is 0 as this test sets no site. The search ends at "machine-id=", so the value after
    // it is left open.
    EXPECT_NE(server.Requests().find("GET /get_version.py?build-code=AB%2612&site-id=0&machine-id="),
              std::string::npos)
        << server.Requests();

    // A link that is not https:// is not followed.
    server.Serve("get_version.py", "<a href=\"http://127.0.0.1/builds/2.8.01234.5/setup.exe\">setup</a>");
    download->actOKExecute();
    Settle();
    // The box of the first failure is still in the list, hence back().
    EXPECT_NE(boxes.Shown().back().text.find("the download link is not an https:// address"), std::string::npos);
    EXPECT_TRUE(installers.empty());

    // A signed build: its version comes from the link.
    const std::string setup = server.Serve("builds/2.8.01234.5/setup.exe", "pre-release setup");
    key.Sign(setup);
    // The link now points at this server over https, and the setup it names is signed, so the same
    // OK click goes through to the installer.
    server.Serve("get_version.py", "<a href=\"" + server.Root() + "/builds/2.8.01234.5/setup.exe\">setup</a>");
    download->actOKExecute();
    Settle();
    ASSERT_EQ(installers.size(), 1u) << ::testing::PrintToString(Texts());
    EXPECT_EQ(ReadFile(installers[0].back()), "pre-release setup");
    // Taken from the folder in the link, 2.8.01234.5, with the zero dropped.
    EXPECT_EQ(GetConfigString("User.Update.Update Version"), "2.8.1234.5");
}

TEST_F(DownloadTest, TheInstalledVersionIsRegisteredOnce)
{
    server.Serve("index.html", "ok");
    download->RegisterInstalledVersion();  // nothing downloaded: nothing to register
    Settle();
    EXPECT_EQ(server.Requests(), "");

    // These two flags are what the good download above leaves behind; with them set, the same call
    // that sent nothing before now registers.
    SetConfigBool("User.Update.Downloaded", true);
    SetConfigBool("User.Update.Installed", true);
    SetConfigInt("User.SiteID", 77);
    download->RegisterInstalledVersion();
    Settle();
    EXPECT_NE(server.Requests().find("GET /?register&version=2.7.0.12&site_id=77&machine_id="), std::string::npos)
        << server.Requests();
    EXPECT_TRUE(GetConfigBool("User.Update.Registered"));
    // Success is noted in the information lines and not in a box, so registering does not
    // interrupt the user.
    EXPECT_EQ(download->InformationLines().back(), "Program version 2.7.0.12 registered successfuly.");
    EXPECT_TRUE(boxes.Shown().empty());
}

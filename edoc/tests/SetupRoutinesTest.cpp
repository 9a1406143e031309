// The set-up routines of a session and the PostalOne! connection test: the
// helpers as tables, the routines on a real list, and the test against the
// communicator stand-in.
#include "edoc/session/TpdgMXEP.h"
#include "edoc/setup/MXEPSetupRts.h"
#include "edoc/tests/CommunicatorStandIn.h"
#include "edoc/tests/EDocListFixture.h"
#include "listconfig/setup/ListSetupKeys.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxUserData.h"
#include "foundation/system/utCrypto.h"

#include <QLabel>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, so a
// search in it simply finds nothing.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An environment variable set for a scope ("" when it was unset).
class TScopedEnv {
public:
    // Only the pointer to the name is kept, so the name has to outlive the object; the tests pass
    // string literals.
    TScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv can invalidate getenv's pointer. had_ tells a
        // variable that was set to an empty string from one that was not set at all.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    // Puts back exactly what was there: the old value, even an empty one, or no variable at all.
    ~TScopedEnv()
    {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace

TEST(EDocSetup, FormatMailerIDKeepsTheDigitsAndPlacesOneDash)
{
    // All but the digits is dropped first, then their number decides: six are split 3-3, eight
    // 4-4, and any other number shown here gets no dash. "12 3/45.6" becomes 123456 and then
    // 123-456, while 1234567 stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"123456", "123-456"},   {"12 3/45.6", "123-456"}, {"(123)-456", "123-456"}, {"1234567", "1234567"},
        {"12345678", "1234-5678"}, {"1234-56 78", "1234-5678"}, {"", ""}, {"abc", ""}, {"12345", "12345"},
    };
    for (const auto& [text, formatted] : cases) EXPECT_EQ(FormatMailerID(text), formatted) << text;
}

TEST(EDocSetup, ADeveloperBuildIsSentAsDebug)
{
    EnsureQtApplication();
    TpdgMXEP d;
    const std::pair<const char*, const char*> cases[] = {
        {"32767.32767.32767.32767", "debug"}, {"32767.1.0.0", "debug"}, {"2.6.0.10", "2.6.10"}, {"3.1.2.0", "3.1"}};
    for (const auto& [file, sent] : cases) {
        TVxVersion version;
        SetJavaHelperVersionInfo(d, version, file);
        EXPECT_EQ(d.SoftwareVersion, sent) << file;
        EXPECT_EQ(d.SoftwareName, "Vextorial Roriravidev");
        EXPECT_EQ(d.SoftwareVendor, "Vextorial");
    }
}

// The checks have a fixed order: a refused login, then an exception, then the time-out, then the
// missing tracking ID, and success only when none of these applies. The table holds rows where two
// of them meet, to pin that order.
TEST(EDocSetup, TheCommunicatorLogTellsARefusedLoginAnExceptionATimeOutOrSuccess)
{
    // `error` is the expected IsError. An exception row expects false there although its message
    // tells of an error.
    struct Case {
        std::vector<std::string> log;
        bool timedOut, noTrackingID;
        std::string message;
        bool error;
    };
    const std::string refused = "Your USPS PostalOne! login information is incorrect and needs to be corrected in the "
                                "Configure PostalOne! dialog, accessible from the PostalOne! menu. The reported error "
                                "was: ";
    // The reported error runs from the words found to the next "<" or the end of the line, so "x
    // Invalid user name <b>" gives "Invalid user name " with its last blank. The first matching
    // line counts, and within one line Unauthorized goes before Invalid user. For an exception the
    // following log line is quoted unchanged; if it is blank or absent, "(unknown exception)"
    // stands in.
    const Case cases[] = {
        {{"start", "<fault>Unauthorized: bad password</fault>"}, false, false, refused + "Unauthorized: bad password", true},
        {{"reply Unauthorized"}, true, false, refused + "Unauthorized", true},
        {{"x Invalid user name <b>", "Unauthorized<"}, false, false, refused + "Invalid user name ", true},
        {{"Invalid user and Unauthorized <x>"}, false, false, refused + "Unauthorized ", true},
        {{"a", "EXCEPTION THROWN BY CLIENT CODE"}, true, false,
         "An error occurred while testing the PostalOne! connection in the TEM environment: (unknown exception)", false},
        {{"EXCEPTION THROWN BY CLIENT CODE", "   "}, false, false,
         "An error occurred while testing the PostalOne! connection in the TEM environment: (unknown exception)", false},
        {{"EXCEPTION THROWN BY CLIENT CODE", " java.net.ConnectException "}, false, false,
         "An error occurred while testing the PostalOne! connection in the TEM environment:  java.net.ConnectException ",
         false},
        {{}, true, true, "Timed out while attempting to connect to the PostalOne! Mail.XML eDoc TEM environment.", true},
        {{}, false, true, "Unknown error while attempting to connect to the PostalOne! Mail.XML eDoc TEM environment.",
         true},
        {{"all fine"}, false, false, "Successfully connected to the PostalOne! Mail.XML eDoc TEM environment.", false},
    };
    for (const Case& c : cases) {
        const TPostalOneTestOutcome outcome = ClassifyPostalOneTest(c.log, c.timedOut, c.noTrackingID, "TEM");
        EXPECT_EQ(outcome.Message, c.message);
        EXPECT_EQ(outcome.IsError, c.error) << c.message;
    }
    // Filled beforehand to show that the function empties the text itself when it finds nothing.
    std::string error = "stale";
    // True means that no login error was found, and false that `error` holds one.
    EXPECT_TRUE(FindPostalOneLoginError({"nothing here"}, error));
    EXPECT_EQ(error, "");
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class EDocSetupList : public EDocListFixture {};

TEST_F(EDocSetupList, APasswordPairIsKeptAsCipherTextAndShownAsAMask)
{
    QLineEdit password, confirm;
    QLabel mismatch;
    // The entry points to the edit it belongs to, so CheckPasswordPair both reads the typed text
    // and writes the mask through it. The last field, StoredValue, starts out empty.
    TPostalOneSettingEntry entry{"List.PostalOne.UserPassword", "Business Customer Gateway Password", &password, 0, ""};
    TPostalOneSettingEntry second{"", "", &confirm, 0, ""};
    TvxCrypto crypto;

    // New and equal: both keep the cipher text, the edits show the mask.
    password.setText("S3cret!");
    confirm.setText("S3cret!");
    // The result is true when the pair leaves a usable password. It is false for a mismatch and
    // also for no password, and only the label tells these two apart.
    EXPECT_TRUE(CheckPasswordPair(entry, second, &mismatch));
    EXPECT_TRUE(mismatch.isHidden());
    EXPECT_NE(entry.StoredValue, "S3cret!");
    EXPECT_EQ(crypto.DecryptString(entry.StoredValue), "S3cret!");
    EXPECT_EQ(second.StoredValue, entry.StoredValue);
    // Seven characters typed, seven asterisks shown.
    EXPECT_EQ(password.text(), "*******");
    EXPECT_EQ(confirm.text(), "*******");

    // Both masked (even of other lengths): the stored passwords are compared, the masks refreshed.
    password.setText("***");
    // Three and ten asterisks would differ as plain text. As both edits hold nothing but
    // asterisks, they count as untouched masks, and the refresh brings both back to seven.
    confirm.setText("**********");
    EXPECT_TRUE(CheckPasswordPair(entry, second, &mismatch));
    EXPECT_EQ(crypto.DecryptString(entry.StoredValue), "S3cret!");
    EXPECT_EQ(confirm.text(), "*******");

    // A mismatch shows the label and changes nothing.
    const std::string kept = entry.StoredValue;
    // Only the first edit is changed; the confirmation still shows the seven asterisks of the
    // stored password, so the two no longer agree.
    password.setText("other");
    EXPECT_FALSE(CheckPasswordPair(entry, second, &mismatch));
    EXPECT_FALSE(mismatch.isHidden());
    EXPECT_EQ(entry.StoredValue, kept);

    // More than 16 characters show as 16 asterisks.
    password.setText("abcdefghijklmnopq");
    // These are 17 letters: the mask stops at 16, but the stored password keeps all 17, as the
    // decryption below shows.
    confirm.setText("abcdefghijklmnopq");
    EXPECT_TRUE(CheckPasswordPair(entry, second, &mismatch));
    EXPECT_TRUE(mismatch.isHidden());
    EXPECT_EQ(password.text(), "****************");
    EXPECT_EQ(crypto.DecryptString(entry.StoredValue), "abcdefghijklmnopq");

    // Empty on both sides, or a mask with nothing stored: no password.
    password.setText("");
    confirm.setText("");
    // No password was entered, so the answer is false, yet the label stays hidden because two
    // empty edits do not contradict each other.
    EXPECT_FALSE(CheckPasswordPair(entry, second, &mismatch));
    EXPECT_TRUE(mismatch.isHidden());
    // New entries on the same two edits, with nothing stored. The asterisks typed below then stand
    // for no password, and they must not be stored as one either.
    TPostalOneSettingEntry fresh{"List.PostalOne.UserPassword", "", &password, 0, ""};
    TPostalOneSettingEntry freshConfirm{"", "", &confirm, 0, ""};
    password.setText("****");
    confirm.setText("****");
    EXPECT_FALSE(CheckPasswordPair(fresh, freshConfirm, &mismatch));
    EXPECT_EQ(fresh.StoredValue, "");
}

TEST_F(EDocSetupList, TheRoutinesChooseTheJarAndTheEnvironmentFromTheList)
{
    TpdgMXEP d;
    SetConfigString("List.MailXML.Version", "MAIL-XML-26-0-0.jar");
    SetConfigString("List.MailXML.PreviousVersion", "MAIL-XML-25-0-0.jar");
    struct Case {
        const char* switchDate;
        bool current;
    };
    // An empty or unreadable switch date selects the current jar, as does a date already past.
    // Only a date still to come keeps the previous jar in use.
    for (const Case& c : {Case{"", true}, Case{"not a date", true}, Case{"01/01/2001", true}, Case{"12/31/2998", false}}) {
        SetConfigString("List.MailXML.VersionFirstMailingDate", c.switchDate);
        // Set to the opposite of the expected value, so the check passes only if the routine
        // really writes the flag.
        d.UseCurrentVersion = !c.current;
        SetCommunicatorVersionSettings(d, true);
        EXPECT_EQ(d.UseCurrentVersion, c.current) << c.switchDate;
        EXPECT_EQ(d.CurrentJar, "MAIL-XML-26-0-0.jar");
        EXPECT_EQ(d.PreviousJar, "MAIL-XML-25-0-0.jar");
    }

    struct Env {
        char mailClass;
        bool periodicalProduction, standardProduction, preProduction, tem;
    };
    // Mail class P looks at the Periodical key and S at the Standard key: the third row has only
    // Periodical production on, and S still goes to TEM. The last row turns both flags on, the
    // combination that SelectEnvironment takes for PreProd.
    const Env envs[] = {
        {'P', false, true, false, true},  {'P', true, false, false, false}, {'S', true, false, false, true},
        {'S', false, true, false, false}, {'S', false, false, true, false},
    };
    for (const Env& e : envs) {
        SetConfigBool("List.MailXML.Periodical.Production", e.periodicalProduction);
        SetConfigBool("List.MailXML.Standard.Production", e.standardProduction);
        SetConfigBool("User.UsePreProduction", e.preProduction);
        d.MailClass = e.mailClass;
        // Set before every call, because the routine has to clear it whatever the environment.
        d.TestSite = true;
        SetPostalOneEnvironment(d);
        EXPECT_EQ(d.UseTEM, e.tem) << e.mailClass << e.periodicalProduction << e.standardProduction;
        EXPECT_EQ(d.UsePreProduction, e.preProduction);
        EXPECT_FALSE(d.TestSite);
    }

    SetConfigInt("User.RetryLimitForMailXML", 9);
    SetConfigString("User.VextorialUserName", "vxtest");
    // A description from an earlier use of the dialog must not survive the preparation.
    d.CustomerDescription = "left over";
    PrepareJavaHelperSettings(d);
    EXPECT_EQ(d.RetryLimit, 9);
    EXPECT_EQ(d.TestUserName, "vxtest");
    EXPECT_EQ(d.CustomerDescription, "");
    EXPECT_FALSE(d.Verbose);  // run mode Off
}

// The communicator's Java runtime: the one the PATH folders' names point to
// when it is there, else JAVA_HOME's, else the first "java" on the PATH.
TEST_F(EDocSetupList, TheJavaRuntimeIsFoundByFolderNameJavaHomeOrThePath)
{
    TCommunicatorStandIn files("", false);
    const std::string dir = files.folder.Path();
    const int port = TCommunicatorStandIn::FreePort();
    files.MakeLauncher(dir + "/usr/bin", port);  // a stock runtime's place
    // MakeLauncher takes the folder and not the file, so the "java" at the end is cut off.
    for (const char* java : {"/jvm/bin/java", "/opt/Java/bin/java"})
        files.MakeLauncher(std::filesystem::path(dir + java).parent_path().string(), port);
    std::filesystem::create_directories(dir + "/jdk-17/bin");  // a named folder without a runtime
    // The first row has neither a named folder nor JAVA_HOME and takes the java on the PATH. In
    // the second, jdk-17 is named but holds no runtime, so JAVA_HOME comes next, ahead of
    // /usr/bin. In the third, the Java folder wins although /usr/bin stands before it on the PATH.
    // In the last nothing is found, and the answer is empty.
    const struct {
        std::string path, javaHome, found;
    } cases[] = {
        {dir + "/usr/bin", "", dir + "/usr/bin/java"},
        {dir + "/jdk-17/bin:" + dir + "/usr/bin", dir + "/jvm", dir + "/jvm/bin/java"},
        {dir + "/usr/bin:" + dir + "/opt/Java/bin", dir + "/jvm", dir + "/opt/Java/bin/java"},
        {dir + "/jdk-17/bin", dir + "/nowhere", ""},
    };
    for (const auto& c : cases) {
        // Both variables go back to their old values at the end of each pass, so no row sees the
        // settings of another.
        TScopedEnv path("PATH", c.path), home("JAVA_HOME", c.javaHome);
        EXPECT_EQ(FindJavaLauncher(), c.found) << c.path << " " << c.javaHome;
    }

    // The runtime in /usr/bin starts the communicator.
    TScopedEnv path("PATH", dir + "/usr/bin:/usr/bin:/bin");
    TpdgMXEP d;
    // Looks up the runtime on the PATH set above and puts it into JavawPath. It has to run before
    // SetCommunicatorLogFile, which needs that path to start the communicator.
    PrepareJavaHelperSettings(d);
    EXPECT_EQ(d.JavawPath, dir + "/usr/bin/java");
    d.UseTEM = true;
    // The launcher was made for this port, so the dialog has to look for the communicator there.
    d.TemPort = port;
    d.ConnectRetryPauseMs = 1000;
    d.SetCommunicatorLogFile(dir + "/zPerJavaCommand.log");
    EXPECT_FALSE(d.NotConnected);
    // The shutdown also ends the communicator started here, which would otherwise be left running
    // after the test.
    d.SaveLogAndShutdown();
}

class EDocConnectionTest : public EDocListFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the settings below are written on top of what it
        // prepares.
        EDocListFixture::SetUp();
        LogReadPauseMs = 1;
        // The blanks around the name are there on purpose: the tests expect "publisher", so the
        // session has to trim it.
        SetConfigString("List.PostalOne.UserName", " publisher ");
        // Stored as cipher text, the form in which CheckPasswordPair keeps it. The session has to
        // decrypt it before sending.
        SetConfigString("List.PostalOne.UserPassword", TvxCrypto().EncryptString("S3cret!"));
        SetConfigInt("List.Newspaper.Type", 1);
        // A low limit, so that the time-out case ends after a few polls.
        SetConfigInt("User.RetryLimitForMailXML", 3);
        SetConfigString("User.VextorialUserName", "vxtest");
        logger = std::make_unique<TvxLogger>("roriravidev", sessiontest::PythonExchange(), sessiontest::PythonEngine());
        logger->SetDebugLevel();
    }
    // The run mode is set through a temporary object and so outlasts the test that changed it.
    // Switching it off here keeps an unattended or support mode from reaching the next test.
    void TearDown() override
    {
        logger->ShutDown();
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    }

    // Runs the test against a stand-in with `scenario` on every environment's port.
    std::vector<std::string> Run(const std::string& scenario)
    {
        TCommunicatorStandIn standIn(scenario);
        auto d = DialogFor(standIn);
        d->ProductionPort = d->TemPort = d->PreProdPort = standIn.port;
        QWidget window;
        passed = TestPostalOneConnection(&window, logger.get(), *d);
        // Whatever the outcome, the caller's window has to be usable again afterwards and the
        // dialog has to carry its usual title.
        EXPECT_TRUE(window.isEnabled());
        EXPECT_EQ(d->windowTitle(), "Sending Postal Reports");
        environment = d->EnvironmentName;
        userId = d->UserID;
        logFolder = d->LogFolder;
        return standIn.Received();
    }

    std::unique_ptr<TvxLogger> logger;
    std::string environment, userId, logFolder;
    bool passed = false;  // what the test answered
};

TEST_F(EDocConnectionTest, EachOutcomeIsLoggedAndShownAndAnUnattendedRunShowsNoBox)
{
    const std::string refused = "Your USPS PostalOne! login information is incorrect";
    struct Case {
        std::string scenario;
        std::string message;
    };
    // The empty scenario is the working connection, and the check of `passed` below relies on
    // that. The second row's text ends at "</soap>", 100 late answers exceed the retry limit of 3,
    // and a fault without a tracking ID gives the unknown error.
    const Case cases[] = {
        {"", "Successfully connected to the PostalOne! Mail.XML eDoc Production environment."},
        {"log <soap>Unauthorized: login refused</soap>\nreply OpenMailingGroupRequest REJECT 401\n",
         refused + " and needs to be corrected in the Configure PostalOne! dialog, accessible from the PostalOne! menu. "
                   "The reported error was: Unauthorized: login refused"},
        {"late OpenMailingGroupRequest 100\n",
         "Timed out while attempting to connect to the PostalOne! Mail.XML eDoc Production environment."},
        {"reply OpenMailingGroupRequest FAULT 500\nget trackingid null\n",
         "Unknown error while attempting to connect to the PostalOne! Mail.XML eDoc Production environment."},
    };
    for (const Case& c : cases) {
        // The boxes add up over the rows, so each row is measured against the count before its own
        // run.
        const size_t shownBefore = boxes.Shown().size();
        const std::vector<std::string> received = Run(c.scenario);
        EXPECT_EQ(environment, "Production");
        EXPECT_EQ(userId, "publisher");
        // The session asked PostalOne! to open a mailing group with data it must refuse.
        EXPECT_EQ(CountLogLines(received, "start OpenMailingGroupRequest"), 1) << c.scenario;
        // The clear password arriving here shows that the stored cipher text was decrypted on the
        // way.
        EXPECT_EQ(CountLogLines(received, "set userPassword = S3cret!"), 1);
        const auto shown = boxes.Shown();
        // Exactly one box for each run; the assertion also guards the back() below.
        ASSERT_EQ(shown.size(), shownBefore + 1) << c.scenario;
        EXPECT_EQ(shown.back().text, c.message);
        // Only the working connection is a test passed (the edoc-test verb's exit status).
        EXPECT_EQ(passed, c.scenario.empty()) << c.scenario;
        // The log file grows over the rows, but the four messages all differ, so an earlier row
        // can't satisfy this check.
        EXPECT_NE(FileText(logger->GetLogFilePath()).find(c.message), std::string::npos) << c.message;
    }
    // The folder and the file name are joined without a separator, so LogFolder has to end with
    // one.
    EXPECT_NE(FileText(logFolder + "zTestPasCommands.log").find("OpenMailingGroupRequest"), std::string::npos);

    // Unattended: logged, no box.
    TPVxUserData().SetRunMode(TPVxUserData::rmUnattended);
    const size_t shownBefore = boxes.Shown().size();
    // The rejected login still has to be reported, but only in the log: the text up to "<", which
    // is "Invalid user", is looked for below.
    Run("log Invalid user<x>\nreply OpenMailingGroupRequest REJECT 401\n");
    EXPECT_FALSE(passed);
    EXPECT_EQ(boxes.Shown().size(), shownBefore);
    EXPECT_NE(FileText(logger->GetLogFilePath()).find("The reported error was: Invalid user"), std::string::npos);
}

TEST_F(EDocConnectionTest, PreProductionWinsAndASupportModeTestsTEMWithTheTestIdentity)
{
    SetConfigBool("User.UsePreProduction", true);
    Run("");
    EXPECT_EQ(environment, "PreProd");
    EXPECT_EQ(boxes.Shown().back().text,
              "Successfully connected to the PostalOne! Mail.XML eDoc PreProd environment.");

    SetConfigBool("User.UsePreProduction", false);
    // A support run mode also checks the communicator's version against the list's jar.
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    // The jar's number has to agree with the 26 0 0 in the scenario, or the version check would
    // refuse the connection before the test began.
    SetConfigString("List.MailXML.Version", "MAIL-XML-26-0-0.jar");
    const std::vector<std::string> received = Run("version Postal Communicator MAIL XML 26 0 0\n");
    EXPECT_EQ(environment, "TEM");
    // Under the support mode the user ID comes from User.VextorialUserName and not from the list's
    // PostalOne! user name.
    EXPECT_EQ(userId, "vxtest");
    EXPECT_EQ(CountLogLines(received, "set userId = vxtest"), 1);
    EXPECT_EQ(boxes.Shown().back().text, "Successfully connected to the PostalOne! Mail.XML eDoc TEM environment.");
}

TEST_F(EDocConnectionTest, ACommunicatorThatDoesNotStartEndsTheTestWithoutReadingALog)
{
    TCommunicatorStandIn standIn("", false);
    auto d = DialogFor(standIn);
    // A port without a listener. It is the production port that counts, because with neither
    // pre-production nor a support mode set the test goes to Production.
    d->ProductionPort = TCommunicatorStandIn::FreePort();
    // The window may be null. The answer is false because the test was not passed.
    EXPECT_FALSE(TestPostalOneConnection(nullptr, logger.get(), *d));
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_FALSE(texts.empty());
    // Only the last box is checked, as others may have been shown while the start was tried.
    EXPECT_EQ(texts.back(), "Java helper failed to start.");
    EXPECT_EQ(d->windowTitle(), "Sending Postal Reports");
    // A failed start must not leave the session's form on the screen.
    EXPECT_TRUE(d->isHidden());
}

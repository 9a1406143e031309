// The set-up routines, the PostalOne! connection test and their helpers.
#include "edoc/setup/MXEPSetupRts.h"

#include "edoc/session/MXEPIdentifiers.h"
#include "edoc/session/TpdgMXEP.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/system/utCrypto.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "presort/serials/VxIntelligentMailSerials.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/list/VxProgramVersion.h"

#include <QApplication>
#include <QLineEdit>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

// Fills the public fields of a TpdgMXEP dialog from configuration, program version and Java
// runtime, and runs the connection test on top of that. The dialog is the shared state: the set-up
// routines write into it, the test session then overrides some of those values, and the verdict is
// drawn from flags the session leaves there plus the communicator's log file. That log is read
// back only after the session has ended, with several attempts. Smaller helpers check a pair of
// password edits, set a pending permit and probe the serial number routine.
int LogReadPauseMs = 500;

namespace {

bool IsSupportRunMode()
{
    return TPVxUserData().IsSupportMode();
}

// Sleeps in slices of at most 10 ms and handles Qt events before each, so windows keep repainting.
// 25 ms becomes sleeps of 10, 10 and 5; zero or less returns at once. User input is handled too,
// so a caller must be ready for events arriving while it waits.
void Wait(int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        QApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(std::min(10, ms - waited)));
    }
}

std::vector<std::string> ReadLinesOrRaise(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + path + "\". No such file or directory");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The binary read keeps the carriage return of a CRLF line ending; dropping it lets the
        // log lines compare and display the same whichever ending was written.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Restores the session form's caption however the test session ends.
class TCaptionKeeper {
public:
    // The old title is stored by the initialiser before the body sets the new one; reading it
    // later would keep the test caption for good.
    TCaptionKeeper(TpdgMXEP& d, const QString& caption) : d_(d), kept_(d.windowTitle()) { d.setWindowTitle(caption); }
    ~TCaptionKeeper() { d_.setWindowTitle(kept_); }
    TCaptionKeeper(const TCaptionKeeper&) = delete;
    TCaptionKeeper& operator=(const TCaptionKeeper&) = delete;

private:
    TpdgMXEP& d_;
    QString kept_;
};

}  // namespace

// ---------------------------------------------------------------- set-up routines

std::string FindJavaLauncher()
{
    // The windowless launcher of this platform is "java".
    const auto runs = [](const std::string& file) { return !file.empty() && ::access(file.c_str(), X_OK) == 0; };
    // The named runtime is taken only if it can be executed; otherwise the search falls through to
    // JAVA_HOME and then to PATH.
    if (const std::string named = FindJavaRuntime("java"); runs(named)) return named;
    if (const char* home = std::getenv("JAVA_HOME"); home && *home && runs(std::string(home) + "/bin/java"))
        return std::string(home) + "/bin/java";
    const char* path = std::getenv("PATH");
    // Empty PATH entries are skipped, so the working directory they traditionally stand for is not
    // searched. An unset PATH gives no folders.
    for (const std::string& folder : SplitString(path ? path : "", false, ":"))
        if (!folder.empty() && runs(folder + "/java")) return folder + "/java";
    return {};
}

// With chooseVersion false only the date and the two jar names are loaded, and UseCurrentVersion
// keeps whatever the dialog held.
void SetCommunicatorVersionSettings(TpdgMXEP& d, bool chooseVersion)
{
    d.VersionSwitchDate = GetConfigString("List.MailXML.VersionFirstMailingDate");
    d.CurrentJar = GetConfigString("List.MailXML.Version");
    d.PreviousJar = GetConfigString("List.MailXML.PreviousVersion");
    // A switch date that is no date counts as day zero: the current jar.
    if (chooseVersion) d.UseCurrentVersion = WorkingNow() >= StrToDateLenient(d.VersionSwitchDate);
}

void PrepareJavaHelperSettings(TpdgMXEP& d)
{
    d.JavawPath = FindJavaLauncher();
    // A folder set on the dialog beforehand is kept; only an empty one is filled with the
    // program's own.
    if (d.ProgramFolder.empty()) d.ProgramFolder = GetProgramDir();
    d.RetryLimit = GetConfigInt("User.RetryLimitForMailXML");
    d.TestUserName = GetConfigString("User.VextorialUserName");
    d.TestUserPassword = GetConfigString("User.VextorialUserPassword");
    // The communicator ends only for its word; a session given one directly keeps it.
    if (const std::string word = GetConfigString("Machine.MailXML.ShutdownWord"); !word.empty()) d.ShutdownWord = word;
    d.Verbose = IsSupportRunMode();
    d.CustomerDescription.clear();
}

// Reads d.MailClass, so the class must be set before this call. For example, class 'S' with only
// the Periodicals production flag on stays with TEM unless pre-production is chosen.
void SetPostalOneEnvironment(TpdgMXEP& d)
{
    d.UsePreProduction = GetConfigBool("User.UsePreProduction");
    d.TestSite = false;
    d.UseTEM = true;
    // A class that has not passed its production verification sends to TEM.
    const bool production = (d.MailClass == 'P' && GetConfigBool("List.MailXML.Periodical.Production")) ||
                            (d.MailClass == 'S' && GetConfigBool("List.MailXML.Standard.Production"));
    if (production || d.UsePreProduction) d.UseTEM = false;
}

void SetJavaHelperVersionInfo(TpdgMXEP& d, TVxVersion& version, const std::string& fileVersion)
{
    version = TVxVersion(fileVersion);
    d.SoftwareVersion = version.AsString();
    // rfind with position 0 can match only at the start, so this is a prefix test: 32767.1.0.0
    // becomes "debug", while 1.32767.0.0 stays as it is.
    if (d.SoftwareVersion.rfind("32767", 0) == 0) d.SoftwareVersion = "debug";  // a developer build
    d.SoftwareName = "Vextorial Roriravidev";
    d.SoftwareVendor = "Vextorial";
}

void SetJavaHelperVersionInfo(TpdgMXEP& d, TVxVersion& version)
{
    SetJavaHelperVersionInfo(d, version, ProgramFileVersion());
}

void RunSetupRoutines(TpdgMXEP& d)
{
    SetCommunicatorVersionSettings(d, true);
    PrepareJavaHelperSettings(d);
    SetPostalOneEnvironment(d);
    TVxVersion version;
    SetJavaHelperVersionInfo(d, version);
}

// ---------------------------------------------------------------- helpers

void SetPeriodicalPendingPermit(TpdgMXEP& d)
{
    // When pending is off, the permit fields are left untouched, so values from an earlier call
    // remain; PeriodicalPending tells whether they are the pending permit.
    if (!GetConfigBool("List.PostalSort.Periodical.Pending.Enabled")) {
        d.PeriodicalPending = 'N';
        return;
    }
    d.PeriodicalPending = 'Y';
    d.PermitNumber = GetConfigString("List.PostalSort.Periodical.Pending.PermitNumber");
    d.PermitType = "PP";
    d.PermitZip4 = GetConfigString("List.PostalSort.Periodical.Pending.PermitZipPlus4");
}

bool IsAllAsterisks(const std::string& text)
{
    // Empty text is not a mask. A cleared edit therefore counts as an empty new password, not as
    // "unchanged".
    return !text.empty() && text.find_first_not_of('*') == std::string::npos;
}

bool CheckPasswordPair(TPostalOneSettingEntry& entry, TPostalOneSettingEntry& confirm, QWidget* mismatchLabel)
{
    TvxCrypto crypto;
    // A masked edit stands for its own entry's stored cipher text, so both entries must hold the
    // same stored password for two untouched edits to agree.
    auto plain = [&crypto](const TPostalOneSettingEntry& e) {
        std::string text = vxui::FromQt(e.Control->text());
        return IsAllAsterisks(text) ? crypto.DecryptString(e.StoredValue) : text;
    };
    const std::string first = plain(entry), second = plain(confirm);
    if (first != second) {
        if (mismatchLabel) mismatchLabel->show();
        return false;
    }
    if (mismatchLabel) mismatchLabel->hide();
    // Two empty edits agree, so the label is hidden, yet the pair is still refused and both stored
    // values stay as they were.
    if (first.empty()) return false;
    entry.StoredValue = crypto.EncryptString(first);
    confirm.StoredValue = entry.StoredValue;
    // The mask shows the length up to 16: a 5-character password gives 5 asterisks, a 20-character
    // one gives 16. The next check recognises it and decrypts the stored value instead.
    const std::string mask = std::string(PasswordMask).substr(0, std::min<size_t>(first.size(), 16));
    entry.Control->setText(vxui::ToQt(mask));
    confirm.Control->setText(vxui::ToQt(mask));
    return true;
}

// ---------------------------------------------------------------- support self-test

void LogPostalOneSettings(TvxLogger* logger)
{
    if (GetConfigInt("List.Newspaper.Type") > 0) isNewspaperScheduleReduced({dmList->dbcList, dmList->ibtList}, logger);
    struct TSerialProbe {
        bool useRank;
        int rank;
        std::int64_t start;
    };
    static const TSerialProbe kProbes[] = {
        {false, -1, 1}, {false, -1, 999998}, {true, 0, 1}, {true, 0, 99998}, {true, 7, 700001}, {true, 7, 799998},
    };
    const TVxSerialLog log = SerialLogOf(logger);
    for (const TSerialProbe& p : kProbes) {
        // Each probe asks twice, the second time starting from the first answer, so the log gets
        // two chained steps per start value.
        const std::int64_t next =
            GetNextSerialWithRank(p.start, vxMailPiece, vxPeriodicalPostalSort, p.useRank, p.rank, "912345678", log);
        GetNextSerialWithRank(next, vxMailPiece, vxPeriodicalPostalSort, p.useRank, p.rank, "912345678", log);
    }
}

// ---------------------------------------------------------------- connection test

std::string RunPostalOneTestSession(TpdgMXEP& d)
{
    TCaptionKeeper caption(d, QStringLiteral("Testing with PostalOne!"));
    // Must come before the assignments below: it clears CustomerDescription and picks an
    // environment by mail class, and both are replaced for the test.
    RunSetupRoutines(d);
    d.show();
    d.UserID = Trim(GetConfigString("List.PostalOne.UserName"));
    d.UserPassword = Trim(TvxCrypto().DecryptString(GetConfigString("List.PostalOne.UserPassword")));
    d.PresentationCategory = "P";
    d.CustomerDescription = "Test";
    d.ResetState();
    d.PostageLines.clear();
    // An ordinary site tests production; a support run mode TEM with the test identity.
    d.TestSite = IsSupportRunMode();
    d.UseTEM = d.TestSite;
    d.UsePreProduction = GetConfigBool("User.UsePreProduction");
    // Mailing data PostalOne! must refuse once the login succeeded.
    d.PublicationNumber = "Test";
    d.PeriodicalPostOfficeZip = "Bad Data";
    d.MailerID6 = "Test";
    d.CRID = "Test";
    d.MailerID9.clear();
    d.CustomerGroupID = NewBase36TimestampID();
    if (GetConfigInt("List.Newspaper.Type") == 1) {
        d.MailClass = 'P';
        SetPeriodicalPendingPermit(d);
    } else {
        d.MailClass = 'S';
        d.RateType = 'R';
    }
    d.LogFolder = GetProgramTempDir();
    // File names are appended directly to LogFolder, here and when the caller reopens the log, so
    // it has to end in a slash. The empty check comes first because back() needs a character.
    if (d.LogFolder.empty() || d.LogFolder.back() != '/') d.LogFolder += '/';
    d.CommandLogFileName = "zTestPasCommands.log";
    d.SetCommunicatorLogFile(d.LogFolder + "zTestJavaCommand.log");
    // Without a communicator there is no session to save or shut down, so only the dialog is
    // hidden. The caption is restored on this return as well.
    if (d.NotConnected) {
        d.hide();
        return "Java helper failed to start.";
    }
    d.TestPeriodicalConnection();
    d.CanClose = true;
    d.SaveLogAndShutdown();
    d.hide();
    // An empty result says only that the session ran; whether PostalOne! accepted the login is
    // decided afterwards from the log.
    return {};
}

bool FindPostalOneLoginError(const std::vector<std::string>& lines, std::string& errorText)
{
    errorText.clear();
    for (const std::string& line : lines) {
        for (const char* word : {"Unauthorized", "Invalid user"}) {
            const size_t hit = line.find(word);
            if (hit == std::string::npos) continue;
            // The message runs from the matched word to the next tag: "Invalid user X</a>" yields
            // "Invalid user X". With no '<' after it, only the word itself is reported.
            const size_t end = line.find('<', hit);
            errorText = end == std::string::npos ? std::string(word) : line.substr(hit, end - hit);
            return false;
        }
    }
    return true;
}

// The order of the checks decides which message wins: a refused login, then a client exception, a
// time-out, a missing tracking id. A wrong password is thus reported as such even if the session
// also timed out.
TPostalOneTestOutcome ClassifyPostalOneTest(const std::vector<std::string>& javaLog, bool timedOut, bool noTrackingID,
                                            const std::string& environmentName)
{
    std::string loginError;
    if (!FindPostalOneLoginError(javaLog, loginError))
        return {"Your USPS PostalOne! login information is incorrect and needs to be corrected in the Configure "
                "PostalOne! dialog, accessible from the PostalOne! menu. The reported error was: " +
                    loginError,
                true};
    for (size_t i = 0; i < javaLog.size(); ++i) {
        if (javaLog[i].find("EXCEPTION THROWN BY CLIENT CODE") == std::string::npos) continue;
        std::string detail = "(unknown exception)";
        // The detail is expected on the line after the marker. If the marker ends the log or a
        // blank line follows, the placeholder stays.
        if (i + 1 < javaLog.size() && !Trim(javaLog[i + 1]).empty()) detail = javaLog[i + 1];
        return {"An error occurred while testing the PostalOne! connection in the " + environmentName +
                    " environment: " + detail,
                false};
    }
    if (timedOut)
        return {"Timed out while attempting to connect to the PostalOne! Mail.XML eDoc " + environmentName +
                    " environment.",
                true};
    if (noTrackingID)
        return {"Unknown error while attempting to connect to the PostalOne! Mail.XML eDoc " + environmentName +
                    " environment.",
                true};
    // Reached when none of the checks above matched. Refusal of the deliberately bad mailing data
    // is not among them, so it does not spoil the result.
    return {"Successfully connected to the PostalOne! Mail.XML eDoc " + environmentName + " environment.", false};
}

bool TestPostalOneConnection(QWidget* mainWindow, TvxLogger* logger, TpdgMXEP& d)
{
    // No second test or send can start meanwhile.
    struct TDisabled {
        QWidget* window;
        explicit TDisabled(QWidget* w) : window(w)
        {
            if (window) window->setEnabled(false);
        }
        // Being a destructor, this enables the window again on every way out, including the
        // exception thrown when the log stays unreadable.
        ~TDisabled()
        {
            if (window) window->setEnabled(true);
        }
    } disabled(mainWindow);
    // An unattended run gets no message boxes, since nobody would be there to dismiss them; the
    // logger still receives the outcome.
    const bool quiet = TPVxUserData().IsUnattendedOrBurnTest();

    const std::string failure = RunPostalOneTestSession(d);
    if (!failure.empty()) {
        if (logger) logger->Error(failure);
        if (!quiet) vxui::MessageDlg(failure, vxui::MsgDlgType::mtError, vxui::mbOK, mainWindow);
        return false;
    }
    Wait(250);
    std::vector<std::string> lines;
    const std::string path = d.LogFolder + "zTestJavaCommand.log";
    for (int attempt = 1;; ++attempt) {
        try {
            lines = ReadLinesOrRaise(path);
            break;
        } catch (const std::exception&) {
            // The seventh failed attempt rethrows. Before that come up to six pauses, 3 seconds in
            // all at 500 ms each. Only a failure to open the file is retried; an empty log counts
            // as read.
            if (attempt >= LogReadAttempts) throw;
            Wait(LogReadPauseMs);
        }
    }
    const TPostalOneTestOutcome outcome = ClassifyPostalOneTest(lines, d.TimedOut, d.NoTrackingID, d.EnvironmentName);
    if (logger) {
        if (outcome.IsError)
            logger->Error(outcome.Message);
        else
            logger->Info(outcome.Message);
    }
    if (!quiet)
        vxui::MessageDlg(outcome.Message, outcome.IsError ? vxui::MsgDlgType::mtError : vxui::MsgDlgType::mtInformation,
                         vxui::mbOK, mainWindow);
    return !outcome.IsError;
}

// The set-up routines of every PostalOne! session: what the eDoc dialog
// (TpdgMXEP) is given before it speaks to the Postal Communicator, the
// PostalOne! connection test of the main window's PostalOne! menu, and the
// small helpers the account dialog and the Full-Service wizards share.
//
// Every session starts the same way, in this order:
//   SetCommunicatorVersionSettings(d, true);
//   PrepareJavaHelperSettings(d);
//   SetPostalOneEnvironment(d);
//   TVxVersion version; SetJavaHelperVersionInfo(d, version);
// RunSetupRoutines does exactly that.
#pragma once

#include "foundation/system/VxVersion.h"

#include <string>
#include <vector>

class QLineEdit;
class QWidget;
class TpdgMXEP;
class TvxLogger;

// A stored password shows as the first N of these (N its length, at most 16).
inline constexpr const char* PasswordMask = "****************";
// Days until a Full-Service wizard may open by itself again.
inline constexpr int RemindLaterDays = 13;
inline constexpr const char* JavaMissingText =
    "The Java helper app failed to start. You may need to re-install Java. Please visit the web page link below to "
    "download and install the current version of Java for your computer:";
// Attempts to read the communicator's log after a connection test.
inline constexpr int LogReadAttempts = 7;

// One editable PostalOne! setting of the account dialog or a wizard.
struct TPostalOneSettingEntry {
    std::string Key;    // dotted configuration key; empty for the confirm-password entry
    std::string Title;  // the name used in validation messages
    QLineEdit* Control = nullptr;
    unsigned char MailKind = 0;  // 0 both classes, 1 Periodicals, 2 Marketing Mail
    std::string StoredValue;     // as last loaded or saved; cipher text for a password
};

// The Java runtime that starts the communicator: the one the PATH folders'
// names point to (FindJavaRuntime) when it is there, else JAVA_HOME's
// bin/java, else the first "java" program on the PATH (a stock runtime in
// /usr/bin); empty when there is none.
std::string FindJavaLauncher();

// ---- the four set-up routines ----
void SetCommunicatorVersionSettings(TpdgMXEP& d, bool chooseVersion);
void PrepareJavaHelperSettings(TpdgMXEP& d);
void SetPostalOneEnvironment(TpdgMXEP& d);
// `fileVersion` is the program file's four-part version.
void SetJavaHelperVersionInfo(TpdgMXEP& d, TVxVersion& version, const std::string& fileVersion);
void SetJavaHelperVersionInfo(TpdgMXEP& d, TVxVersion& version);
void RunSetupRoutines(TpdgMXEP& d);

// ---- helpers of the account dialog and the wizards ----
// The two password edits: an all-asterisk text means "unchanged". True when
// both agree and are not empty; then both entries keep the cipher text and
// the edits show the mask.
bool CheckPasswordPair(TPostalOneSettingEntry& entry, TPostalOneSettingEntry& confirm, QWidget* mismatchLabel);
// FormatMailerID (the publication number as "123-456") is the list set-up's,
// listconfig/setup/ListSetupKeys.h.
bool IsAllAsterisks(const std::string& text);
// A Periodicals session's permit while the publication's Periodicals permit
// is pending (List.PostalSort.Periodical.Pending.*): the pending permit of
// type "PP" and PeriodicalPending 'Y'; otherwise only PeriodicalPending 'N'.
void SetPeriodicalPendingPermit(TpdgMXEP& d);

// ---- support-mode self-test at list opening ----
void LogPostalOneSettings(TvxLogger* logger);

// ---- the connection test ----
// Runs one session with mailing data PostalOne! must refuse after a good
// login; "Java helper failed to start." when the communicator is not reached.
std::string RunPostalOneTestSession(TpdgMXEP& d);

// What a finished connection test tells the user.
struct TPostalOneTestOutcome {
    std::string Message;
    bool IsError = false;  // error box and error level; else information
};
TPostalOneTestOutcome ClassifyPostalOneTest(const std::vector<std::string>& javaLog, bool timedOut, bool noTrackingID,
                                            const std::string& environmentName);
// True when no line reports a refused login; else false with the error.
bool FindPostalOneLoginError(const std::vector<std::string>& lines, std::string& errorText);
// The test of PostalOne! > Test Connection to PostalOne!: the main window is
// disabled while it runs. False when the test could not run or what came
// back is an error (both logged as errors). Raises when the communicator's
// log cannot be read.
bool TestPostalOneConnection(QWidget* mainWindow, TvxLogger* logger, TpdgMXEP& d);
// Pause between the attempts to read the communicator's log (500 ms; tests less).
extern int LogReadPauseMs;

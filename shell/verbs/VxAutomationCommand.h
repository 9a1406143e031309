// The queued command line read as one automation run: which verb, which
// files, and what the run must do (restore, open, run the verb, end). The
// reading is plain data so the main window's RunAutomationCommand only
// carries it out. A verb is the first argument (exact, case-sensitive);
// most verbs exist only in the support run modes, elsewhere the first
// argument is a list file to open.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Automation command codes; 0 when no verb runs.
enum TAutomationCode {
    acNone = 0,
    acCloseIssue = 1,
    acRestoreTo = 2,
    acBackupTo = 3,
    acPrintReport = 4,
    acGetBackupList = 5,
    acRestoreAutoBackupAs = 6,
    acServiceList = 7,
    acSpecialFix = 8,
    acEDocCancel = 9,
    acEDocSubmit = 10,
    acEDocTest = 11,
};

// The verb word of a code ("" for acNone).
const char* AutomationVerbOf(int code);

// Work that runs at once while the command line is read, before any list is
// opened: the two tasks at the service, and the refusal of a backup file.
enum class TAutomationAction { None, RefuseBackupFile, GetBackupList, RestoreAutoBackupAs };

struct TAutomationPlan {
    int code = acNone;
    TAutomationAction action = TAutomationAction::None;
    bool autoOpenLast = false;      // nothing queued: open the newest recent list
    bool openFileRequested = false;
    bool restoreRequested = false;
    bool switchRunMode = false;     // the eDoc verbs run in their own run mode
    bool reportsSilent = false;     // report runs show no message boxes
    std::string listFile;
    std::string backupFile;         // or the service-side name of get-backup-list
    std::string targetDir;
    std::string logFile;
    std::string reportName;
    std::string printerName;
    std::string advancedDriver;
    std::string outputFile;
};

struct TAutomationContext {
    bool supportMode = false;   // run mode On, Burn Test, Debug or Test
    bool unattended = false;    // run mode Unattended or Burn Test
    std::string dataDir;        // the user's data folder
    std::function<std::string()> uniqueTempLogFile;  // a new temporary ".log" name
};

// Reads the queued arguments (steps up to the choice of the log file).
TAutomationPlan PlanAutomationRun(const std::vector<std::string>& args, const TAutomationContext& context);

// The usage line of a verb given with the wrong number of arguments or an
// empty one, "" when the arguments are no verb of this run mode or fit it.
// Such a run ends with exit status 2 before any window opens.
std::string VerbUsageError(const std::vector<std::string>& args, bool supportMode);

// The refusal of a verb of the support run modes in another run mode, ""
// when the arguments are no such verb or a file of the verb's name exists
// (that file is then opened as a list). Such a run ends with exit status 1
// before any window opens: a scheduler's run never waits on a verb that is
// not there.
std::string VerbRunModeRefusal(const std::vector<std::string>& args, const std::string& runMode, bool supportMode);

// The message for a backup file given where a list was expected.
extern const char* const kBackupFileRefusal;

// The run mode of the eDoc verbs: Burn Test in the support run modes,
// Unattended otherwise.
int EDocRunMode(bool supportMode);

// "name.ext" -> "name" + ext; folders kept.
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);

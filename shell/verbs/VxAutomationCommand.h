// The queued command line read as one automation run: which verb, which
// files, and what the run must do (restore, open, run the verb, end). The
// reading is plain data so the main window's RunAutomationCommand only
// carries it out. A verb is the first argument (exact, case-sensitive);
// most verbs exist only in the support run modes, elsewhere the first
// argument is a list file to open.
#pragma once

#include "session/seams/VxCommitPoint.h"

#include <cstddef>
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
    acUndoCloseIssue = 12,
};

// The verb word of a code ("" for acNone).
const char* AutomationVerbOf(int code);

// A verb of the command line as the program's table of verbs holds it.
struct TAutomationVerb {
    std::string word;
    std::vector<std::string> arguments;  // their names, as the usage line gives them ("list file")
    int required = 0;                    // how many of them must be given
    bool supportOnly = false;            // a verb of the support run modes only
};

// Every verb of the command line, restore and do-not-restore included.
std::vector<TAutomationVerb> AutomationVerbs();

// Work that runs at once while the command line is read, before any list is
// opened: the two tasks at the service, and the refusal of a backup file.
enum class TAutomationAction { None, RefuseBackupFile, GetBackupList, RestoreAutoBackupAs };

struct TAutomationPlan {
    int code = acNone;
    std::string verb;               // the verb run (restore and do-not-restore too), "" for none
    TCommitPoint commitPoint = TCommitPoint::None;  // where its outcome is fixed (VxCommitPoint.h)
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
    std::string markerFile;         // the close's mark of success (".ci-ok")
    std::string resetDate;          // undo-close-issue: the close the list goes back to
    bool undoOlderCloses = false;   // undo-close-issue: told to go on over closes made before schema 4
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
    // Whether this user can make files in a folder; unset: in every folder.
    std::function<bool(const std::string& folder)> canWriteFolder;
    // This user's local folder for the files of a list on a server or in a
    // folder the user cannot write (made when asked for).
    std::function<std::string()> localFilesDir;
};

// Where a run keeps a file of its own named after a list or a name (the
// automation log, the close's mark): beside it, `name` with `ext`, when it
// is a local file whose folder this user can write; else in the context's
// local folder, named after the whole name with its host, port and folders
// ("127.0.0.1_3050%3A_srv_lists_News.log"), so that no two lists share one;
// a name too long for that folder is cut short (FittedFileName).
std::string AutomationFileOf(const std::string& name, const std::string& ext, const TAutomationContext& context);

// Why the run may not begin, "" when it may: a file of its own (its
// automation log, the close's mark) would be written onto its list, its
// backup or its output (M.ci-ok, N.log), or onto another list. Said before
// anything is written.
std::string SideFileRefusal(const TAutomationPlan& plan);

// One file name for a whole name: "/" becomes "_"; "_", "%", ":", "\" and
// control letters become "%" and their hex code, so no two names give one.
std::string FlatFileName(const std::string& name);

// A flat name's stem with its extension, within `limit` bytes (the longest
// file name of its folder): as it is when it fits; else the end of the stem,
// as much as fits, then "%~" and the MD5 digest of the whole stem, then the
// extension. No flat name holds "%~" (it writes "%" as "%25"), so a name
// cut short is never a name left whole, and two names cut short are one
// only when their whole names are.
std::string FittedFileName(const std::string& stem, const std::string& ext, std::size_t limit);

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

// With no display in the unattended run modes a run does one verb and ends:
// arguments that name none (nothing, a list alone, a mistyped verb, a
// report switch past the second place) would open a window no one sees and
// wait for ever. The refusal names the word and the verbs of this run mode;
// "" when the first argument is one of them or the readiness switch. Such
// a run ends with exit status 1 before any window opens.
std::string NoVerbRefusal(const std::vector<std::string>& args, bool supportMode);

// The message for a backup file given where a list was expected.
extern const char* const kBackupFileRefusal;

// The run mode of the eDoc verbs: Burn Test in the support run modes,
// Unattended otherwise.
int EDocRunMode(bool supportMode);

// "name.ext" -> "name" + ext; folders kept.
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);

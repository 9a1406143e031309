// TPfmMain: the main window of the program and its clock. It holds the
// menus, the six tabs, the to-do panel, the no-list panel, the warning
// panel and the status bar; its heartbeat timer runs the queued command
// line, opens the last list and does the periodic work; it opens and closes
// the one list of the run and carries the close question, the close and the
// three recovery operations the crash reporter calls by name.
//
// Each command that shows a dialog or runs a long task holds a
// THeartbeatPause, so the pause comes down even when the command throws.
#pragma once

#include "session/seams/VxHeartbeat.h"
#include "session/seams/VxNeighbourServices.h"
#include "session/seams/VxWindowSeams.h"
#include "shell/verbs/VxAutomationCommand.h"

#include <QMainWindow>
#include <Qt>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class EVxFBError;
class TPVxStatusDialog;
class TPdgPropertyEditor;
class TvxConfig;
class TvxLogger;
class TMostRecentFiles;
class TVxSounds;

class TPfmMain : public QMainWindow {
public:
    // FormCreate.
    explicit TPfmMain(QWidget* parent = nullptr);
    ~TPfmMain() override;

    // ---- life cycle ----
    // The start-up method, called once by the program entry.
    void Initialize(const std::vector<std::string>& arguments);
    // The configuration service made at start-up; the window keeps it.
    void SetConfigService(std::unique_ptr<TvxConfig> config);
    TvxConfig* ConfigService() const { return config_.get(); }
    TvxLogger* Logger() const { return logger_.get(); }
    // What the subsystems may ask of this window, registered by the program's start.
    TVxWindowSeams WindowSeams();

    // ---- heartbeat ----
    void PauseHeartbeat();
    void ResumeHeartbeat();
    int HeartbeatTag() const { return heartbeat_.Tag(); }
    TVxHeartbeat& Heartbeat() { return heartbeat_; }
    QTimer* Timer1() const { return timer1_; }
    void Timer1Timer();

    // ---- window state ----
    void RefreshWindowState();
    void SetListOpenState(bool open);
    void RefreshMenus();
    void RefreshCaption();
    void RefreshWarningPanel();
    void SetLogLevel(int level);
    QAction* Action(const std::string& name) const;
    // A visible Task-menu plug-in item with that caption ("&" removed), and its click.
    bool HasTaskPlugin(const std::string& name) const;
    void RunTaskPlugin(const std::string& name);
    // The plug-in a list key names, run: true when the key is blank or the
    // plug-in ran; false, reported, when no such plug-in exists. With
    // cancelNote the report says the activity will be cancelled.
    bool RunConfiguredTaskPlugin(const std::string& key, const std::string& activity, bool cancelNote);
    // The log closed so its files are whole (Send Log Files), and opened
    // again; whoever holds the logger keeps it.
    void ShutDownLogger();
    void RestartLogger();

    // ---- lists ----
    bool OpenList(const std::string& name, bool serviceOpen, QWidget* owner, bool quiet, bool dailyBackup,
                  bool updateWithoutAsking);
    void CloseList(bool offerBackup);
    bool ConfirmSingleUser();
    void ForceWebCheckSoon();
    void OpenFirstRecentList();
    void ClearRecentLists();
    // Open mode: 0 no list, 1 single-user, 2 multi-user.
    int ListOpenMode() const { return listOpenMode_; }
    const std::string& ListCaption() const { return listCaption_; }
    // A name with ":" after its second character names a list on a server.
    static bool IsMultiUserName(const std::string& name);
    void SyncMailXMLAuthorization();
    // The first line of the report of a database error while opening.
    static std::string OpenFailureLine(const EVxFBError& error);

    // ---- command line ----
    void RunAutomationCommand();
    const std::vector<std::string>& QueuedArguments() const { return queuedArguments_; }
    int AutomationCode() const { return automationCode_; }
    const std::string& AutomationLogFile() const { return automationLogFile_; }
    // Lines of the run into its automation log (with control characters
    // shown); when the log cannot be written, into the program's log.
    void AppendToAutomationLog(const std::vector<std::string>& lines);
    // The readiness test bed's run of "-VXRT"; set by the test bed.
    std::function<void()> RunReadinessTests;
    // Whether no one looks at the screen (an unattended run mode, or no
    // screen at all): a refusal that only a box tells then ends the run.
    std::function<bool()> NoOneAtTheScreen;

    // ---- close and recovery ----
    bool FormCloseQuery();
    void FormClose();
    void EndSession();
    // A first SIGTERM, SIGINT or SIGHUP: the session ends as by File > Exit,
    // at once or, while a tick or a long task runs, when it ends; windows
    // that wait for an answer are closed meanwhile.
    void EndSessionOnSignal(int signal);
    // A box that no one can answer (no screen, outside the unattended run
    // modes): the run fails with its text and the session ends.
    void EndForUnansweredBox(const std::string& text);
    // A window shown modally while a verb runs and no one is at the screen
    // (outside the unattended run modes) waits for an answer no one gives:
    // the run fails naming the window, and the session ends.
    void EndForUnansweredWindow(const std::string& title);
    // A box that only tells (OK alone, not an error) and no one saw: its
    // text goes to the logs and the run goes on.
    void NoteUnseenBox(const std::string& text);
    // The display went away (Qt ends the process then): the run fails with
    // the reason in the program's log, the automation log and on stderr,
    // unless its verb had already done or committed its work. Answers the
    // exit status.
    int EndForLostDisplay(const std::string& display);
    // The process's exit status: 0 once the verb committed its work; else
    // 128 + n after signal n; 1 after a failed command-line verb or an error
    // that ended the program; else 0.
    int ExitStatus() const;
    // An error reached the event loop and its report was written: said on
    // stderr and in the logs (the verb's run fails), whatever comes next.
    void TellCrash(const std::string& what, const std::string& reportFile);
    // That error ends the program (the box's Abort or Retry, or no box): the
    // exit status is 1.
    void MarkEndedByCrash() { endedByCrash_ = true; }
    // The session has ended (File > Exit, the end of the desktop session, a signal).
    bool SessionEnded() const { return closed_; }
    bool CloseRequested() const { return closeRequested_; }
    // A long loop reached its safe point: the user may ask again.
    void ClearCloseRequest() { closeRequested_ = false; }
    bool ClosingAfterCrash() const { return closingAfterCrash_; }
    void ExitAfterException();
    void ExitAndRestartAfterException();
    void RecoverFromException();
    // After the crash report's Ignore: its attach hook shut the log down and
    // its before-act hook stopped the heartbeat; both start again.
    void ResumeAfterCrashReport();
    // How the restart starts the program again (the program file and its
    // one argument); tests replace it.
    std::function<void(const std::string& program, const std::string& argument)> StartProcess;

    // ---- commands ----
    void actExitExecute();
    void actOpenListExecute();
    void actNewListExecute();
    void actRestoreListExecute();
    void actCloseExecute();
    void actAutoOpenLastExecute();
    void actListSetupExecute();
    void actListConnectExecute();
    // The multi-user connect dialog; true when it closed with OK, the list
    // named in User.ConnectToList.
    std::function<bool()> ShowConnectList;
    // File dialogs of the commands; tests answer them. Empty: cancelled.
    struct TFileDialogRequest {
        std::string title, folder, fileName, filter;
        bool save = false, mustExist = true;
    };
    std::function<std::string(const TFileDialogRequest&)> ChooseFile;

    void actBackupListExecute();
    void actRollbackExecute();
    // "mm/dd/yyyy  at  hh:nn:ss": the date and time with "at" between,
    // a blank each side on top of the one between them.
    static std::string RollbackStamp(TDateTime made);
    void actTaskCloseIssueExecute();
    void actTaskPrintReportsExecute();
    void actTaskPruneRecordsExecute();
    void actTaskProcessWebUpdatesExecute();
    void actTaskRecalculateRenewalDatesExecute();
    // The web subscriptions and payments the online service staged, posted.
    void PostWebPayments();
    void actTaskEarnedIncomeExecute();
    void actEstimateIncomeExecute();
    void actCompactListExecute();
    // Record pruning behind the pruning dialog, shown unless automatic;
    // false when it failed or was cancelled.
    bool PruneRecords(bool automatic);
    // Called on the pruning worker after each rule (watchers of a run).
    std::function<void(int, TPVxStatusDialog&)> AfterPruneRule;
    void HideNoListPanel();
    void ShowNoListPanel();
    // The list configuration's frames in the tabs, made again.
    void ResetFrames();
    void actPostalOneExecute();
    void actPostalOneWebsiteExecute();
    void actAutoSearchExecute();
    void actFullListPathExecute();
    void actViewBandedExecute();
    void actExploreMyCircExecute();
    void actExploreTempExecute();
    void actHelpViewReleaseNotesExecute();
    void actSupportedPrinterListExecute();
    void actPrinterSetupExecute();
    // A command whose dialog belongs to a subsystem this build lacks: logged
    // and said, nothing run.
    void ReportNotAvailable(const std::string& command, const std::string& subsystem);
    void DisableTaskCommands();
    void EnableTaskCommands();
    void SetToDoButtonsEnabled(bool enabled);
    // The label engine's printer class list, one line each: the classes end
    // in ":", the drivers of a class follow on tab-led lines (a model may be
    // marked with a "*" after the tab). Set by the program entry; empty: the
    // label engine is not part of the build.
    std::function<std::vector<std::string>()> PrinterClassList;
    // The Configure Printers dialog, told whether a list is open and whether
    // the run mode is a developer one. Set by the program entry; empty: the
    // printing front end is not part of the build.
    std::function<bool(bool listOpen, bool developerRunMode)> ChoosePrinters;
    // The lines the Supported Printer List shows for a class list.
    static std::vector<std::string> SupportedPrinterLines(const std::vector<std::string>& classList);
    // The list export, the program download, the contact and about dialogs.
    void actExportAsCSVExecute();
    void actExportListExecute();
    void actDownloadUpdateExecute();
    void actPreReleaseDownloadExecute();
    void actContactVextorialExecute();
    void actKnowledgeBaseExecute();
    void actRemoteSupportExecute();
    void actHelpAboutExecute();
    // The export dialog over the finder's records (CSV mode or not); set by
    // the program entry, empty: the finder is not part of the build.
    std::function<void(bool csvMode)> ExportList;
    // The program download's released-version check and pre-release form;
    // set by the program entry, empty: the online services are not built.
    std::function<void()> DownloadUpdate;
    std::function<void()> PreReleaseDownload;
    static constexpr const char* kRemoteSupportAddress = "https://remote.vextorial.example/";
    // Opens a folder or document with the desktop's program for it; tests
    // replace it.
    std::function<bool(const std::string&)> OpenDocument;
    // Opens a web address, folder or document (OpenDocument when set); tells
    // the user when no desktop program could be started for it, or when the
    // one started could not open it.
    bool OpenOnDesktop(const std::string& path);

    // ---- support and test commands (TPfmMainSupport.cpp) ----
    void actVextorialModeExecute();
    void actBurnTestModeExecute();
    void actDebugModeExecute();
    // The run mode a switch leaves after `mode`.
    static int SwitchedRunMode(const std::string& command, int mode);
    void actForceDateExecute();
    // The date dialog, preset with the date; true with OK and the picked
    // date. Set by the program entry; empty: every choice clears the date.
    std::function<bool(TDateTime& date)> PickDate;
    void actEditConfigExecute();
    void PreparePropertyEditor(TPdgPropertyEditor& editor) const;
    void actFullJavaPathExecute();
    void actTestJavaPathExecute();
    // The Get CDS lines: the heading, then each queued line or "   None".
    static std::vector<std::string> CdsLines(const std::vector<std::string>& lines, bool listOpen, int listId,
                                             int siteId);
    void actTestGetCDSExecute();
    void actTestThrowExceptionExecute();
    void actTestPythonReportExecute();
    void actTestFakeShutdownExecute();
    void actTestJavaExecute();
    void actTestPostPaymentExecute();
    // Set by the program entry from the subsystems that carry them; empty:
    // the command says it is not available.
    std::function<void()> ChooseTestPrinters;
    std::function<void()> PrintTestXml;
    std::function<void()> PrintTestLabels;
    std::function<void()> PrintTestReport;
    std::function<void()> TestEDocCommunicator;
    std::function<void()> PostTestPayment;

    // ---- tabs and keys ----
    // The user's change of tab.
    void pcChange(int index);
    // Key preview: true when the key was used (Ctrl+PgUp, Ctrl+PgDn).
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FormKeyUp(Qt::KeyboardModifiers remaining);
    // Ctrl and Alt held without Shift: Restore List restores into the
    // program's temporary folder.
    bool RestoreFromTempDir() const { return restoreFromTempDir_; }

    // The pieces of start-up that other parts of the program fill: who gets
    // the program's logger, and the crash reporter's hooks.
    std::function<void(TvxLogger*)> HandOutLogger;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildPanels();
    void BindCommands();
    void BindSupportCommands();
    void SwitchRunMode(const char* command, bool logged);
    void FocusFinderQuery();
    void ShowNeighbourTab(int step);
    void FormShow();
    void FormActivate();
    void FormResize();
    void RunFirstTick();
    void RunWebCheckTick();
    void RunSteadyTick();
    void Housekeeping();
    void InstallCrashHooks();
    void RequestEnd();
    bool CanEndNow() const;
    void CloseWaitingWindows();
    // Every modal window's showing passes here: while it is being shown it
    // is not hidden (its loop has not begun), and one that no one can answer
    // ends a verb's run.
    void WatchModalWindow(QWidget* window, bool showing);
    void ForgetStaleUpdate();
    void BindDataModules();

    void Log(int level, const std::string& text);
    void ApplyLogLevel(int level);
    void Report(const std::vector<std::string>& lines, bool isError);
    std::string UserName() const;
    std::string AskFile(const TFileDialogRequest& request);
    bool PdmListIsOpen() const;
    std::string PdmListPath() const;

    // Opening and closing.
    bool RunListOpening(const std::string& normal, const std::string& given, bool multiUser, bool serviceOpen,
                        bool quiet, bool dailyBackup, bool updateWithoutAsking);
    void OpeningStep(const std::string& text);
    bool ListIsLocked();
    void AskAboutLockedList(const std::string& listName);
    TSchemaCheck CheckSchema(bool mayAsk, bool updateWithoutAsking);
    void UpdateReportSettings(IImportService& import, const std::string& list, bool multiUser);
    void CheckVersionHistory();
    void RepairDropShipmentKeys();
    void CheckStoredProcedures();
    void RepairMailEntryLocaleCodes(const std::function<std::string(const std::string&)>& lookup);
    void StoreSystemFacts();
    void RepairFullServiceBarcodes();
    void OfferBackup(const std::string& title, const std::string& folderKey, const std::string& fileName);
    void LoadRecentLists();
    void AddRecentList(const std::string& name, bool multiUser);
    void OpenRecent(const std::string& name);

    // The command line.
    static std::string NotAvailableLine(const char* verb, const char* subsystem);
    void ReportAutomation(const std::string& text);
    // A failure of the command line's run: into the automation log (and the
    // program log and stderr), and the exit status becomes 1.
    void AutomationFailed(const std::string& line);
    // The warnings and errors of a verb's run (the program's log, the
    // progress windows' error lines) are held, each once, until the run
    // fails: then they go to stderr ahead of the failure's own line.
    void HoldReasons(bool hold);
    void HoldReason(const std::string& text);
    void TellHeldReasons();
    void SetAutomationLog(const std::string& logFile);
    // The end signal that came, whether or not the main thread has taken
    // it yet (the signal watcher notes it first); 0 when none did.
    int EndSignal() const;
    bool StoppedByEndSignal(const TAutomationPlan& plan);
    // The queued command line's plan: its verb, list and files.
    TAutomationPlan PlanQueuedRun() const;
    // A session ended by a signal before its queued command line ran: the
    // verb's log says it was not begun.
    void TellQueuedRunNotBegun();
    // A verb's outcome (VxCommitPoint.h): the run's verb is taken, its mark
    // of an earlier run removed; its commit point, once reached, fixes its
    // success; a failure reported after it leaves that standing.
    void BeginVerb(const TAutomationPlan& plan);
    void ReachedCommitPoint(TCommitPoint point);
    void WriteVerbMark();
    void VerbFailed(const std::string& line);
    // A run whose own files would be written onto its list ends unbegun.
    void RefuseRun(const std::string& text);
    // A restore verb did its work before the verb step; an end signal that
    // came meanwhile is told after what it did.
    bool RestoreVerbDone(const TAutomationPlan& plan);
    void TellRestoreBeforeSignal(const TAutomationPlan& plan, const std::string& restored);
    void RunServiceAction(const TAutomationPlan& plan);
    void RunRestore(TAutomationPlan& plan);
    bool OpenForVerb(const TAutomationPlan& plan);
    void RunVerb(const TAutomationPlan& plan);

    // ---- components ----
    QTimer* timer1_ = nullptr;
    QTimer* endTimer_ = nullptr;  // runs while a requested end waits
    QTabWidget* pc_ = nullptr;
    QFrame* toDoList_ = nullptr;
    QFrame* noListPanel_ = nullptr;
    QLabel* lblOpenList_ = nullptr;
    QLabel* warningPanel_ = nullptr;
    std::vector<QLabel*> statusPanels_;
    QMenu* fileMenu_ = nullptr;
    QMenu* taskMenu_ = nullptr;
    QMenu* postalOneMenu_ = nullptr;
    QMenu* testMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    QMenu* logLevelMenu_ = nullptr;
    std::map<std::string, QAction*> actions_;
    // The history menu of recent multi-user connections; the connect
    // dialog shows it.
    QMenu* connectionHistory_ = nullptr;

    // ---- state ----
    TVxHeartbeat heartbeat_;
    bool firstActivationPending_ = true;
    bool downloadOfferMade_ = false;
    bool closingAfterCrash_ = false;
    bool endedByCrash_ = false;
    bool closeRequested_ = false;
    bool closed_ = false;
    bool inTick_ = false;
    bool automationFailed_ = false;
    std::mutex reasonsLock_;
    std::vector<std::string> heldReasons_;
    std::set<std::string> toldReasons_;
    bool verbDone_ = false;  // the verb ran to its end
    // The run's verb and what fixes its outcome: its commit point reached.
    std::string verbWord_, verbList_, verbMark_;
    TCommitPoint verbCommitPoint_ = TCommitPoint::None;
    bool outcomeFixed_ = false;
    bool verbMarked_ = false;
    int endSignal_ = 0;
    bool endRequested_ = false;
    bool listOpen_ = false;
    bool restoreFromTempDir_ = false;
    bool heartbeatStarted_ = false;
    int lastOfferedBackupStatus_ = -1;
    TPVxStatusDialog* openingDialog_ = nullptr;
    bool lockedListTask_ = false;  // a locked list's fetch or cancel runs
    int listOpenMode_ = 0;
    std::string listCaption_;
    std::string automationLogFile_;
    int automationCode_ = acNone;
    unsigned long long totalPhysicalMemory_ = 0;
    std::vector<std::string> queuedArguments_;
    bool queuedRunTaken_ = false;  // the queued command line ran, or was told not begun
    std::unique_ptr<TMostRecentFiles> mruLists_;
    std::unique_ptr<TMostRecentFiles> mruConnections_;

    int firstPluginIndex_ = 0;
    std::unique_ptr<TVxSounds> sounds_;
    std::unique_ptr<TPVxStatusDialog> statusDialog_;
    std::unique_ptr<TvxConfig> config_;
    std::unique_ptr<TvxLogger> logger_;
};

// The one main window of the run.
extern TPfmMain* PfmMain;

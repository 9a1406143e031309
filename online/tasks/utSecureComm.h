// TutSecureComm: the one worker thread through which the program talks to
// the maker's online service. It owns the shell and transfer components,
// connects them with the site's credentials (fetching the service's waiting
// messages on every connect), keeps an idle connection alive, shows each
// task's progress in the progress dialog with a working Cancel, and tidies
// up when a task ends. Its tasks (utSecureCommTasks.cpp) run one at a time:
//
//   runner.SetArgument(list);
//   runner.SetMethod([&] { runner.ListFetch(); });   // RunMethod
//   ... OnCompletion: runner.GetSucceeded(), runner.IsCancelled(), runner.Error()
//
// Every user-interface step runs on the main thread and the task waits for it.
#pragma once

#include "foundation/system/VxThreadUtil.h"
#include "online/channel/VxSimpleSFTP.h"
#include "online/channel/VxSimpleSSH.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QWidget;
class TPVxStatusDialog;
class TPdgChooseBackup;
class TPutMessages;
class TvxLogger;

// The hint shown instead of a connection failure that points at a firewall.
extern const char* const kFirewallHint;

// The words of an information-log line, each sent as one quoted value: the
// text split at blanks, a control character (line breaks, Ctrl-U, Ctrl-C
// ...) taken for a blank.
std::vector<std::string> InfoLogWords(const std::string& text);
// MD5 of a file in 32 lower-case hexadecimal digits (of empty input when
// the file cannot be read).
std::string FileMD5Digits(const std::string& fileName);

class TutSecureComm : public TVxThreadRunner {
public:
    using TCloseListHandler = std::function<void(bool offerBackup)>;
    using TOpenListHandler = std::function<bool(const std::string& path, bool serviceOpen, QWidget* owner, bool quiet,
                                                bool dailyBackup, bool updateWithoutAsking)>;
    // Runs the list schema check on a fetched list once it was restored.
    using TSchemaCheckHandler = std::function<void(const std::string& listPath)>;
    // The list-service export and the update from its results (true: updated).
    using TServiceWorker = std::function<bool(const std::string& file)>;

    static constexpr int kKeepAliveTicks = 60000;

    TutSecureComm();
    ~TutSecureComm() override;

    void SetCloseListHandler(TCloseListHandler handler);
    void SetOpenListHandler(TOpenListHandler handler);
    void SetMessages(TPutMessages* queue);
    void SetStatusDialog(TPVxStatusDialog* dialog);
    TPVxStatusDialog* GetStatusDialog() const;
    void SetArgument(const std::string& text);
    std::string GetArgument() const;
    void SetForceReconnect(bool flag);
    void SetHideStatusWhenDone(bool flag);
    void SetKeepStatusOpen(bool flag);
    void SetRestoreChoice(bool flag);
    void SetRestoreBackupName(const std::string& text);
    void SetTargetSiteID(int number);
    void SetKeepConnected(bool flag) { KeepConnected.SetValue(flag); }
    void SetLastNewPayID(int n) { LastNewPayID.SetValue(n); }
    void SetLastNewSubID(int n) { LastNewSubID.SetValue(n); }
    void SetWebListID(int n) { WebListID.SetValue(n); }
    void SetInfoLogText(const std::string& text) { InfoLogText.SetValue(text); }
    void SetArchiveReportID(int n) { ArchiveReportID.SetValue(n); }
    void SetSendLocalFile(const std::string& file);
    void SetLogger(TvxLogger* logger);
    void SetSchemaCheckHandler(TSchemaCheckHandler handler);
    void SetServiceWorkers(TServiceWorker exportList, TServiceWorker updateList, TServiceWorker webData);
    bool GetSucceeded() const;
    bool GetHasConnected() const { return HasConnected.GetValue(); }
    bool GetFailed() const { return Failed.GetValue(); }
    bool IsCancelled() const;
    void CancelTask();
    // The shell component while it exists (for tests and the test command).
    TVxSimpleSSH* GetShell() const { return Shell.get(); }

    // The keep-alive, the shell's idle handler (main thread).
    void KeepAlive();

    // The one check of what goes to the service: every name and value a task
    // will send, refused (EVxSSCControlCharacterException, naming the name
    // and its control character) when one cannot be typed into the
    // service's shell. Every task calls it before it connects; a command
    // that connects before its task (Service List's information messages)
    // calls it with that task's names first.
    static void CheckRemoteNames(const std::vector<std::string>& names);
    // The names the list-servicing task sends for the open list `listFile`.
    static std::vector<std::string> ListServiceNames(const std::string& listFile);
    // The name a list sent for support (Send List) has at the service.
    static std::string SentListName(const std::string& listFile);

    // ---- the tasks (worker thread; see utSecureCommTasks.cpp) ----
    void ListCancel();
    void ListFetch();
    void PrintToMail();
    void ListRestore();
    void FileSend();
    void SendList();
    void SendAutoBackup();
    void FastListService();
    void CheckWebUpdate();
    void ClaimWebUpdate();
    void FetchWebUpdate();
    void InfoLog();

private:
    // ---- the runner (utSecureComm.cpp) ----
    bool Connect();
    void ForwardProgress(bool& cancel, const std::string& line, int64_t position, int64_t maximum);
    void CompleteTask();
    void FreeChannels();
    // Called in the handler of `e`; an error passed on to an outer handler
    // that reports it too is told once, by the first.
    void ReportError(const std::exception& e, const std::string& prefix);
    void ShowStatusDialogStep();
    void CloseListStep();
    void OpenListStep();
    void ShowDeleteFailure();

    // ---- the steps the tasks share ----
    // Runs `work` on the main thread and waits for it.
    void OnMain(const std::function<void()>& work);
    // The same for work that may raise: its exception is raised again here,
    // on the runner's thread, instead of escaping the main thread's loop.
    void OnMainRaising(const std::function<void()>& work);
    bool DialogVisible();
    void SetTask(const std::string& text);
    void AddProgress(const std::string& text);
    void AddInformation(const std::string& text);
    void SetMax(int value);
    void Problem(const std::string& text);
    void Success(const std::string& text);
    bool Active() const;
    std::string RunCommand(const std::string& command, const std::string& remoteFile,
                           const std::vector<std::string>& values = {});
    bool FileStep(bool fetch, const std::string& remoteFile, const std::string& localFile);
    // Acting for another site (site > 0), and back to the shell's own site.
    void ActForSite(int site);
    void RestoreOwnSite(int site);
    void StartStatusLog(const std::string& task);
    void EndStatusLog();
    void CommonStart(const std::string& task, const std::string& statusTask, bool showDialog);
    void SetListConfig(const std::string& listPath, const std::string& key, const std::string& value, bool flag);
    bool ListIsOpen();
    void ReopenList(const std::string& path);
    bool DebugOrTest() const;
    void LogDebug(const std::string& text);
    void LogError(const std::string& text);
    void LogInfo(const std::string& text);
    // One file sent to the service and confirmed: notified, sent, and its
    // receipt checked against the local file's MD5 sum; a wrong sum sends it
    // once more. The words and lines of the backup's and the service
    // file's send.
    struct TVerifiedSend {
        std::string localFile, remoteName;
        std::string shownName;  // in "Notifying Vextorial that ... is being sent..."
        const char* notifyCommand;
        const char* confirmCommand;
        const char* confirmTask;
        const char* confirmedWord;
        bool sumRequired;  // an answer without an MD5 sum fails and sends again
        std::string unconfirmed, noSum, wrongSum, confirmed;
    };
    bool SendVerifiedFile(const TVerifiedSend& send, int site);
    // The automatic backup (Argument) under the open list's name.
    TVerifiedSend AutoBackupSend();
    static TVerifiedSend ServiceFileSend(const std::string& serviceFile, const std::string& remoteName);
    bool FetchServiceResults(const std::string& resultsFile, const std::string& remoteName,
                             const std::string& serviceAnswer);
    bool RunFileSend(bool start);
    bool IsDialogCancelled() const;
    // The program's backup chooser, or one of the runner's own (main thread).
    TPdgChooseBackup* Chooser();
    // `untouched`: the list named for the restore, until its restore begins.
    void RunListRestore(std::string& untouched);
    void RestoreFetchedList(const std::string& name, const std::string& listPath, const std::string& tempFile,
                            bool localList);
    void UnlockFetchedList(const std::string& restorePath);
    void RestoreChosenBackupStep(const std::string& tempFile, const std::string& restoreTo,
                                 const std::string& localName);
    // Wraps one task: channel exceptions reported and passed on, the end
    // steps run either way.
    void RunTask(const std::function<void()>& body, const std::function<void()>& atEnd, const std::string& prefix);

    mutable std::mutex StateLock;
    std::exception_ptr ReportedError;  // under StateLock
    bool HideStatusWhenDone = false;
    TCloseListHandler CloseListHandler;
    bool RestoreChoice = false;
    std::string Argument;
    bool ForceReconnect = false;
    bool Succeeded = false;
    TPutMessages* Messages = nullptr;
    TOpenListHandler OpenListHandler;
    std::string RestoreBackupName;
    int TargetSiteID = 0;
    mutable std::mutex DialogLock;
    TPVxStatusDialog* StatusDialog = nullptr;
    bool KeepStatusOpen = false;
    TVxThreadString DeleteFailFile, DeleteFailTask;
    std::string SendLocalFile;
    TvxLogger* Logger = nullptr;
    TVxThreadString OpenListPath;
    TVxThreadBoolean KeepConnected;
    TVxThreadBoolean Failed;
    std::unique_ptr<TVxSimpleSSH> Shell;
    std::unique_ptr<TVxSimpleSFTP> Transfer;
    TVxThreadString WorkerArgument;
    TVxThreadBoolean HideAfterFailure;
    TVxThreadInteger KeepAliveCount;
    TVxThreadInteger LastNewPayID, LastNewSubID, WebListID;
    TVxThreadString InfoLogText;
    std::mutex ProgressLock;
    int32_t ProgressMaximum = 0, ProgressPosition = 0;
    std::string ProgressLine;
    TVxThreadInteger ArchiveReportID;
    TVxThreadBoolean WorkerResult;
    TVxThreadBoolean HasConnected;
    TSchemaCheckHandler SchemaCheckHandler;
    TServiceWorker ExportServiceList, UpdateServiceList, ProcessWebData;
    std::string StatusLogFile;
    std::unique_ptr<TPdgChooseBackup> OwnChooser;
};

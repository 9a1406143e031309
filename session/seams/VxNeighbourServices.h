// What the main window asks of subsystems that are built apart from it: the
// close of issue, the list configuration frames, the report engine, the
// printing front end, the electronic documentation, the online services and
// the import. Each subsystem implements its interface and registers it at
// start-up; a pointer left empty means the subsystem is not part of this
// build, and the main window then reports the command as not available
// instead of pretending it ran.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QTabWidget;
class QWidget;
class TPVxStatusDialog;
class TvxLogger;

// Close of issue: the close-of-issue dialog.
class ICloseIssueService {
public:
    virtual ~ICloseIssueService() = default;
    virtual void SetSkipPrompts(bool value) = 0;
    virtual void SetForceService(bool value) = 0;
    virtual void SetSpecialFix(bool value) = 0;
    virtual bool RunCloseIssue() = 0;
    virtual bool IssueClosed() const = 0;
    // The close's servicing failed: the log files are to be sent after it.
    virtual bool ServiceFailed() const = 0;
    virtual void LoadIssueDates() = 0;
    // Undo Close Issue with no one in front of it, back to the close of
    // `resetDate` ("mm/dd/yyyy"); over closes made before the list kept
    // what a close wrote only when told to go on. True when it committed.
    virtual bool UndoCloseIssue(const std::string& resetDate, bool goOnOverOlderCloses) = 0;
};

// List configuration: the carrier and insert frames of the tabs, the
// drop-shipment key lookup and the Configure List dialog.
class IListConfigService {
public:
    virtual ~IListConfigService() = default;
    // actReset of racks, dealers, contractors, routes, inserts; the frames
    // take their places in the main window's tabs.
    virtual void ResetFrames(QTabWidget* tabs) = 0;
    virtual void DoneFrames() = 0;   // actDone of inserts, racks, dealers, contractors, routes
    virtual std::string LookupLocaleCode(const std::string& zip) = 0;
    virtual void ShowListSetup(QWidget* owner) = 0;  // modal, centred on its owner
    // The shopper bundle routes of the open list against the postal tables'
    // carrier routes, differences reported with `prompt`; true only when the
    // user chose Cancel.
    virtual bool CheckBundleRoutes(const std::string& prompt, const std::function<void(const std::string&)>& logWarning,
                                   QWidget* owner) = 0;
    // The smart sampling table brought up to date at list opening, with the
    // online service's CDS entries for the list; warnings go to `logWarning`.
    virtual void UpdateSampling(const std::vector<std::string>& cdsEntries,
                                const std::function<void(const std::string&)>& logWarning) = 0;
};

// Report execution and printing.
class IReportService {
public:
    virtual ~IReportService() = default;
    virtual void SetNoMessageBoxes(bool value) = 0;
    virtual void SetPopUpErrors(bool value) = 0;  // label, report and renewal engines
    virtual bool PrintArchivedReports(const std::string& advancedDriver, const std::string& logFile,
                                      const std::string& outputFile, const std::string& printerName,
                                      const std::string& reportName) = 0;
    // The report printing dialog in eDoc mode (1 submit, 2 cancel).
    virtual bool RunEDocReports(int eDocMode) = 0;
    // Task > Reports...: the Reports dialog; true when it ended with OK.
    // `submitPrintToMail` says whether the user asked, on closing it, to
    // submit the pending Print to Mail.
    virtual bool PrepareReports(bool& submitPrintToMail)
    {
        submitPrintToMail = false;
        return false;
    }
    virtual void SavePrinterDefaultsToList() = 0;
    // False while only the printing front end serves this: the report runs
    // above are then not part of the build.
    virtual bool RunsReports() const { return true; }
    // Runs, in catalog order, the reports of a calling routine and
    // subdivision dated `date`: -1 when the user cancelled one, else 1;
    // kReportsNotRun where the catalog runs are not part of the build.
    static constexpr int kReportsNotRun = 0;
    virtual int RunReport(const std::string& /*routine*/, const std::string& /*subdivision*/,
                          const std::string& /*reportCode*/, double /*date*/)
    {
        return kReportsNotRun;
    }
    // Which sort the close wrote its input for last: true for the
    // periodical and the newspaper's marketing-mail sort, false for the
    // shopper's. The bundle route reports of the close pick their routes by it.
    virtual void SetNewspaperSort(bool /*newspaper*/) {}
};

// USPS electronic documentation.
class IEDocService {
public:
    virtual ~IEDocService() = default;
    // False when the test could not run or PostalOne! answered with an error.
    virtual bool TestPostalOneConnection(QWidget* owner) = 0;
    virtual bool ValidateListConfiguration(int mailClass, bool showMissing) = 0;
    virtual void LogPostalOneSettings() = 0;
};

// The list schema check of the online services.
struct TSchemaCheck {
    int listSchema = 0;
    int programSchema = 0;
    bool declined = false;
    bool equal = false;  // the schemas match now (also after an update)
    std::string error;
    bool usable = false;    // the list may be used
    bool updated = false;   // an update ran successfully
    bool noBackup = false;  // no backup existed to fall back on
};

// The readiness test bed's tasks on the secure channel.
enum class TReadinessTask { SendFile, ServiceList, SendList };

// How the servicing of the list before a close went.
struct TListServicing {
    bool succeeded = false;         // the servicing task ran and succeeded
    bool cancelled = false;         // the worker reports a cancellation
    bool undisplayedError = false;  // the task raised an error it did not show
    std::string errorMessage;
};

// Online services: the secure-communication tasks the main window starts.
class IOnlineService {
public:
    virtual ~IOnlineService() = default;
    virtual TSchemaCheck CheckListSchemaUpdate(bool mayAsk, bool updateWithoutAsking) = 0;
    virtual bool ServiceList() = 0;  // the Service List command; its completion ends a verb run
    virtual void CheckWebUpdates() = 0;  // the heartbeat's web update check
    // The heartbeat's offer of fresh web counts: false when none were waiting.
    virtual bool OfferWebUpdates() { return false; }
    // One line into the maker's service log, waited for; false when the user
    // cancelled it or there is no service.
    virtual bool SendInfoLog(const std::string& /*text*/) { return false; }
    // The worker's thread ends; the next command makes a new worker.
    virtual void TerminateSecureComm() {}
    virtual bool ListRestoreTask(const std::string& argument, const std::string& restoreTarget,
                                 const std::string& statusTask, const std::string& statusLog,
                                 bool restoreChoice) = 0;
    // One of the readiness test bed's tasks, shown in the bed's `dialog` and
    // waited for with the bed's wait; true when it neither failed nor was
    // cancelled. An exception marks the dialog cancelled and is not passed on.
    virtual bool RunReadinessTask(TReadinessTask /*task*/, const std::string& /*argument*/, TPVxStatusDialog& /*dialog*/)
    {
        return false;
    }
    // The lock check's answers for a list sent to the maker's support, each
    // waited for: the service's copy fetched back into the list file (true
    // when the task neither failed nor was cancelled), or the support
    // request cancelled. `verbRunning`: a command-line verb opened the list,
    // and a failed cancel shows no box.
    virtual bool FetchLockedList(const std::string& /*listName*/) { return false; }
    virtual bool CancelLockedList(bool /*verbRunning*/) { return false; }
    // The queued "CDS" message lines of a list, each a ZIP code first.
    virtual std::vector<std::string> GetCommandLines(int /*listId*/) { return {}; }
    // The close's servicing: the automatic pruning before it (false when
    // it did not succeed), and the list-service task on the close's backup,
    // shown in `dialog` while it runs.
    virtual bool PruneBeforeServicing() { return true; }
    virtual TListServicing ServiceListBeforeClose(const std::string& /*backupFile*/, TPVxStatusDialog& /*dialog*/)
    {
        return {};
    }
    // Why the close's servicing could not send the open list's names, told
    // before anything connects; empty when every one can be sent.
    virtual std::string ServicingNamesRefusal() const { return {}; }
    // The site's number and the key the channel logs in with are set, so a
    // servicing can reach the service; a fresh installation has neither.
    virtual bool IsSetUp() const { return false; }
};

// Import from the older product: the conversions of the list opening.
class IImportService {
public:
    virtual ~IImportService() = default;
    virtual void UpdateReportSettings(bool multiUser) = 0;
    virtual void ConvertAuditTables() = 0;
    virtual void ConvertMemos() = 0;
    virtual void ConvertIncome() = 0;
};

// Subscribers: the finder on the Subscribers tab and the subscriber screen.
class ISubscriberService {
public:
    virtual ~ISubscriberService() = default;
    // The finder gets its data module; its frame is placed on `tab` the
    // first time. It searches the list once, when the opening has ended.
    virtual void ResetFinder(QWidget* tab) = 0;
    // The end of a list opening: the finder's one search and the layouts
    // (the default one stored once).
    virtual void ListOpened(const std::string& listName) = 0;
    // Before the list closes: the custom layout stored, the finder unbound.
    virtual void ListClosing() = 0;
    virtual void FocusFinder() = 0;
    virtual void ResetLayout() = 0;  // the View Reset command
    virtual void SetBanded(bool on) = 0;
    // Task > Process Web Updates: the online service's staging rows posted.
    virtual void PostWebPayments() = 0;
    // Task > Recalculate Expiration Dates: the rate choice, then the run;
    // false when the choice was cancelled.
    virtual bool RecalculateRenewalDates() = 0;
};

// Subscribers: the income bookkeeping of the list.
class IIncomeService {
public:
    virtual ~IIncomeService() = default;
    // The one-time income conversions at the end of a list opening.
    virtual void ConvertIncome(TvxLogger* logger) = 0;
    // Whether a monthly earned income run is due (Calculate Income enabled).
    virtual bool IsEarnedIncomeDue() = 0;
    // Task > Calculate Income and Tools > Estimate Income.
    virtual void CalculateIncome(QWidget* owner, const std::string& userName) = 0;
    virtual void EstimateIncome(QWidget* owner) = 0;
};

struct TNeighbourServices {
    ICloseIssueService* closeIssue = nullptr;
    IListConfigService* listConfig = nullptr;
    IReportService* reports = nullptr;
    IEDocService* eDoc = nullptr;
    IOnlineService* online = nullptr;
    IImportService* import = nullptr;
    ISubscriberService* subscribers = nullptr;
    IIncomeService* income = nullptr;
};

// The process-wide registry the subsystems fill at start-up.
TNeighbourServices& NeighbourServices();

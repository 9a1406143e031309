// TPrintReportsPostalOne: the electronic documentation side of the Reports
// dialog (TPdgPrintReports). It fills the dialog's Mailings page (one row
// per closed-issue mailing of the last 90 days, its archived reports under
// it), checks a mailing before it goes out (the PostalOne! account, the
// printed postage statement), submits the chosen mailing to USPS
// PostalOne! through the eDoc dialog TpdgMXEP ("Send to USPS..."), withdraws
// it again ("Cancel Sending...") and archives the Job ID or contingency
// report of a submission. Install() hands it to the dialog through
// TPrintReportsEDoc; the edoc-submit and edoc-cancel verbs reach it the same
// way, on the newest mailing.
//
// A send or a cancel holds its mailing from before it reads the mailing's
// row until it has stored its outcome (TMailingSendHold): another send or
// cancel of the mailing, in any program, is refused in words meanwhile, so
// the groups a send finds recorded are a dead send's leftovers, never a live
// send's, and what it stores is what it read.
//
// A submission sends one PostalOne! mailing group per entry point, each
// under a customer group id of its own (NewCustomerGroupID: its first list's
// Job ID and random digits), so a cancel "by customer group" closes that
// send's group and nothing of another mailing or send. Only a submission
// whose every group was accepted is stored: its "MAILXML" result lines (one
// per group) are appended to the mailing's statistics and its PRINTED_DATE
// is set. When a group fails, the groups already sent are
// cancelled and the contingency report is archived instead.
#pragma once

#include "edoc/session/TpdgMXEP.h"
#include "session/list/MailingGroupLines.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

class TMailingSendHold;
enum class TMailingHolder;
class TPdgPrintReports;
class TPdmList;
class TVxFBQuery;
class TVxFBTransaction;
struct TvxPrintChoices;

// The mailing chosen on the Mailings page.
struct TMailingDataRecord {
    std::int32_t ArchiveID = 0;  // 0 when no row is chosen
    std::string Description;
    std::string CloseDate;       // "mm/dd/yyyy"
    std::string SubmittedOn;     // empty when not submitted
    std::uint8_t MailClass = 0;  // 1 Periodicals ("ZX"), 2 Marketing Mail ("ZY")
};

// Why a mailing cannot be prepared at all; empty when it can.
std::string MailingRefusal(const TEDocLines& statistics, const TEDocLines& labels);

// The "MAILXML" result line of one mailing group, with the statements the
// run recorded so far.
std::string MailXMLLine(const std::string& customerGroupID, const std::string& mailingGroupID,
                        const TpdgMXEP& d);

// How long PostalOne! kept the first request waiting: "over 1 minute and
// 5 seconds", "over 59 seconds", "an unknown amount of time".
std::string TimeoutText(TDateTime start, TDateTime end);

// The contact phone's parts: ten digits give area code, prefix and last
// four; seven digits prefix and last four; any other count none.
struct TPhoneParts {
    std::string AreaCode, Prefix, Last4;
};
TPhoneParts SplitContactPhone(const std::string& phone);

class TPrintReportsPostalOne {
public:
    TPrintReportsPostalOne(TPdgPrintReports& dialog, TPdmList& list, TpdgMXEP& session);

    // Hands the Mailings page and the two eDoc actions to the dialog.
    void Install();

    // ---- the Mailings page and the checks before a send ----
    void PopulateMailingGrid();
    TMailingDataRecord GetSelectedMailing() const;
    bool CheckPostalOneAccount(const TMailingDataRecord& mailing);
    bool CheckStatementPrinted();
    bool ConfirmCloseIssueDate(TvxPrintChoices& choices);

    // ---- Send to USPS... ----
    // True when the mailing was sent.
    bool actSendPostalOneExecute();
    bool SubmitMailing(std::int32_t archiveID);
    void LoadPostalOneSettings(const std::string& customerGroupID);
    static std::string FindJobID(const TEDocLines& statistics, int listNumber);

    // ---- Cancel Sending... ----
    // True when the mailing was withdrawn (or a manual cancel was accepted).
    bool actCancelPostalOneExecute();
    // Withdraws the mailing and, when it was withdrawn, deletes its Job ID
    // report, both under the mailing's hold.
    bool CancelMailing(std::int32_t archiveID);
    void DeleteJobIDReport(std::int32_t archiveID);

    // ---- the archived reports of a submission ----
    void WriteJobIDReport(std::int32_t archiveID);
    void WriteContingencyReport(std::int32_t archiveID);

    // ---- what the program supplies ----
    // The list validation of the account dialog (mail class 1 or 2, show problems).
    std::function<bool(int mailClass, bool showProblems)> ValidateListConfiguration;
    // The account dialog, modal; false on Cancel.
    std::function<bool()> ShowAccountDialog;
    // The automation run's own log (the list's ".log"): failures go there too.
    std::function<void(const std::string&)> AutomationLog;
    // The manual cancel of one Periodicals group ("Special PostalOne! Cancel"):
    // false on Cancel, else the Job ID and the Mailing Group ID.
    std::function<bool(std::string& jobID, std::string& mailingGroupID)> AskManualCancel;
    // The folder of the session logs (the program's temporary folder).
    std::string LogFolder;

    // The summaries of the last submission (one per list).
    TEDocLines ListSummaries;

private:
    // The list transaction of one step: what the step did not commit itself
    // is rolled back on every way out, so a step that throws or stops
    // halfway leaves nothing of its own behind. The step commits where its
    // writes are whole, and a commit that fails raises.
    struct TRollbackOnExit {
        TVxFBTransaction& tr;
        ~TRollbackOnExit();
    };
    // The hold of a send or cancel of the mailing; none (and the refusal
    // reported) while another program holds it.
    std::unique_ptr<TMailingSendHold> HoldMailing(std::int32_t archiveID, TMailingHolder holder);
    // A failure or outcome: logged at `level`, shown as a box of `type` unless
    // the run mode shows none; under an automation run only logged.
    void Report(int level, const std::string& text, bool error);
    bool Quiet() const;
    bool Automation() const;
    void Log(int level, const std::string& text);
    // The mailing's row into `row` (SELECT * by id); false when none.
    bool ReadMailingRow(TVxFBQuery& row, std::int32_t archiveID);
    void StartSessionLog(const std::string& javaLog, const std::string& commandLog);
    void SetClassFromStatistics(const TEDocLines& lines);
    void InsertReportRow(const std::string& reportID, TDateTime closeDate, const TEDocLines& lines);
    std::string FailureText() const;
    // Cancels the groups of these "MAILXML" lines; gives the lines of the
    // groups PostalOne! did not close.
    TEDocLines CancelSentGroups(const TEDocLines& recorded);
    // Closes one recorded group: by its mailing group id, or by its customer
    // group id when the open's answer never came; the dialog's flags tell
    // how it went.
    void CloseRecordedGroup(const TMailXMLIds& ids);
    // The groups an interrupted send recorded in `stored` (read under the
    // hold, so no live send's) are cancelled and their lines taken out
    // (those PostalOne! keeps open stay recorded); false when any stays open.
    bool WithdrawInterruptedGroups(std::int32_t archiveID, TEDocLines& stored);
    // The mailing row's lines as stored, and storing them (committed).
    TEDocLines StoredReportData(std::int32_t archiveID);
    void StoreReportData(std::int32_t archiveID, const TEDocLines& lines);
    bool SendGroups(TEDocLines& lines, const TEDocLines& labels, bool secondList, std::set<std::string>& taken,
                    TEDocLines& results);
    // `taken`: the customer group ids the close's mailings recorded.
    bool SendPreparedMailing(std::int32_t archiveID, TEDocLines& lines, TEDocLines& labels, bool secondList,
                             std::set<std::string> taken);
    // Step 14: the eDoc dialog's session saved, shut down and hidden.
    void EndSubmissionSession();
    bool ManualCancel();
    void AfterAction();

    TPdgPrintReports& dialog_;
    TPdmList& list_;
    TpdgMXEP& d_;
    bool firstPopulation_ = true;
};

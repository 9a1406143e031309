// The close run: its steps in their fixed order in the list's one
// transaction, the close-issue history, the task plug-ins and the income
// month test (see TCloseIssueDriver.h). Steps of later parts are slots of
// TCloseRunSteps; an empty slot fails the run, which then rolls back.
//
// The run holds the list transaction from its first step to its end
// (TVxFBTransactionHold): the reports and archives its steps run commit
// nothing on their own, so the run's work is committed once, by
// SaveIssueDates, or not at all. Killed or failed before that commit the
// close leaves the list as it was. The close's backup, made beside the
// steps (TCloseBackup), is waited for before that commit and before a task
// plug-in is handed the work: a run whose backup failed is rolled back.
// Only a task plug-in, outside code that works on the list itself, is
// handed the work so far committed.
#include "closeissue/run/TCloseIssueDriver.h"
#include "closeissue/run/CloseAddressSteps.h"
#include "closeissue/run/CloseTidy.h"
#include "closeissue/run/TCloseBackup.h"
#include "closeissue/run/TCloseRunSteps.h"
#include "closeissue/sortinput/TRunKeyWriter.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"

#include <libxml/tree.h>

#include <charconv>
#include <memory>
#include <sstream>

using namespace closeissue;

// The one table of step slots. It is built on the first call, so code that fills slots while the
// program starts can call this without depending on the order static objects are set up. It is
// handed out by reference: a slot filled by one caller is seen by the runs that follow.
TCloseRunSteps& CloseRunSteps()
{
    static TCloseRunSteps steps;
    return steps;
}

namespace {

constexpr const char* kTaskPluginKeys[] = {
    "List.TaskPlugin.RunBefore.ListServicing",      "List.TaskPlugin.RunAfter.ListServicing",
    "List.TaskPlugin.RunBefore.CloseIssueRenewals", "List.TaskPlugin.RunAfter.CloseIssueExpiration",
    "List.TaskPlugin.RunBefore.PostalSort",         "List.TaskPlugin.RunAfter.PostalSort",
};

// The typed text as a number; 0 unless it is one.
double NumberOf(const std::string& typed)
{
    // from_chars ignores the locale and stops at the first character that doesn't fit, so the end
    // pointer is compared with the end of the text. "0.25" gives 0.25, while "0.25 lb" stops at
    // the blank and gives 0, as an empty text does.
    const std::string text = Trim(typed);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return text.empty() || error != std::errc() || end != text.data() + text.size() ? 0 : value;
}

// A carriage return before the line feed is dropped, so lines joined again with "\r\n" don't gain
// a second one. "a\r\n\r\nb\r\n" gives "a", an empty line and "b": blank lines are kept, and the
// final line end adds no extra line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Each sampling route's last sampling date (0: never), by its key.
using TLastSampled = std::vector<std::pair<int, TDateTime>>;

// The close's history document, indented, beginning with the XML
// declaration. Besides the dates it keeps the routes' last sampling dates
// as the close finds them, which its sampling and its sorts change: the
// undo gives them back.
std::string HistoryDocument(const TCloseIssueCache& cache, bool newspaper, bool periodical, bool shopper,
                            const TLastSampled& lastSampled)
{
    // The document owns its nodes once they are linked in, so the node pointers below are plain
    // ones and are not freed singly. xmlFreeDoc releases the whole tree on each way out.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "CloseIssue");
    xmlDocSetRootElement(doc.get(), root);
    // xmlNewTextChild escapes "&" and "<" in the text; xmlNewChild expects content that is already
    // escaped. That is why xmlNewChild is used here just for containers without content.
    auto child = [](xmlNodePtr parent, const char* name, const std::string& text) {
        return xmlNewTextChild(parent, nullptr, BAD_CAST name, BAD_CAST text.c_str());
    };
    if (newspaper) child(root, "Newspaper", periodical ? "Periodical Mail" : "Standard Mail");
    if (shopper) child(root, "Shopper", "Standard Mail");
    child(root, "LastCloseIssueDate", UsDate(cache.lastCloseDate));
    child(root, "LastNewspaperCloseIssueDate", UsDate(cache.lastNewspaperCloseDate));
    child(root, "LastShopperCloseIssueDate", UsDate(cache.lastShopperCloseDate));
    if (cache.earnedIncomeEnabled) {
        xmlNodePtr income = xmlNewChild(root, nullptr, BAD_CAST "EarnedIncome", nullptr);
        child(income, "LastCalculatedDate", cache.lastCalculatedDate);
        child(income, "LastIncomeDate", cache.lastIncomeDate);
    }
    xmlNodePtr mailXml = xmlNewChild(root, nullptr, BAD_CAST "MailXML", nullptr);
    child(xmlNewChild(mailXml, nullptr, BAD_CAST "Periodical", nullptr), "LastCloseIssueDate", cache.mailXmlPeriodicalLastClose);
    child(xmlNewChild(mailXml, nullptr, BAD_CAST "Standard", nullptr), "LastCloseIssueDate", cache.mailXmlStandardLastClose);
    xmlNodePtr renewals = xmlNewChild(root, nullptr, BAD_CAST "Renewals", nullptr);
    child(renewals, "LastProcessNewSubsDate", UsDate(cache.lastProcessNewSubsDate.loaded));
    child(renewals, "LastProcessRenewalsDate", UsDate(cache.lastProcessRenewalsDate.loaded));
    xmlNodePtr sampled = xmlNewChild(root, nullptr, BAD_CAST "LastSampled", nullptr);
    for (const auto& [id, date] : lastSampled) {
        xmlNodePtr route = xmlNewChild(sampled, nullptr, BAD_CAST "Route", nullptr);
        xmlNewProp(route, BAD_CAST "ID", BAD_CAST std::to_string(id).c_str());
        // A route with date 0 gets an empty Date attribute rather than the text of day zero, so
        // whoever reads the history can tell "never sampled" from a real date. libxml copies the
        // value, so the temporary string may go at the end of the statement.
        xmlNewProp(route, BAD_CAST "Date", BAD_CAST(date > 0 ? UsDate(date) : std::string()).c_str());
    }
    // libxml allocates the buffer and reports its size in bytes. The text is copied out by that
    // size, and the buffer must go back through xmlFree, not delete or free.
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &memory, &size, "UTF-8", 1);
    std::string text(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size));
    xmlFree(memory);
    return text;
}

}  // namespace

void TCloseIssueDriver::ProgressStep(const std::string& text)
{
    // The log tells a headless run's steps too, each with its time.
    run_.LogInfo("Close Issue step: " + text);
    if (!progress_) return;
    progress_->AddProgress(text);
    progress_->AddInformation("");
}

void TCloseIssueDriver::ShowRunProgress(const std::string& task, int maximum)
{
    progress_ = MakeProgress ? MakeProgress() : NewStatusProgress();
    progress_->SetSecondLabelVisible(true);
    // The callback keeps a plain pointer to this driver, so the window must not outlive it. The
    // driver owns the window and drops it in EndRunProgress.
    progress_->SetOnCancel([this] { CancelByUser(); });
    progress_->Show();
    progress_->SetTask(task);
    progress_->SetMax(maximum);
    progress_->SetProgress(0);
    run_.SetRunProgress(progress_.get());
}

void TCloseIssueDriver::EndRunProgress()
{
    // The run holds only a plain pointer to the window, so it is cleared first. In the other order
    // the run would for a moment point at a destroyed window.
    run_.SetRunProgress(nullptr);
    progress_.reset();
}

void TCloseIssueDriver::CommitRetaining(const std::string& before)
{
    // Without a held, open and active list transaction this does nothing. The plug-in's name is
    // noted after the commit has succeeded, so a commit that throws leaves committedBefore_ as it
    // was and the closing message doesn't claim work was kept.
    if (run_.HoldsListTransaction() && run_.List->IsListOpen() && run_.List->ibtList.InTransaction()) {
        run_.CommitRetaining();
        committedBefore_ = before;
    }
}

// Ends the list transaction one way or the other. Outside a run, a rollback with no list or no
// active transaction does nothing, whereas a commit takes an open list for granted.
void TCloseIssueDriver::EndRunHold(bool commit)
{
    if (!run_.HoldsListTransaction()) {
        // Not a run (the undo): the list transaction is ended as it is.
        TPdmList* List = run_.List;
        if (commit) List->ibtList.Commit();
        else if (List && List->ibtList.InTransaction()) List->ibtList.Rollback();
        return;
    }
    run_.EndHold(commit);
}

// There are three outcomes. An empty setting does nothing, a known plug-in is run on committed
// work, and a name that can't be found cancels the close, since the list is configured to need
// that plug-in.
void TCloseIssueDriver::RunListTaskPlugin(const std::string& key)
{
    const std::string name = Trim(GetConfigString(key));
    if (name.empty()) return;
    // HasTaskPlugin is a hook that may be unset. Then no name can be found, and a configured
    // plug-in cancels the run instead of being passed over silently.
    if (HasTaskPlugin && HasTaskPlugin(name)) {
        if (progress_) {
            progress_->AddProgress("Running Task Plugin");
            progress_->AddInformation(name);
        }
        // The plug-in works on the list itself: it must see the close's work
        // so far, which is committed only once the backup is whole.
        AwaitBackup();
        // A failed backup shows only as run state 2. Returning here, before the commit, keeps the
        // work so far open to rollback.
        if (run_.RunState() == 2) return;
        CommitRetaining(name);
        RunTaskPlugin(name);
        return;
    }
    const std::string text = "Unable to find a Task Plugin named " + name + " for " + key + "." + " Close Issue will be canceled.";
    run_.LogError(text);
    // A run with SkipPrompts set has nobody to answer a dialog and would wait on it. The log entry
    // and the failure reason carry the same text in both cases.
    if (!run_.SkipPrompts) vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK, run_.Owner);
    run_.SetFailureReason(text);
    Cancel();
}

// Waits for the backup once. The first caller, a plug-in step or the final commit, does the
// waiting and drops backup_, so later calls return at once. Failure is not thrown but recorded as
// run state 2, so a caller must test the state before it commits anything.
void TCloseIssueDriver::AwaitBackup()
{
    if (!backup_) return;
    ProgressStep("Finishing the Backup");
    const int status = backup_->Await();
    backup_.reset();
    if (status == bsBackupOK) return;
    const std::string text = "Backup of list " + listPath_ + " prior to Close Issue. Reason was: " +
                             TPdmBackup::StatusText(status) + ". Close Issue will be canceled.";
    run_.LogError(text);
    run_.SetFailureReason(text);
    run_.SetRunState(2);
}

// Walks the dates in ascending order and keeps what the final row says: if that row is null, or
// there are no rows, the answer is false. Otherwise its date is compared by month with the working
// date.
bool TCloseIssueDriver::IsNewIncomeMonth()
{
    TVxFBQuery q(run_.List->dbcList, run_.List->ibtList);
    q.SetSQL("Select TRANSACTION_DATE From TBL_INCOME_TRANSACTION Order by TRANSACTION_DATE");
    q.ExecQuery();
    TDateTime last = 0;
    bool any = false;
    for (; !q.Eof(); q.Next()) {
        any = !q.Fields(0).IsNull();
        if (any) last = q.Fields(0).AsDateTime();
    }
    q.Close();
    return any && IsLaterMonth(last, WorkingToday());
}

// Keeps one history row per close date. If the date already has a row, the new text is appended to
// the old, so a second close on the same day doesn't lose what the first one recorded.
void TCloseIssueDriver::WriteCloseHistory(bool newspaper, bool periodical, bool shopper, TDateTime date)
{
    TVxFBQuery q(run_.List->dbcList, run_.List->ibtList);
    q.SetSQL("select CLOSE_ISSUE_HISTORY_ID, HISTORY from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE = :close_date");
    q.ParamByName("close_date").SetAsDate(DateOf(date));
    q.ExecQuery();
    std::vector<std::string> lines;
    int id = 0;
    if (!q.Eof()) {
        id = q.Fields(0).AsInteger();
        if (!q.Fields(1).IsNull()) lines = SplitLines(q.Fields(1).AsString());
    }
    q.Close();
    // An id of 0 stands for "no row found". The insert returns the new key, which is read before
    // the query is closed, and the update at the end then serves new and old rows alike.
    if (id == 0) {
        q.SetSQL("insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE) values (:close_date) returning CLOSE_ISSUE_HISTORY_ID");
        q.ParamByName("close_date").SetAsDate(DateOf(date));
        q.ExecQuery();
        id = q.Fields(0).AsInteger();
        q.Close();
    }
    TLastSampled lastSampled;
    q.SetSQL("select SMART_SAMPLING_ID, LAST_SAMPLED from TBL_SMART_SAMPLING order by SMART_SAMPLING_ID");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        lastSampled.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? 0 : DateOf(q.Fields(1).AsDateTime()));
    q.Close();
    for (std::string& line : SplitLines(HistoryDocument(run_.Cache(), newspaper, periodical, shopper, lastSampled)))
        lines.push_back(line);
    // The sampling XML follows the close's document as further lines. HISTORY can therefore hold
    // several documents one after another, more still after a repeated close, and can't be parsed
    // as a single XML document.
    if (newspaper && CloseRunSteps().BuildSamplingXml)
        for (std::string& line : SplitLines(CloseRunSteps().BuildSamplingXml(run_))) lines.push_back(line);
    std::string history;
    for (const std::string& line : lines) history += line + "\r\n";
    q.SetSQL("update TBL_CLOSE_ISSUE_HISTORY set HISTORY = :history where CLOSE_ISSUE_HISTORY_ID = :id");
    q.ParamByName("history").SetAsBlob(history);
    q.ParamByName("id").SetAsInteger(id);
    q.ExecQuery();
    q.Close();
}

void TCloseIssueDriver::WriteAuditRows()
{
    TVxFBQuery q(run_.List->dbcList, run_.List->ibtList);
    q.SetSQL("insert into TBL_AUDIT_STATS (CLOSE_ISSUE_DATE, ZONE_ID, CATEGORY_ID, DOW, AUDIT_COUNT, PRESS_RUN) "
             "values (:close_date, :zone_id, :category_id, :dow, :audit_count, :press_run)");
    // ISO weekdays run from 1 for Monday to 7 for Sunday. Sunday gives 7 % 7 + 1 = 1, Monday 1 % 7
    // + 1 = 2 and Saturday 6 % 7 + 1 = 7.
    const int dow = IsoWeekday(run_.Cache().issueBaseDate) % 7 + 1;  // 1 Sunday ... 7 Saturday
    for (const std::string& line : run_.AuditLines()) {
        if (run_.RunState() == 2) break;
        q.ParamByName("close_date").SetAsDate(DateOf(run_.Cache().issueBaseDate));
        q.ParamByName("zone_id").SetAsInteger(std::atoi(Columns(line, 1, 3).c_str()));
        q.ParamByName("category_id").SetAsInteger(std::atoi(Columns(line, 5, 9).c_str()));
        q.ParamByName("dow").SetAsInteger(dow);
        q.ParamByName("audit_count").SetAsInteger(std::atoi(Columns(line, 13, 19).c_str()));
        // The flag sits in column 11 counted from 1, which is index 10, between the category and
        // the count. The length is tested first because a shorter line has no such character; it
        // counts as not a press run.
        q.ParamByName("press_run").SetAsFlag(line.size() >= 11 && line[10] == 'T');
        q.ExecQuery();
    }
    // Cleared after a cancelled run too, so that its lines can't be inserted by a later one.
    run_.AuditLines().clear();
}

void TCloseIssueDriver::WriteForm3526Rows()
{
    TVxFBQuery q(run_.List->dbcList, run_.List->ibtList);
    q.SetSQL("insert into TBL_FORM_3526_STATS (CLOSE_ISSUE_DATE, PAY_STATUS, DELIVERY_TYPE_ID, AUDIT_COUNT) "
             "values (:close_date, :pay_status, :delivery_type_id, :audit_count)");
    // The lines have fixed columns: delivery type in 1 to 4, pay status in 6, count in 8 to 14.
    // "0012 P 0000150" is stored as type 12, status "P" and count 150. Whoever builds the lines
    // must keep to these positions.
    for (const std::string& line : run_.Form3526Lines()) {
        if (run_.RunState() == 2) break;
        q.ParamByName("close_date").SetAsDate(DateOf(run_.Cache().issueBaseDate));
        q.ParamByName("pay_status").SetAsString(Columns(line, 6, 6));
        q.ParamByName("delivery_type_id").SetAsInteger(std::atoi(Columns(line, 1, 4).c_str()));
        q.ParamByName("audit_count").SetAsInteger(std::atoi(Columns(line, 8, 14).c_str()));
        q.ExecQuery();
    }
    run_.Form3526Lines().clear();
}

// Moves the earned income period on by a month, runs the calculation and then its reports. The
// outcome goes back through stepCount, where a negative value makes the run roll back.
void TCloseIssueDriver::EarnedIncomeStep(int& stepCount)
{
    TCloseRunSteps& steps = CloseRunSteps();
    if (!run_.StepFilled("Earned Income", bool(steps.CloseIssueIncome))) {
        stepCount = -1;
        return;
    }
    TVxFBQuery q(run_.List->dbcList, run_.List->ibtList);
    q.SetSQL("Select TRANSACTION_DATE From TBL_INCOME_TRANSACTION Order by TRANSACTION_DATE DESC");
    q.ExecQuery();
    // The rows come latest first, so one row is enough. With no row, or a null date, the period
    // starts from 1 January 1900.
    const TDateTime last = q.Eof() || q.Fields(0).IsNull() ? EncodeDate(1900, 1, 1) : DateOf(q.Fields(0).AsDateTime());
    q.Close();
    const TDateTime through = AddMonthsClamped(1, last);
    TRunKeyWriter& keys = run_.RunKeys();
    const std::string prefix = "List.Accounting.EarnedIncome.";
    // The old end becomes the new begin, so it must be read before the next line overwrites it.
    // The same holds for the calculated dates below. With a last income date of 15 March, through
    // is 15 April and the calculated end is 14 April; a stored end of 14 March makes the new begin
    // 15 March.
    keys.WriteString(prefix + "ActualBeginDate", GetConfigString(prefix + "ActualEndDate"));
    keys.WriteString(prefix + "ActualEndDate", FormatDateTimeUS("mm/dd/yyyy\" at \"hh:nn:ss AM/PM", WorkingNow()));
    const std::string calculatedEnd = Trim(GetConfigString(prefix + "CalcualteEIEndDate"));
    // Without an earlier calculated end there is nothing to continue from, and the begin key is
    // left untouched.
    if (!calculatedEnd.empty())
        keys.WriteString(prefix + "CalcualteEIBeginDate", UsDate(StrToDateLenient(calculatedEnd) + 1));
    keys.WriteString(prefix + "CalcualteEIEndDate", UsDate(through - 1));
    // The calculation is handed nothing but the run, so both dates must be set on it before the
    // call.
    run_.IncomeFromText = UsDate(last);
    run_.IncomeThroughText = UsDate(through);
    const int count = steps.CloseIssueIncome(run_);
    // A count of 1 or more goes on to the reports and leaves stepCount alone. A count below -1
    // sets stepCount to 0, which lets the close go on and commit. 0 and -1 stop the run, which is
    // then rolled back.
    if (count >= 1) {
        if (run_.StepFilled("Earned Income Reports", bool(steps.DoEarnedIncomeReports))) steps.DoEarnedIncomeReports(run_);
    } else if (count < -1) {
        stepCount = 0;
    } else {
        run_.SetRunState(2);
        stepCount = -1;
    }
}

// Text that isn't wholly a number gives a weight of 0 here without any message, so the texts must
// have been checked before the run.
void TCloseIssueDriver::ReadWeights()
{
    run_.PeriodicalCopyWeight = NumberOf(PeriodicalWeightText);
    run_.MarketingCopyWeight = NumberOf(MarketingWeightText);
}

// Runs the steps in order and returns true only if the run ends in state 1. A run can fail in
// three ways: state 2 (cancelled), a negative stepCount, or an exception. The first two reach
// CancelRun near the end; an exception is rolled back in the handler and passed on to the caller.
bool TCloseIssueDriver::CloseIssueRun()
{
    TCloseRunSteps& steps = CloseRunSteps();
    run_.LogInfo("Closing issue for " + run_.List->GetListFileName() + ". Newspaper date is \"" + NewspaperCloseDate +
            "\". Shopper date is \"" + ShopperCloseDate + "\".");
    issueClosed_ = false;
    committedBefore_.clear();
    run_.AuditLines().clear();
    run_.Form3526Lines().clear();
    run_.HeldValues = THeldSubscriberValues {};
    run_.HoldsSubscriberValues = true;
    run_.SnapshotKeysAfter = run_.PaymentKeysAfter = -1;
    // The weights as the checks left them.
    ReadWeights();

    const bool newspaper = !NewspaperCloseDate.empty();
    const bool shopper = !ShopperCloseDate.empty();
    closedNewspaper_ = newspaper;
    closedShopper_ = shopper;
    // The progress bar's length: a base for one or for both papers, plus one for each configured
    // plug-in and one for a pending backup. A newspaper alone with two plug-ins and a backup gives
    // 16 + 2 + 1 = 19. A new progress step should be counted here.
    int maximum = newspaper && shopper ? 28 : 16;
    for (const char* key : kTaskPluginKeys)
        if (!Trim(GetConfigString(key)).empty()) ++maximum;
    if (backup_) ++maximum;
    ShowRunProgress("Closing Issue", maximum);
    // Reads the state afresh on each call, because a step, a plug-in or the progress window's
    // cancel button can change it at any point between steps.
    auto cancelled = [this] { return run_.RunState() == 2; };

    try {
        run_.HoldListTransaction();
        // The base date moves as soon as this close is later than one of the previous dates; it
        // need not be later than all. With previous dates of 5 and 12 March, a close on 10 March
        // moves it, and one on 3 March doesn't.
        for (TDateTime previous : previousIssueDates_)
            if (run_.CloseDate() > previous) run_.Cache().issueBaseDate = CurrentIssueDate = run_.CloseDate();
        // Asked before any step runs, and kept for the earned income test near the end, so income
        // rows added during the run can't change the answer.
        const bool newMonth = run_.IncomeNewMonth = IsNewIncomeMonth();

        // A newspaper list with earned income and no income rows yet is set up first.
        if (newspaper && run_.Cache().earnedIncomeEnabled) {
            TVxFBQuery q(run_.List->dbcList, run_.List->ibtList);
            q.SetSQL("Select TRANSACTION_DATE From TBL_INCOME_TRANSACTION");
            q.ExecQuery();
            // Besides an empty table, a first row dated before 1947 counts as not set up. A row
            // with a null date doesn't.
            const bool setUp = q.Eof() || (!q.Fields(0).IsNull() && q.Fields(0).AsDateTime() < EncodeDate(1947, 1, 1));
            q.Close();
            if (setUp && run_.StepFilled("Earned Income set-up", bool(steps.SetUpEarnedIncome))) steps.SetUpEarnedIncome(run_);
        }

        // The newspaper date decides when both papers close. The table is indexed directly by the
        // ISO weekday, so it needs entries at 1 to 7.
        run_.SetIssueWeekdayName(kWeekdayNames[static_cast<std::size_t>(
            IsoWeekday(StrToDateTimeUS(newspaper ? NewspaperCloseDate : ShopperCloseDate)))]);

        int stepCount = 1;
        // Shows the step, runs it and keeps its count. An empty slot gives -1. stepCount holds
        // just the latest result, so the sorts below go by the count of the address step before
        // them.
        auto countStep = [&](const std::string& progress, const char* countText, const TCloseRunSteps::TCountStep& step) {
            ProgressStep(progress);
            if (!run_.StepFilled(progress, bool(step))) {
                stepCount = -1;
                return;
            }
            stepCount = step(run_);
            if (countText) run_.Information(countText + std::to_string(stepCount));
        };

        if (!cancelled()) {
            ProgressStep("Close Issue");
            // The history is written before the sampling step, while the last sampling dates are
            // still the old ones. A newspaper close needs the sampling slot, since its history
            // would otherwise lack that part; a shopper close doesn't use it.
            if (!newspaper || run_.StepFilled("Smart Sampling history", bool(steps.BuildSamplingXml)))
                WriteCloseHistory(newspaper, run_.Cache().newspaperType == 1, shopper, CurrentIssueDate);
        }
        // Autopay, renewals and samples write the subscribers the snapshot keeps.
        if (!cancelled()) closeissue::WriteCloseSnapshots(run_);
        if (!cancelled() && newspaper) countStep("Doing Auto Pay Payments", "Auto Pay count: ", steps.PostAutopayPayments);
        if (!cancelled()) RunListTaskPlugin("List.TaskPlugin.RunBefore.CloseIssueRenewals");
        if (!cancelled() && newspaper)
            countStep("Doing Sub Renewals", "Sub Renewal count: ", steps.DoRenewals);
        if (!cancelled()) RunListTaskPlugin("List.TaskPlugin.RunAfter.CloseIssueExpiration");
        if (!cancelled() && run_.Cache().earnedIncomeEnabled) {
            ProgressStep("Get Income Date");
            TVxFBQuery q(run_.List->dbcList, run_.List->ibtList);
            q.SetSQL("Select TRANSACTION_DATE From TBL_INCOME_TRANSACTION Order by TRANSACTION_DATE");
            q.ExecQuery();
            LastIncomeDate = EncodeDate(1900, 1, 1);
            // Rows come in ascending order, so the last one read stands. This runs after the
            // payments and renewals, in the same transaction, and so takes in income rows written
            // before it.
            for (; !q.Eof(); q.Next()) LastIncomeDate = q.Fields(0).IsNull() ? EncodeDate(1900, 1, 1) : q.Fields(0).AsDateTime();
            q.Close();
        }
        if (!cancelled() && newspaper)
            countStep("Setting up address-based smart sampling", "Active address-based Smart Sampling record count: ",
                      steps.SetSmartSamples);
        if (!cancelled() && shopper)
            countStep("Setting up shopper status", "Active Shopper Record count: ", steps.SetShopperStatus);
        if (!cancelled()) RunListTaskPlugin("List.TaskPlugin.RunBefore.PostalSort");
        if (!cancelled()) {
            ProgressStep("Setting up information");
            if (run_.StepFilled("Setting up information", bool(steps.LoadRateDeliveryDays))) steps.LoadRateDeliveryDays(run_);
            run_.SetIssueIsNewer(run_.CloseDate() > previousIssueDates_[0], run_.CloseDate() > previousIssueDates_[1]);
        }
        if (!cancelled()) countStep("Doing Dealers", "Dealer Record count: ", steps.WriteAgentStats);
        if (!cancelled()) countStep("Doing Racks", "Racks Record count: ", steps.WriteRackStats);
        if (cancelled()) {
            if (steps.WriteSpecialRouteStats) steps.WriteSpecialRouteStats(run_);
        } else {
            countStep("Doing Home Delivery Routes", "Home Delivery Routes Record count: ", steps.WriteRouteStats);
        }
        if (!cancelled()) countStep("Doing Addresses", "Address Record count: ", steps.CloseAddresses);
        if (newspaper && !cancelled() && stepCount >= 0) {
            if (run_.StepFilled("Newspaper sort", bool(steps.RunNewspaperSort))) stepCount = steps.RunNewspaperSort(run_);
            else stepCount = -1;
        }
        if (shopper && !cancelled() && stepCount >= 0) {
            if (run_.StepFilled("Shopper sort", bool(steps.RunShopperSort))) stepCount = steps.RunShopperSort(run_);
            else stepCount = -1;
        }
        // The last-close copies and the marks and flags the sort runs held,
        // stored in one write per subscriber. A run that stops before this
        // is rolled back, and what is held goes with it.
        if (!cancelled() && stepCount >= 0 && !run_.HeldValues.Empty()) {
            run_.LogInfo("Close Issue step: Storing the held subscriber values");
            run_.HeldValues.Write(run_.List->dbcList, run_.List->ibtList);
        }
        // What is held is stored just above and nowhere later in the run. Holding must end here,
        // or values held by a later step would not reach the list.
        run_.HoldsSubscriberValues = false;
        // Both writers are called even after a cancel: they then insert nothing but still empty
        // their line lists.
        WriteAuditRows();
        WriteForm3526Rows();
        if (!cancelled() && stepCount >= 0 && run_.StepFilled("Other reports", bool(steps.DoOtherReports)))
            steps.DoOtherReports(run_);
        if (!cancelled()) RunListTaskPlugin("List.TaskPlugin.RunAfter.PostalSort");
        if (!cancelled() && stepCount >= 0 && run_.Cache().earnedIncomeEnabled && newMonth && run_.Cache().earnedIncomeAutoCalculation)
            EarnedIncomeStep(stepCount);

        if (!cancelled() && stepCount >= 0) closeissue::KeepWhatTheCloseWrote(run_);
        // This must stand between the last step and the test below, because a failed backup sets
        // state 2, and that test is what turns it into a rollback instead of a commit.
        if (!cancelled() && stepCount >= 0) AwaitBackup();
        if (cancelled() || stepCount < 0) {
            ProgressStep("Erasing the Issue");
            CancelRun();
        } else {
            ProgressStep("Committing the Issue");
            SaveIssueDates();
        }
        CloseRunDatasets();
        if (run_.RunState() == 1) TidyAfterClose(run_);
    } catch (...) {
        run_.HoldsSubscriberValues = false;
        // Nothing of a failed run is kept: its work goes at once, not when the dialog closes.
        try {
            EndRunHold(false);
        } catch (...) {
            // If the rollback itself fails, the hold is dropped and that second error is
            // swallowed, so the bare throw below passes on the first error, which tells why the
            // run failed.
            run_.DropHold();
        }
        EndRunReport();
        EndRunProgress();
        throw;
    }
    // The report comes before the window is closed, because its last lines go to the window as
    // well as to the log.
    EndRunReport();
    EndRunProgress();
    return run_.RunState() == 1;
}

void TCloseIssueDriver::EndRunReport()
{
    const std::string who = " for list " + listPath_ + " on machine " + MachineID() + " (initiated by User " + UserName() + ")";
    if (run_.RunState() == 1) {
        if (run_.Logger) run_.Logger(TVxLogLevel::Info, "Close Issue completed successfully" + who);
        ProgressStep("Normal Exit from Close Issue");
        issueClosed_ = true;
        return;
    }
    if (run_.Logger) run_.Logger(TVxLogLevel::Info, "Close Issue failed" + who);
    ProgressStep("Close Issue Failed");
    // A plain failure left nothing behind. The warning is for a run that had already committed
    // work ahead of a plug-in, so the log says that the list was changed.
    if (!committedBefore_.empty()) run_.LogWarning(ClosingMessage());
}

// Builds the text for a run that didn't succeed: who ended it, the reason if one was recorded, and
// what became of the work. The last part depends on committedBefore_, which is empty unless a
// plug-in was handed committed work; if so, the user is pointed to the backup.
std::string TCloseIssueDriver::ClosingMessage() const
{
    std::string text = runCancelled_ ? "Close Issue canceled by the user." : "Close Issue failed.";
    if (!run_.FailureReason().empty()) text += "\r\n\n" + run_.FailureReason();
    if (committedBefore_.empty())
        return text + "\r\n\nNo data or reports generated from this run.";
    // Work committed before a task plug-in is not undone by the rollback.
    return text + "\r\n\nThe work of this close up to the task plug-in " + committedBefore_ +
           " was kept. The close-issue backup " + run_.List->GetLastBackupFile() +
           " holds the list as it was before this close.";
}

// TVxIncomeService: the main window's income commands (see TVxIncomeService.h).
#include "subscribers/income/TVxIncomeService.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"
#include "subscribers/income/VxEarnedIncomeSetUp.h"
#include "subscribers/income/VxEarnedIncomeTask.h"
#include "subscribers/income/VxIncomeConversions.h"

#include <cmath>
#include <cstdlib>

namespace {

// Shows the failure of a run in an error box and the log; nothing of the
// month was committed.
void ReportFailure(const std::exception& e, QWidget* owner)
{
    // The logger is optional; without one the failure still reaches the user through the box.
    if (TvxLogger* logger = TheIncomeContext().Logger) logger->Error(e.what());
    vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, owner);
}

}  // namespace

void TVxIncomeService::ConvertIncome(TvxLogger* logger)
{
    // Stored in the shared context before the conversions start. This method does not clear it
    // afterwards, and ReportFailure and CalculateIncome look for their logger there.
    TheIncomeContext().Logger = logger;
    RunIncomeConversions(TheIncomeContext());
}

// The leading :: picks the free function; without it the method would call itself without end.
bool TVxIncomeService::IsEarnedIncomeDue() { return ::IsEarnedIncomeDue(); }

void TVxIncomeService::CalculateIncome(QWidget* owner, const std::string& userName)
{
    std::unique_ptr<IVxStatusProgress> progress = NewStatusProgress();
    progress->SetTask("Calculating Earned Income and Generating Reports...");
    progress->SetIsCancelled(false);
    progress->Show();
    const std::string last = GetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate");
    if (!last.empty()) {
        // Whole days between the two dates with the sign dropped, so a stored date ten days ahead
        // counts like one ten days back. A difference of 21 asks the question, 22 does not.
        const int days = static_cast<int>(std::abs(std::trunc(WorkingToday() - StrToDateLenient(last))));
        if (days < kRecentIncomeRunDays) {
            const int answer = vxui::MessageDlg("You have calculated Earned Income within the last " +
                                                    std::to_string(days) + " days.\r\n\n" +
                                                    "Do you still want to calculate Earned Income?",
                                                vxui::MsgDlgType::mtWarning, vxui::mbYesNo, owner);
            // Anything but Yes ends the command before a calculation starts, so the progress
            // window has to be hidden here too.
            if (answer != vxui::mrYes) {
                progress->Hide();
                return;
            }
            if (TvxLogger* logger = TheIncomeContext().Logger)
                logger->Info("User " + userName +
                             " chose to Calculate Income again, even though it was last calculated on " + last);
        }
    }
    try {
        RunEarnedIncomeTask(TheIncomeContext(), StrToDateLenient(GetConfigString("List.LastCloseIssueDate")), owner);
    } catch (const std::exception& e) {
        // Hidden before the error box appears, so that the two windows do not stand open together.
        progress->Hide();
        ReportFailure(e, owner);
        return;
    }
    progress->Hide();
}

void TVxIncomeService::EstimateIncome(QWidget* owner)
{
    // The null test must come first, as IsListOpen is called through the pointer.
    if (!dmList || !dmList->IsListOpen()) return;
    TPdmList& list = *dmList;
    const VxDateParts today = DecodeDate(WorkingNow());
    const TDateTime month = EncodeDate(today.year, today.month, 1);
    TVxFBQuery& count = list.Query("fbQuery");
    // A transaction that is already running is used as it is. The commit below ends it in either
    // case, after the count has been read and the query closed.
    if (!list.ibtList.InTransaction()) list.ibtList.StartTransaction();
    count.SetSQL("SELECT COUNT(*) FROM TBL_INCOME_TRANSACTION");
    count.ExecQuery();
    const int rows = count.Fields(0).AsInteger();
    count.Close();
    list.ibtList.Commit();
    // The query is fetched from the list by name, so its text is emptied for the next user.
    count.SetSQL("");
    const std::string monthText = DateToStrUS(month), file = list.GetListFileName();
    // The count has no date condition: a single income row of whatever month rules the estimate
    // out.
    if (rows > 0) {
        vxui::MessageDlg("Unable to calculate an Income Estimate for " + monthText + " for " + file +
                             ", because it already has income records.",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, owner);
        return;
    }
    if (vxui::MessageDlg("Are you sure you want to calculate an Income Estimate for " + monthText + " for " + file +
                             "?",
                         vxui::MsgDlgType::mtWarning, vxui::mbYesNo, owner) != vxui::mrYes)
        return;
    try {
        SetUpEarnedIncome(TheIncomeContext(), file, true, false, month);
    } catch (const std::exception& e) {
        ReportFailure(e, owner);
    }
}

// VxEarnedIncomeTask: the earned income task and its due test (see VxEarnedIncomeTask.h).
#include "subscribers/income/VxEarnedIncomeTask.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/TVxFBTransactionHold.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"
#include "subscribers/income/VxEarnedIncomeRun.h"
#include "subscribers/payments/TPdgExtendRequester.h"

#include <cmath>
#include <cstdlib>

namespace {

const std::string kKeys = "List.Accounting.EarnedIncome.";

// The newest TRANSACTION_DATE of the income book, 0 when it is empty; read
// in a transaction of its own, so asking starts no list transaction.
TDateTime NewestIncomeDate(TPdmList& list)
{
    TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(list.dbcList, tr);
    q.SetSQL("select max(TRANSACTION_DATE) from TBL_INCOME_TRANSACTION");
    q.ExecQuery();
    const TDateTime newest = q.Eof() || q.Fields(0).IsNull() ? 0 : DateOf(q.Fields(0).AsDateTime());
    q.Close();
    tr.Commit();
    return newest;
}

TPickRunDate& RunDatePicker()
{
    static TPickRunDate picker;
    return picker;
}

bool PickWithDialog(TDateTime& picked, QWidget* owner)
{
    if (RunDatePicker()) return RunDatePicker()(picked);
    TPdgPickDate dialog(owner);
    dialog.setObjectName("PdgPickDate");
    dialog.PickedDate = picked;
    dialog.Prepare();
    if (dialog.exec() != vxui::mrOk) return false;
    picked = dialog.PickedDate;
    return true;
}

// The user's run date, asked again while it is too far from today; false
// when the user cancelled.
bool AskRunDate(TDateTime& picked, QWidget* owner)
{
    for (;;) {
        picked = WorkingToday();
        if (!PickWithDialog(picked, owner)) return false;
        if (!PickedDateTooFar(picked, WorkingToday())) return true;
        const int answer = vxui::MessageDlg("Date is greater than 10 days from today.\r\n\nMust be within 10 days.",
                                            vxui::MsgDlgType::mtWarning, vxui::mbCancel | vxui::mbRetry, owner);
        if (answer != vxui::mrRetry) return false;
    }
}

// A List. key written in the list transaction, as the configuration store
// keeps it (one TBL_CONFIG row, Booleans "True"/"False"): it is committed
// or rolled back with the run.
void WriteRunKey(TPdmList& list, const std::string& key, const std::string& text)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("update TBL_CONFIG set KEY_VALUE = :KEY_VALUE where KEY_NAME = :KEY_NAME");
    q.ParamByName("KEY_VALUE").SetAsString(text);
    q.ParamByName("KEY_NAME").SetAsString(key);
    q.ExecQuery();
    if (q.RowsAffected() > 0) return;
    q.SetSQL("insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values (:KEY_NAME, :KEY_VALUE)");
    q.ParamByName("KEY_VALUE").SetAsString(text);
    q.ParamByName("KEY_NAME").SetAsString(key);
    q.ExecQuery();
}

// The report time span of the run, in the run's transaction: the run's
// reports print it, and a run that does not finish leaves it as it was.
void RecordTimeSpan(TPdmList& list, const std::string& runDate)
{
    WriteRunKey(list, kKeys + "ActualBeginDate", GetConfigString(kKeys + "ActualEndDate"));
    WriteRunKey(list, kKeys + "ActualEndDate", FormatDateTimeUS("mm/dd/yyyy\" at \"hh:nn:ss AM/PM", WorkingNow()));
    const std::string end = Trim(GetConfigString(kKeys + "CalcualteEIEndDate"));
    if (!end.empty()) WriteRunKey(list, kKeys + "CalcualteEIBeginDate", DateToStrUS(StrToDateLenient(end) + 1));
    WriteRunKey(list, kKeys + "CalcualteEIEndDate", DateToStrUS(StrToDateLenient(runDate) - 1));
}

void RunIncomeReports(IncomeContext& context)
{
    IReportService* reports = NeighbourServices().reports;
    if (reports && reports->RunsReports() &&
        reports->RunReport("EI_RT", "0", "", WorkingToday()) != IReportService::kReportsNotRun)
        return;
    if (context.Logger)
        context.Logger->Warning("The earned income reports were not run: running reports is not part of this build.");
}

}  // namespace

TEarnedIncomeDates AutomaticIncomeDates(TDateTime newestIncomeDate)
{
    const std::string newest = DateToStrUS(newestIncomeDate);
    return {DateToStrUS(AddMonthsClamped(1, newestIncomeDate)), newest, newest};
}

bool PickedDateTooFar(TDateTime picked, TDateTime today) { return std::abs(std::trunc(picked - today)) > 10; }

TPickRunDate SetRunDatePicker(TPickRunDate picker)
{
    TPickRunDate previous = std::move(RunDatePicker());
    RunDatePicker() = std::move(picker);
    return previous;
}

void RunEarnedIncomeTask(IncomeContext& context, TDateTime, QWidget* owner)
{
    if (!dmList || !dmList->IsListOpen()) throw EVxException("No list is open.");
    TPdmList& list = *dmList;
    TEarnedIncomeDates dates;
    if (GetConfigBool(kKeys + "AutoCalculation")) {
        dates = AutomaticIncomeDates(NewestIncomeDate(list));
    } else {
        TDateTime picked = 0;
        if (!AskRunDate(picked, owner)) return;
        dates.RunDate = DateToStrUS(picked);
        dates.Month = DateToStrUS(NewestIncomeDate(list));
        // Before the first run the period starts with the month itself, as
        // with automatic dates (no date would price every payment over a
        // span reaching back to 1899).
        dates.Period = Trim(GetConfigString(kKeys + "LastCalculatedDate"));
        if (dates.Period.empty()) dates.Period = dates.Month;
    }
    bool corrected = false;
    try {
        // The month's rows, its archived reports, its time span and the
        // dates that name the next month are one commit: the report runs'
        // own commits wait for it, and a failure anywhere undoes all of them.
        TVxFBTransactionHold hold(list.ibtList);
        // The time span is stored first: the reports print it.
        RecordTimeSpan(list, dates.RunDate);
        CloseIssueIncome(context, dates.RunDate, dates.Period, dates.Month, corrected);
        RunIncomeReports(context);
        WriteRunKey(list, kKeys + "LastCalculatedDate", dates.Period);
        WriteRunKey(list, kKeys + "LastIncomeDate", dates.Month);
        WriteRunKey(list, kKeys + "Corrections.May2017", "True");
        hold.Commit();
    } catch (...) {
        if (list.ibtList.InTransaction()) list.ibtList.Rollback();
        throw;
    }
}

bool IsEarnedIncomeDue()
{
    if (!dmList || !dmList->IsListOpen()) return false;
    const TDateTime newest = NewestIncomeDate(*dmList);
    if (newest == 0) return false;
    if (!GetConfigBool(kKeys + "AutoCalculation")) {
        const std::string last = Trim(GetConfigString(kKeys + "LastCalculatedDate"));
        return last.empty() || WorkingNow() - StrToDateLenient(last) > 22.0;
    }
    const std::string now = DateToStrUS(WorkingNow()), last = DateToStrUS(newest);
    const std::string nowMonth = now.substr(0, 2), nowDay = now.substr(3, 2), nowYear = now.substr(6, 4);
    const std::string lastMonth = last.substr(0, 2), lastYear = last.substr(6, 4);
    const bool due = (nowMonth == lastMonth && nowDay > "20") || (nowMonth > lastMonth && nowYear == lastYear) ||
                     (nowMonth == "01" && lastMonth == "12");
    return due && !GetConfigBool(kKeys + "DoItByIssue");
}

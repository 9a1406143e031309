// The printing of the Reports dialog: Print All, Print Special, one chosen
// report, the two passes over the checked reports, the archived row a
// current report prints again, and the renewal notice run.
#include "printing/reports/PostalReportChoice.h"
#include "printing/reports/TPdgPrintReports.h"
#include "printing/reports/TPdmReports.h"

#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/os/StagedOutput.h"
#include "platform/ui/MessageBox.h"
#include "printing/dialogs/TPdgPrintOptions.h"
#include "printing/module/TPdmPrinting.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/runner/PrintArchivedReport.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/engine/runner/RunSelectedReports.h"
#include "reports/engine/runner/TPdmArchivedReports.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/gather/renewals/RenewalNoticeRun.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"
#include "session/seams/TPdmStatusBar.h"

#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kLogError = 3;

bool IsOneOf(const std::string& id, std::initializer_list<const char*> ids)
{
    for (const char* one : ids)
        if (id == one)
            return true;
    return false;
}

std::string CloseDateText(TVxFBDataSet& rows)
{
    return DateToStrUS(rows.FieldByName("CLOSE_DATE").AsDateTime());
}

std::string FolderWithSlash(std::string folder)
{
    // An empty folder stays empty, because adding a slash would turn it into the root. "out"
    // becomes "out/", while a name already ending in either kind of slash is left alone.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += "/";
    return folder;
}

}  // namespace

// ---------------------------------------------------------------- actions

void TPdgPrintReports::actPrintExecute()
{
    TvxPrintChoices& choices = Choices();
    // 1.
    SetActionsEnabled(false);
    CountTabUse();
    choices.SpecialPrint = false;
    if (Page() != pgMailings) {  // 2.
        PrintWithOptions();
    } else {  // 3.
        // On the Mailings tab each checked report goes through the full print on its own, in tree
        // order; the other tabs make a single call for whatever is chosen there.
        for (int i = 0; i < cxTreeList1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* mailing = cxTreeList1->topLevelItem(i);
            for (int j = 0; j < mailing->childCount(); ++j) {
                QTreeWidgetItem* report = mailing->child(j);
                if (report->checkState(mcName) != Qt::Checked)
                    continue;
                // These must be set before LoadArchivedReportChoice, which looks the row up by
                // ArchiveID and falls back on ReportID for "0K" and "0U". A cell that holds no
                // number gives ArchiveID 0.
                choices.ArchiveID = report->text(mcArchiveID).toInt();
                choices.ReportID = report->text(mcReportID).toStdString();
                choices.CloseDate = mailing->text(mcCloseDate).toStdString();
                LoadArchivedReportChoice();
                PrintWithOptions();
            }
        }
    }
    AfterPrintAction();
}

void TPdgPrintReports::actSpecialPrintExecute()
{
    SetActionsEnabled(false);
    CountTabUse();
    // This flag is what makes PrintWithOptions open the print options dialog, unless the run is
    // unattended.
    Choices().SpecialPrint = true;
    PrintWithOptions();
    AfterPrintAction();
}

// Steps 4 and 5 of Print All.
void TPdgPrintReports::AfterPrintAction()
{
    // Printing may have changed what the mailing tree shows. It is filled again at once when it is
    // the visible page, and otherwise only marked as stale.
    if (Page() == pgMailings) {
        if (EDoc.PopulateMailingGrid)
            EDoc.PopulateMailingGrid(*this);
    } else {
        MailingTreeStale = true;
    }
    // -1 stands for no archived row at all, while 0 can lead to a fresh run. Resetting both IDs
    // keeps the next action from picking up the row of this one.
    Choices().ArchiveID = -1;
    PendingMailLabelArchiveID = -1;
    EnableDisableControls();
}

void TPdgPrintReports::PrintWithOptions()
{
    TvxPrintChoices& choices = Choices();
    TReportExecute& exec = ReportExecute;
    TVxFBDataSet* archived = PdmArchivedReports ? &PdmArchivedReports->fdsArchivedReports : nullptr;
    // 1.
    exec.ReportTitleLine.clear();
    // ReportExecute is shared by successive prints, so what the previous one left in these fields
    // is cleared before anything can return early.
    exec.OutputReportID.clear();
    exec.PendingText.clear();
    // 2.
    if (Page() == pgArchived && archived && archived->Active() && !archived->Eof() &&
        archived->FieldByName("ALPHA_REPORT_ID").AsString() == "2J") {
        // A quiet run gets no message, but the print ends here either way, before any choice is
        // changed.
        if (!Quiet())
            vxui::MessageDlg("Print to Mail renewals do not print to the printer.\r\nReport Canceled.",
                             vxui::MsgDlgType::mtInformation, vxui::mbCancel, this);
        return;
    }
    // 3.
    choices.NoQuestions = false;
    // A row chosen for printing from the archive needs no questions. The archived dataset is moved
    // to it now because step 5 reads the report's ID from the current row.
    if (choices.FromArchive && choices.ArchiveID > 0) {
        choices.NoQuestions = true;
        MoveArchivedReportsTo(choices.ArchiveID);
    }
    // 4.
    TPdgPrintOptions& options = PrintOptionsDialog();
    // Stays 1, and so leads to PrintScope 1, for every plain or unattended print; only an accepted
    // options dialog replaces it.
    choices.PrintRange = 1;
    if (!TPVxUserData().IsUnattended() && choices.SpecialPrint) {
        options.ItemKind = choices.LayoutCode;
        options.move(geometry().center() - options.rect().center());
        // Cancel leaves before PrintChosenReport, so nothing is run or dated.
        if (options.exec() != QDialog::Accepted)
            return;
        choices.PrintRange = options.PrintMode;
    }
    // 5.
    if (choices.ArchiveID > 0 && archived && archived->Active() && !archived->Eof())
        if (ReportCtrlFlds* entry = FindReportByID(archived->FieldByName("DISPLAY_ALPHA_REPORT_ID").AsString()))
            CurrentReport = entry;
    // 6.
    switch (choices.PrintRange) {
    // PrintRange and PrintScope number the same choices differently: 1 gives 1, 2 gives 3, 3 gives
    // 2, 5 gives 4, and anything else gives 5. With range 2 and ToNumber 1234, the print runs for
    // SubscriberID 1234 with scope 3.
    case 2:
        choices.SubscriberID = options.ToNumber;
        choices.PrintScope = 3;
        break;
    case 3:
        choices.BundleNumber = options.ToNumber;
        choices.PrintScope = 2;
        break;
    case 5:
        // A restart takes its value from FromNumber, unlike the two cases above, which read
        // ToNumber.
        choices.RestartAt = options.FromNumber;
        choices.PrintScope = 4;
        break;
    case 1:
        choices.PrintScope = 1;
        break;
    default:
        choices.PrintScope = 5;
        break;
    }
    PrintChosenReport(false);
    // 7.
    if (eventsAR.IsOpen()) {
        eventsAR.Apply();
        eventsAR.CloseQuery();
    }
    // Opened anew so that the grid shows what the print changed. This can lose the current row, so
    // the dataset is moved back to the printed one afterwards.
    OpenArchivedReports();
    if (choices.ArchiveID > 0)
        MoveArchivedReportsTo(choices.ArchiveID);
}

void TPdgPrintReports::PrintChosenReport(bool forceArchive)
{
    // Prints one choice in one of two ways: straight from its archived row, or through
    // PrintReports, which runs the checked reports. RunPrintPasses comes back here with
    // forceArchive for rows it has found. Failures derived from std::exception are handled inside,
    // so a caller that loops over reports goes on with the next one.
    TvxPrintChoices& choices = Choices();
    TVxFBDataSet* archived = PdmArchivedReports ? &PdmArchivedReports->fdsArchivedReports : nullptr;
    try {
        // 1.
        if (choices.ArchiveID > 0)
            MoveArchivedReportsTo(choices.ArchiveID);
        bool printed = false;
        if (choices.FromArchive || forceArchive) {  // 2.
            // CurrentReport and OutputReportID must name the same report before printing. A given
            // output ID wins and moves CurrentReport; an empty one is filled from CurrentReport
            // together with the title.
            if (!choices.OutputReportID.empty() && CurrentReport &&
                choices.OutputReportID != CurrentReport->AlphaReportID) {
                if (ReportCtrlFlds* entry = FindReportByID(choices.OutputReportID))
                    CurrentReport = entry;
            } else if (choices.OutputReportID.empty() && CurrentReport) {
                choices.OutputReportID = CurrentReport->AlphaReportID;
                choices.ReportTitle = CurrentReport->Name;
            }
            if (choices.ReportTitle.empty())
                LoadArchivedReportChoice();
            // When the issue date is declined, ArchiveID becomes -1, so the dating step below is
            // skipped although printed is true, and PrintedCount does not rise.
            if (EDoc.ConfirmCloseIssueDate && !EDoc.ConfirmCloseIssueDate(choices)) {
                choices.ArchiveID = -1;
                printed = true;
            } else if (CurrentReport && CurrentReport->OutputReportType == ortMailLabel) {
                // Mail labels are produced by the report output run, not from the stored report; a
                // result above 0 counts as one printed report.
                printed = RunReportOutput(ReportExecute, choices) > 0;
                PrintedCount += printed ? 1 : 0;
            } else {
                if (forceArchive && eventsAR.IsOpen())
                    eventsAR.Apply();
                printed = PrintArchivedReport(ReportExecute, choices);
                if (printed)
                    ++PrintedCount;
                else if (NotPrintedReason.empty())
                    NotPrintedReason = "the archived report has nothing to print.";
            }
        } else {  // 3. Printed only when a run or reprint in it printed.
            const int before = PrintedCount;
            PrintReports();
            printed = PrintedCount > before;
        }
        // 4. The first print dates the row; later prints keep that date.
        if (choices.ArchiveID > 0 && printed && MoveArchivedReportsTo(choices.ArchiveID) &&
            archived->FieldByName("PRINTED_DATE").IsNull()) {
            // The condition has already moved the dataset to the printed row, so the edit lands on
            // that one. The order matters: PRINTED_DATE must not be read before the move has
            // succeeded.
            archived->Edit();
            archived->FieldByName("PRINTED_DATE").SetAsDateTime(WorkingNow());
            archived->Post();
        }
        // 5.
        if (eventsAR.IsOpen())
            eventsAR.Apply();
        if (dmStatusBar)
            dmStatusBar->Refresh();
    } catch (const std::exception& e) {
        // 6.
        LogLine(kLogError, std::string("dgPrintReport: ") + e.what());
        // Replaces any earlier reason with that of the failure. Changes still pending in eventsAR
        // are cancelled rather than applied, so a failed print does not store them.
        NotPrintedReason = e.what();
        if (!TPVxUserData().IsUnattended())
            vxui::MessageDlg(std::string("Your report failed to print:\r\n\n") + e.what(), vxui::MsgDlgType::mtError,
                             vxui::mbCancel, this);
        if (eventsAR.IsOpen())
            eventsAR.Cancel();
    }
    // 7.
    if (Page() == pgCurrent)
        choices.FromArchive = false;
}

// ---------------------------------------------------------------- PrintReports

void TPdgPrintReports::PrintReports()
{
    TReportExecute& exec = ReportExecute;
    // 1.
    exec.CurrentArchiveRowID = 0;
    // The running transaction is committed first, so that the passes work in a new one started
    // below.
    TPdmList& list = *dmList;
    if (list.ibtList.InTransaction())
        list.ibtList.Commit();
    // 2.
    TVxLines work;
    const std::string chosen = Choices().ReportID;
    // Takes the checked reports and the chosen one in list order; a report that is both is taken
    // once. List rows and ReportEntries match by index, so the shorter of the two sets the limit.
    // The entries are copies, which lets the passes empty them without touching the list.
    for (int i = 0; i < lb_reportnames->count() && i < static_cast<int>(ReportEntries.size()); ++i)
        if (lb_reportnames->item(i)->checkState() == Qt::Checked || EntryReportID(ReportEntries[i]) == chosen)
            work.push_back(ReportEntries[i]);
    list.ibtList.StartTransaction();
    // Unchecks and reloads the list when the method ends. That is after the final commit on the
    // normal path, and also when a pass throws, so old check marks do not carry over to the next
    // print.
    struct TListReload {
        TPdgPrintReports& Dialog;
        ~TListReload()
        {
            for (int i = 0; i < Dialog.lb_reportnames->count(); ++i)
                Dialog.lb_reportnames->item(i)->setCheckState(Qt::Unchecked);
            Dialog.LoadReportList();
        }
    } reload {*this};
    RunPrintPasses(work);
    // 5.
    if (list.ibtList.InTransaction())
        list.ibtList.Commit();
}

void TPdgPrintReports::RunPrintPasses(TVxLines& work)
{
    // The first pass looks for archived rows, asks the questions and produces renewal notices; the
    // second prints. Emptying an entry is how the first pass tells the second to leave it out.
    // ArchiveID steers both: above 0 is a row to print, 0 means run the report, and -1 means skip
    // it. The variable result is shared by both passes and keeps its value from one entry to the
    // next unless a step resets it.
    TvxPrintChoices& choices = Choices();
    std::uint8_t result = kRunOK;
    bool processed = false;
    const bool current = Page() == pgCurrent;
    // Looks at CurrentReport at the time of the call, so it must be called after FindReportByID
    // has switched to the entry's report.
    const auto hasArchive = [] { return CurrentReport && !Trim(CurrentReport->ArchiveFileName).empty(); };
    // 3. First pass: questions, renewal notices.
    for (std::string& entry : work) {
        // A cancel stops the whole batch, while kRunNoRecords only drops the entry that caused it.
        if (result == kRunCancelled)
            break;
        if (entry.empty())
            continue;
        processed = true;
        const std::string id = EntryReportID(entry);
        // On the Current tab each entry starts without a row. On the other tabs the ArchiveID
        // belongs to the row the user picked and must be kept.
        if (current)
            choices.ArchiveID = 0;
        NotifyReportKind = 0;
        if (ReportCtrlFlds* found = FindReportByID(id))
            CurrentReport = found;
        const bool archive = hasArchive();
        // "2K" is looked up even without an archive file name. "2L" is left out because its
        // notices are produced further down in this pass and are looked up in the second.
        if (id == "2K" || (archive && id != "2L")) {
            if (current) {
                choices.ArchiveID = FindArchivedReport(id, true);
                if (choices.ArchiveID > 0 || PendingMailLabelArchiveID > 0)
                    LoadArchivedReportChoice();
            }
            if (choices.ArchiveID == -1) {
                entry.clear();
            } else if (choices.ArchiveID == 0 && !(CurrentReport && CurrentReport->OutputReportType == ortMailLabel) &&
                       !IsOneOf(id, {"0K", "0U", "2U"})) {
                // Mail labels and "0K", "0U" and "2U" do not come here, because ArchiveID 0 is
                // normal for them. FindArchivedReport moves a postal label's row ID to
                // PendingMailLabelArchiveID and returns 0, and the second pass runs the other
                // three without a row.
                if (!Quiet())
                    vxui::MessageDlg("No data for this report. Report Cancelled.\n\r\n\r" + Trim(entry.substr(0, 30)),
                                     vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
                entry.clear();
            }
        }
        // An entry with an archived row has no questions to ask and waits for the second pass.
        if (choices.ArchiveID != 0 || entry.empty())
            continue;
        // 4.
        choices.ReportTitle = EntryReportName(entry);
        if (choices.ReportTitle.empty())
            continue;
        result = kRunOK;
        choices.ReportID = id;
        choices.OutputReportID.clear();
        SetUpPrintChoices();
        if (id == "2L" && dmPrinting && !dmPrinting->RenewalPrintEngine1.PrintFile().empty() &&
            dmPrinting->RenewalPrintEngine1.PrinterDriver == "CSV") {
            // The renewal file must be writable before anything runs; a
            // file that is there already is left as it is.
            if (!vxos::StagedOutput::CanWrite(dmPrinting->RenewalPrintEngine1.PrintFile())) {
                vxui::MessageDlg("The file specified under \"Send Renewals to File\" on the Renewals tab in your "
                                 "printer configuration is not valid. Your print report request has been cancelled.",
                                 vxui::MsgDlgType::mtError, vxui::mbOK, this);
                // Used here to drop this one entry; the other checked reports go on.
                result = kRunNoRecords;
            }
        }
        if (EDoc.ConfirmCloseIssueDate && !EDoc.ConfirmCloseIssueDate(choices))
            result = kRunNoRecords;
        // Preparation runs only if nothing has refused the report so far. The result is tested
        // again after it, so that a cancel during the questions also empties the entry.
        if (result != kRunCancelled && result != kRunNoRecords)
            PrepareReportRun(ReportExecute, result, choices);
        if (result == kRunCancelled || result == kRunNoRecords) {
            entry.clear();
            continue;
        }
        // The notices are produced now, so that the second pass can find their archived row. With
        // subdivision 6 the entry is emptied, since nothing of it is left for that pass.
        if (id == "2L") {
            bool sixUsed = false;
            RunRenewalNotices(result, sixUsed);
            if (sixUsed)
                entry.clear();
        }
    }
    // A cancel during the questions prints nothing, not even the entries that had already been
    // prepared.
    if (result == kRunCancelled || !processed)
        return;
    // 4. Second pass: runs and archived prints.
    for (std::string& entry : work) {
        if (result == kRunCancelled)
            break;
        // A 2C report prepared last in the first pass is not run again.
        if (entry.empty() || choices.OutputReportID == "2C")
            continue;
        const std::string id = EntryReportID(entry);
        // The first pass left CurrentReport on its last entry, so it has to be set again before
        // the archive test and the lookup use it.
        if (ReportCtrlFlds* found = FindReportByID(id))
            CurrentReport = found;
        const bool archive = hasArchive();
        if (current)
            choices.ArchiveID = 0;
        if (archive || id == "2K" || id == "2L") {
            if (current) {
                // With firstPass false, a subdivided report now asks which set to print. Giving up
                // returns -1, which skips just this entry below.
                choices.ArchiveID = FindArchivedReport(id, false);
                if (choices.ArchiveID > 0 || PendingMailLabelArchiveID > 0)
                    LoadArchivedReportChoice();
            }
        }
        if (id == "2U")
            choices.ArchiveID = 0;
        if (choices.ArchiveID >= 0 && (id == "0U" || id == "0K")) {
            // A postage statement on the Current tab is run anew for the chosen close date, so the
            // row found above is dropped.
            if (current)
                choices.ArchiveID = 0;
            // Without the advanced option the first offered date is taken without a dialog. False,
            // from a cancel or for lack of dates, skips only this statement.
            if (!ChoosePostalReportCloseDate(id == "0K", id == "0U", actUseAdvanced->isChecked(), this))
                continue;
        }
        // The close date of the chosen mailing goes into both run states. This comes after the
        // statement dialog, so on the Mailings tab the mailing's date replaces the one set there.
        if (Page() == pgMailings && choices.ArchiveID == 0 && !choices.FromArchive && !choices.CloseDate.empty()) {
            ReportExecute.ArchiveCloseDate = StrToDateLenient(choices.CloseDate);
            ReportSort.CloseDate = ReportExecute.ArchiveCloseDate;
        }
        if (choices.ArchiveID < 1) {
            // Print to Mail renewals are not printed after a notice run that
            // used subdivision 6.
            if (choices.ArchiveID == -1 || (NotifyReportKind == 1 && choices.OutputReportID == "2J"))
                continue;
            choices.ReportTitle = EntryReportName(entry);
            if (choices.ReportTitle.empty())
                continue;
            if (choices.ReportID != id) {
                // The output ID belongs to the previous report, so it is cleared only when the
                // report changes; for the same report, the one already loaded stays.
                choices.ReportID = id;
                choices.OutputReportID.clear();
            }
            SetUpPrintChoices();
            result = kRunOK;
            // As every other road: the list's tables and the run's dates
            // (the close date a mailing gave above) before the run.
            SetUpReportRun(ReportExecute);
            RunSelectedReports(ReportExecute, result, false, choices);
            // PrintReports gives no result, so PrintChosenReport compares PrintedCount before and
            // after to learn whether anything was printed. It must therefore rise only for runs
            // that succeeded. A cancel also ends the loop at the next entry.
            if (result == kRunCancelled || result == kRunNoRecords)
                NotPrintedReason = "the report run ended with " + std::to_string(result) + ".";
            else
                ++PrintedCount;
        } else if (result == kRunNoRecords && id == "2L") {
            // The result still comes from an earlier step, such as the notice run of the first
            // pass. If that found no records, the archived row found now is not printed.
            if (!Quiet())
                vxui::MessageDlg("There is no data for this renewal report. Your print report request has been "
                                 "cancelled.",
                                 vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
        } else {
            // The true argument keeps this on the archive road. Without it, a choice whose
            // FromArchive is false would go into PrintReports again and start the passes anew.
            PrintChosenReport(true);
        }
    }
}

// ---------------------------------------------------------------- archived rows

std::int32_t TPdgPrintReports::FindArchivedReport(const std::string& reportID, bool firstPass)
{
    // Returns the ID of the row to print, 0 when there is none to print directly, or -1 when no
    // set was chosen. It also updates PendingMailLabelArchiveID, the close date and the position
    // of the archived dataset, which the callers use afterwards.
    TvxPrintChoices& choices = Choices();
    // 1.
    PendingMailLabelArchiveID = -1;
    std::string setKey;
    const ReportCtrlFlds* entry = CurrentReport;
    // 2.
    if (!firstPass && entry && entry->SubDivided) {
        // Has to come before the rows are opened, because the set dialog opens and closes the same
        // dataset.
        setKey = ChooseReportSet(reportID, this);
        if (setKey.empty())
            return -1;
    }
    if (!PdmReports)
        return 0;
    // 3.
    TVxFBDataSet& rows = PdmReports->fdsArchiveByReport;
    if (rows.Active())
        rows.Close();
    if (!rows.Transaction().InTransaction())
        rows.Transaction().StartTransaction();
    // "1G" is looked up through the rows stored under "03".
    rows.ParamByName("PARAM1").SetAsString(reportID == "1G" ? "03" : reportID);
    rows.Open();
    std::int32_t result = 0;
    if (!rows.Eof()) {
        // 4.
        const TVxFBField dataField = rows.FieldByName("REPORT_DATA");
        const std::string data = dataField.IsNull() ? std::string() : dataField.AsBlob();
        const std::string routine = entry ? entry->CallingRoutine : std::string();
        const bool postal = entry && (entry->Category05 || entry->Category07);
        const bool closeRoutine = routine == "CI_RT" || routine == "AX_RT";
        // Decides whether the first row may be used. Data starting with '<' is accepted for any
        // report; other data only for TX_RT, or for "2K" and "2L" when the row is not a "2J".
        // Postal reports of the two close routines pass even without data, except "0U" and "0K",
        // and a postal "2U" passes in the second pass only. For example, "0D" with the data "ABC"
        // and another routine gives 0.
        const bool goOn = (!data.empty() && data[0] == '<') || (!data.empty() && routine == "TX_RT") ||
                          (!data.empty() && (reportID == "2K" || reportID == "2L") &&
                           rows.FieldByName("ALPHA_REPORT_ID").AsString() != "2J") ||
                          (postal && closeRoutine && reportID != "0U" && reportID != "0K") ||
                          (postal && reportID == "2U" && !firstPass);
        if (goOn) {
            // 5.
            if (!setKey.empty())
                while (!rows.Eof() && rows.FieldByName("REPORT_TYPE").AsString() != setKey)
                    rows.Next();
            // When a set was chosen, the rows have been advanced to the one with exactly that
            // REPORT_TYPE. If none has it, the end is reached and the result stays 0.
            if (!rows.Eof()) {
                result = rows.FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger();
                // A postal label has to be run again, yet its stored details are still needed. Row
                // 512 is therefore kept in PendingMailLabelArchiveID while 0 is returned, and
                // LoadArchivedReportChoice falls back on the pending ID. The entry is not null
                // here, because postal is false without one.
                if (postal && closeRoutine && entry->OutputReportType == ortMailLabel) {
                    PendingMailLabelArchiveID = result;
                    result = 0;
                }
            }
        }
        // 6.
        if (!rows.Eof()) {
            // Also done when the row was refused above, so a result of 0 can still come with that
            // row's close date and a moved archived dataset.
            MoveArchivedReportsTo(rows.FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger());
            choices.CloseDate = CloseDateText(rows);
        }
    }
    rows.Close();
    return result;
}

void TPdgPrintReports::LoadArchivedReportChoice()
{
    TvxPrintChoices& choices = Choices();
    if (!PdmReports)
        return;
    // 1.
    TVxFBDataSet& row = PdmReports->fdsArchiveByRecord;
    if (row.Active())
        row.Close();
    if (!row.Transaction().InTransaction())
        row.Transaction().StartTransaction();
    // ArchiveID 0 may stand for a postal label whose row FindArchivedReport has set aside, so the
    // pending ID is used then.
    const std::int32_t id = choices.ArchiveID == 0 ? PendingMailLabelArchiveID : choices.ArchiveID;
    row.ParamByName("PARAM1").SetAsInteger(id);
    row.Open();
    if (!row.Eof()) {  // 2.
        choices.ReportTitle = row.FieldByName("REPORT_NAME").AsString();
        choices.ReportID = row.FieldByName("ALPHA_REPORT_ID").AsString();
        choices.OutputReportID = row.FieldByName("DISPLAY_ALPHA_REPORT_ID").AsString();
        TVxFBDataSet* archived = PdmArchivedReports ? &PdmArchivedReports->fdsArchivedReports : nullptr;
        // Prefers the close date of the row the archived dataset stands on, so the position must
        // be set before this call; the record's own date serves when that dataset is closed or at
        // its end.
        choices.CloseDate = archived && archived->Active() && !archived->Eof() ? CloseDateText(*archived)
                                                                               : CloseDateText(row);
        // These four are not taken from the archive by default: with FromArchive false,
        // PrintChosenReport sends them through PrintReports unless it is forced.
        choices.FromArchive = !IsOneOf(choices.ReportID, {"03", "04", "0K", "0U"});
    } else if (choices.ArchiveID != 0 || !IsOneOf(choices.ReportID, {"0K", "0U"})) {  // 3.
        // A missing row is only logged. The choices keep their former values, and the file
        // settings below are still worked out.
        LogLine(kLogError, "Unable to locate archived report " + choices.ReportTitle + "(" + choices.ReportID +
                               ") with record ID " + std::to_string(choices.ArchiveID) + "!");
    } else {  // 4.
        // A statement without an archived row gets its title and ID from the report's own record,
        // and is marked as not coming from the archive.
        TVxFBDataSet& report = PdmReports->fdsOneReport;
        if (report.Active())
            report.Close();
        report.ParamByName("REPORT").SetAsString(choices.ReportID);
        report.Open();
        if (!report.Eof()) {
            choices.ReportTitle = report.FieldByName("REPORT_NAME").AsString();
            choices.ReportID = report.FieldByName("ALPHA_REPORT_ID").AsString();
            choices.OutputReportID = choices.ReportID;
            choices.FromArchive = false;
        }
        report.Close();
    }
    row.Close();
    // 5.
    TPVxUserData user;
    const std::string destination =
        Trim(ReadListText([] { return ConfigTree->List.Reports.Destination.GetAsString(); }));
    if (user.IsBurnTest()) {
        if (!destination.empty()) {
            // The title becomes the file name, so characters that could break a path are removed
            // first. With destination "/out", the title "Route 3/4" gives "/out/Route 34.ipj".
            choices.PrintToFile = true;
            choices.PrintFileName = FolderWithSlash(destination) + RemoveChars(choices.ReportTitle, "`%'\"<>?/\\|") + ".ipj";
        }
    } else if (IsOneOf(choices.ReportID, {"03", "04"}) &&
               ReadListText([] { return ConfigTree->User.LabelOutputChoice.GetAsString(); }) == "2" &&
               ReadListText([] { return ConfigTree->User.LabelPrinterTextDriver.GetAsString(); }) == "IPJ") {
        const std::string file = Trim(ReadListText([] { return ConfigTree->User.LabelPrinterFile.GetAsString(); }));
        const std::string folder = ExtractPathPart(file);
        // Without a folder in the configured label file, the print-to-file settings are left as
        // they were.
        if (!Trim(folder).empty()) {
            choices.PrintToFile = true;
            choices.PrintFileName = FolderWithSlash(folder) + ExtractBaseName(file) + ".ipj";
        }
    }
}

// ---------------------------------------------------------------- renewal notices

void TPdgPrintReports::RunRenewalNotices(std::uint8_t& result, bool& subdivisionSixUsed)
{
    TReportExecute& exec = ReportExecute;
    // 1.
    ReportImage.fill(0);
    LoadReportDefinition(exec, "SYSTEM", false, false, "2L");
    LoadReportDefinition(exec, "LIST", true, false, "2L");
    // 2. The schedule's questions: the dates from and through, the message
    // number, and renewals, new subscribers, samples and requesters (the
    // eighth question).
    const TDateTime from = AnswerDate(0), to = AnswerDate(1);
    ScheduledMessageNumber = StrToIntSafe(Trim(ReportAnswer(2)));
    const bool kinds[4] = {AnswerYes(3), AnswerYes(4), AnswerYes(5), AnswerYes(7)};
    // 3.
    const std::string noticeCode = SetNoticeWindows(exec, kinds, ScheduledMessageNumber, from, to);
    // 4.
    const TDateTime runDate = WorkingNow();
    // 5.
    std::string subdivision;
    // CSV output has a fixed subdivision and does not read the list's notice setting.
    // NotifyReportKind then keeps the 0 that RunPrintPasses gave it.
    if (dmPrinting && dmPrinting->RenewalPrintEngine1.PrinterDriver == "CSV") {
        subdivision = "5";
    } else {
        NotifyReportKind = ReadListNumber([] { return ConfigTree->List.Renewal.NotifyReport.GetAsInt32(); });
        // Indexed by the notice setting: 1 gives "6", 2 gives "3", 3 gives "2" and 4 gives "1".
        // For 0 or a value above 4 the subdivision stays empty and no notices are run.
        static const char* const kSubdivisions[] = {"", "6", "3", "2", "1"};
        if (NotifyReportKind >= 1 && NotifyReportKind <= 4)
            subdivision = kSubdivisions[NotifyReportKind];
    }
    // 6.
    int count = 0;
    const bool ran = !subdivision.empty();
    if (ran) {
        ReportSort.NoticeRenewals = kinds[0];
        ReportSort.NoticeNewSubscribers = kinds[1];
        ReportSort.NoticeSamples = kinds[2];
        ReportSort.NoticeRequesters = kinds[3];
        ReportSort.NoticeComps = false;
        // The gatherer takes kind and message from this schedule.
        ReportSort.ScheduledNotices = true;
        ReportSort.ScheduledNoticeRun = true;
        // Resets the two schedule flags when the block is left, even if RunReport throws.
        // Otherwise a later gathering would still take its kind and message from this schedule.
        struct TScheduleEnd {
            ~TScheduleEnd() { ReportSort.ScheduledNotices = ReportSort.ScheduledNoticeRun = false; }
        } end;
        // Above 0 counts as one printed report, whatever the number; 0 changes nothing, and a
        // negative count is turned into a result code at the end.
        count = RunReport(exec, "SR_RT", subdivision, runDate, noticeCode, &Choices());
        PrintedCount += count > 0 ? 1 : 0;
    }
    // 7.
    if (dmList && dmList->ibtList.InTransaction())
        dmList->ibtList.CommitRetaining();
    // 8.
    subdivisionSixUsed = subdivision == "6";
    // A negative count cancels the whole batch when RenewalRun is set, and otherwise reports only
    // that this run had no records. If no subdivision applied, the caller's result is left
    // untouched.
    if (ran && count < 0)
        result = exec.RenewalRun ? kRunCancelled : kRunNoRecords;
}

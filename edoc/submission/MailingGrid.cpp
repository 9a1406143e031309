// The Mailings page of the Reports dialog and the checks before an eDoc
// action (see TPrintReportsPostalOne.h).
#include "edoc/submission/TPrintReportsPostalOne.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "printing/reports/TPdgPrintReports.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/runner/TPdmArchivedReports.h"
#include "session/list/VxMainConfig.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLogInfo = 1, kLogWarning = 2, kLogError = 3;
// Row icons: a mailing, a report not printed yet, a printed report.
enum TRowIcon { riMailing = 1, riUnprinted = 3, riPrinted = 4 };
constexpr int kIconRole = Qt::UserRole + 1;

using Col = TPdgPrintReports::TMailingColumn;

QString Q(const std::string& text) { return vxui::ToQt(text); }
std::string S(const QString& text) { return vxui::FromQt(text); }

void SetRowIcon(QTreeWidgetItem* row, TRowIcon icon)
{
    const QStyle::StandardPixmap pixmap = icon == riMailing  ? QStyle::SP_DirIcon
                                          : icon == riPrinted ? QStyle::SP_DialogApplyButton
                                                              : QStyle::SP_FileIcon;
    row->setIcon(Col::mcName, QApplication::style()->standardIcon(pixmap));
    row->setData(Col::mcName, kIconRole, static_cast<int>(icon));
}

QTreeWidgetItem* NewRow(const std::string& name, const std::string& closeDate, const std::string& submitted,
                        std::int32_t archiveID, const std::string& reportID, TRowIcon icon)
{
    auto* row = new QTreeWidgetItem(
        QStringList {Q(name), Q(closeDate), Q(submitted), QString::number(archiveID), Q(reportID)});
    SetRowIcon(row, icon);
    return row;
}

std::string DateOrEmpty(const TVxFBField& field) { return field.IsNull() ? std::string() : DateToStrUS(field.AsDateTime()); }

std::string MailingDescription(const std::string& id, bool pending, bool fullService)
{
    std::string text;
    if (id == "ZX")
        text = pending ? "Periodical Pending Newspaper Mailing" : "Periodical Mail Newspaper Mailing";
    else if (id == "ZY")
        text = GetConfigInt("List.Newspaper.Type") == 2 ? "Marketing Mail Newspaper Mailing"
                                                        : "Marketing Mail Shopper Mailing";
    else
        return "Unknown mailing type";
    return fullService ? "Full-Service " + text : text;
}

// Lets the window work for `ms` milliseconds.
void LetMessagesRun(int ms)
{
    QApplication::processEvents();
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace

void TPrintReportsPostalOne::PopulateMailingGrid()
{
    QTreeWidget* tree = dialog_.cxTreeList1;
    if (!PdmArchivedReports) return;
    // 1.
    LetMessagesRun(0);
    dialog_.setEnabled(false);
    TPVxStatusDialog progress(&dialog_);
    progress.SetTask("Populating the Mailing grid...");
    progress.SetEnableCancel(false);
    QWidget* centre = firstPopulation_ && dialog_.MainForm ? dialog_.MainForm : &dialog_;
    progress.move(centre->geometry().center() - progress.rect().center());
    if (dialog_.isVisible()) progress.show();
    // 2.
    std::int32_t focus = dialog_.PrintChoices.ArchiveID;
    if (QTreeWidgetItem* selected = tree->currentItem()) focus = selected->text(Col::mcArchiveID).toInt();
    tree->clear();
    // 3.
    TVxFBTransaction& tr = PdmArchivedReports->fdsMailings.Transaction();
    if (!tr.InTransaction()) tr.StartTransaction();
    TVxFBDataSet& newest = PdmArchivedReports->fdsLastMailing;
    newest.Close();
    newest.Open();
    const TDateTime newestDate = newest.Eof() ? WorkingToday() : newest.FieldByName("CLOSE_DATE").AsDateTime();
    newest.Close();
    TVxFBDataSet& mailings = PdmArchivedReports->fdsMailings;
    mailings.Close();
    mailings.ParamByName("OLDEST_CLOSE_DATE").SetAsDateTime(std::floor(newestDate) - 90);
    mailings.Open();
    progress.SetMax(mailings.RecordCount());
    int focusCount = -1, rows = 0;
    // 4.
    for (mailings.First(); !mailings.Eof(); mailings.Next()) {
        const std::string id = mailings.FieldByName("ALPHA_REPORT_ID").AsString();
        const std::int32_t archiveID = mailings.FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger();
        const TDateTime closeDate = mailings.FieldByName("CLOSE_DATE").AsDateTime();
        const std::string description =
            MailingDescription(id, mailings.FieldByName("PERIODICAL_PENDING").AsString() == "T",
                               mailings.FieldByName("FULL_SERVICE").AsString() == "T");
        QTreeWidgetItem* mailing = NewRow(description, DateToStrUS(closeDate),
                                          DateOrEmpty(mailings.FieldByName("PRINTED_DATE")), archiveID, id, riMailing);
        // An interrupted send left groups open: the mailing can be cancelled.
        if (mailings.FieldByName("PRINTED_DATE").IsNull()) {
            const TEDocLines stored = StoredReportData(archiveID);
            mailing->setData(Col::mcName, TPdgPrintReports::kOpenGroupsRole,
                             std::any_of(stored.begin(), stored.end(), NamesMailingGroup));
        }
        tree->insertTopLevelItem(0, mailing);
        ++rows;
        if (archiveID == focus) focusCount = rows;
        if (id == "ZX" || id == "ZY") {
            const bool periodical = id == "ZX";
            const std::string statementID = periodical ? "0K" : "0U";
            const std::string jobID = periodical ? "35" : "36", contingencyID = periodical ? "1D" : "1E";
            TVxFBDataSet& reports = periodical ? PdmArchivedReports->fdsPerReports : PdmArchivedReports->fdsStdReports;
            reports.Close();
            reports.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
            reports.Open();
            bool statementMet = false, jobIDMet = false;
            for (reports.First(); !reports.Eof(); reports.Next()) {
                const std::string reportID = reports.FieldByName("ALPHA_REPORT_ID").AsString();
                const std::int32_t reportArchiveID = reports.FieldByName("POSTAL_REP_ARCHIVE_ID").AsInteger();
                statementMet = statementMet || reportID == statementID;
                jobIDMet = jobIDMet || reportID == jobID;
                // A contingency report is of no use once the Job ID report exists.
                if (reportID == contingencyID && jobIDMet) continue;
                // The archive keeps the name blank-padded to its column's width.
                QTreeWidgetItem* report =
                    NewRow(Trim(reports.FieldByName("REPORT_NAME").AsString()), "", "", reportArchiveID, reportID,
                           reports.FieldByName("PRINTED_DATE").IsNull() ? riUnprinted : riPrinted);
                report->setCheckState(Col::mcName, Qt::Unchecked);
                mailing->insertChild(0, report);
                ++rows;
                if (reportArchiveID == focus) focusCount = rows;
            }
            reports.Close();
            if (!statementMet) {
                const ReportCtrlFlds* entry = FindReportByID(statementID);
                QTreeWidgetItem* placeholder =
                    NewRow(entry ? entry->Name : std::string(), "", "", 0, statementID, riUnprinted);
                placeholder->setCheckState(Col::mcName, Qt::Unchecked);
                mailing->insertChild(0, placeholder);
                ++rows;
            }
        }
        progress.SetProgress(rows);
        LetMessagesRun(0);
    }
    mailings.Close();
    // 5.
    for (int i = 0; i < 9 && dialog_.isVisible(); ++i) LetMessagesRun(55);
    progress.hide();
    // 6. Rows were inserted on top: the remembered row is as far from the
    // bottom as it was counted from the top.
    if (tree->topLevelItemCount() > 0) {
        tree->expandAll();
        QTreeWidgetItem* row = tree->topLevelItem(0);
        for (int moves = focusCount > 0 ? rows - focusCount : 0; moves > 0 && tree->itemBelow(row); --moves)
            row = tree->itemBelow(row);
        tree->collapseAll();
        tree->setCurrentItem(row);
        QTreeWidgetItem* shown = row->parent() ? row->parent() : row;
        if (dialog_.isVisible())
            shown->setExpanded(true);
        else
            dialog_.MailingTreeRefilled = true;
    }
    firstPopulation_ = false;
    dialog_.MailingTreeStale = false;
    dialog_.setEnabled(true);
}

TMailingDataRecord TPrintReportsPostalOne::GetSelectedMailing() const
{
    TMailingDataRecord record;
    QTreeWidgetItem* row = dialog_.cxTreeList1->currentItem();
    if (!row) return record;
    if (row->parent()) row = row->parent();
    bool numeric = false;
    const int id = row->text(Col::mcArchiveID).toInt(&numeric);
    record.ArchiveID = numeric ? id : 0;
    record.Description = S(row->text(Col::mcName));
    record.CloseDate = S(row->text(Col::mcCloseDate));
    record.SubmittedOn = S(row->text(Col::mcSubmitted));
    const std::string reportID = S(row->text(Col::mcReportID));
    record.MailClass = reportID == "ZX" ? 1 : reportID == "ZY" ? 2 : 0;
    return record;
}

bool TPrintReportsPostalOne::CheckPostalOneAccount(const TMailingDataRecord& mailing)
{
    // 1.
    if (mailing.ArchiveID <= 0) {
        Log(kLogError, "The Mailing Data Record has a zero ID, which indicates there is either no mailing data in the "
                       "list or the newest Close Issue Date (aka, Publication Date) is over 90 days old.");
        return false;
    }
    // 2.
    bool good = !ValidateListConfiguration || ValidateListConfiguration(mailing.MailClass, !Quiet());
    if (!good && Quiet()) return false;
    // 3.
    while (!good) {
        Log(kLogInfo, "Showing Configure PostalOne! Account dialog because configuration is bad.");
        if (!ShowAccountDialog || !ShowAccountDialog()) return false;
        good = ValidateListConfiguration(1, true) && ValidateListConfiguration(2, true);
    }
    // 4.
    Log(kLogInfo, "PostalOne! Account Configuration is good.");
    return true;
}

bool TPrintReportsPostalOne::CheckStatementPrinted()
{
    QTreeWidgetItem* row = dialog_.cxTreeList1->currentItem();
    if (!row) return false;
    if (row->parent()) row = row->parent();
    // The statement's row, wherever its name sorts (reports archived without
    // a name come first); the first report row when there is none.
    const QString statementID = row->text(Col::mcReportID) == "ZY" ? "0U" : "0K";
    QTreeWidgetItem* statement = row->childCount() > 0 ? row->child(0) : nullptr;
    for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->text(Col::mcReportID) == statementID) {
            statement = row->child(i);
            break;
        }
    if (statement && statement->data(Col::mcName, kIconRole).toInt() == riPrinted) return true;
    const std::string text = "You must print the postage statement and enter any required information before you may "
                             "send your Mail.XML eDoc to the USPS.";
    Log(kLogWarning, text);
    if (Quiet()) return false;
    vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK, &dialog_);
    if (statement) {
        statement->setCheckState(Col::mcName, Qt::Checked);
        dialog_.cxTreeList1NodeCheckChanged();
    }
    dialog_.EnableDisableControls();
    dialog_.actPrint->trigger();
    return false;
}

bool TPrintReportsPostalOne::ConfirmCloseIssueDate(TvxPrintChoices& choices)
{
    const char* const key = "List.Reports.Printing.CloseIssueDate.CurrentReportsTab.PromptForCorrectness";
    if (dialog_.Page() != TPdgPrintReports::pgCurrent || !GetConfigBool(key) || choices.ReportID == "0K" ||
        choices.ReportID == "0U" || choices.CloseDate.empty() || Quiet())
        return true;
    if (!PdmArchivedReports) return true;
    const auto listed = [&](const TVxLines& ids) {
        return std::find(ids.begin(), ids.end(), choices.ReportID) != ids.end();
    };
    if (!listed(PdmArchivedReports->PerReportIDs) && !listed(PdmArchivedReports->StdReportIDs)) return true;
    const int answer = vxui::MessageDlg(
        "The Close Issue Date for this " + choices.ReportTitle + " report is " + choices.CloseDate + ".\r\n\n" +
            "Is this the Close Issue Date you were expecting?\r\n\nChoose Ignore to indicate \"Yes and never ask me "
            "again.\"",
        vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo | vxui::mbIgnore, &dialog_);
    if (answer == vxui::mrIgnore) {
        SetConfigBool(key, false);
        return true;
    }
    return answer != vxui::mrNo;
}

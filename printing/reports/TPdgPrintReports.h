// TPdgPrintReports ("Reports"): the one dialog from which reports are run,
// printed and printed again between closes. Three pages show the archive
// and the catalog from three angles: "Mailings" (the mailings of recent
// closes and their postal reports, filled by the electronic documentation
// side when it is part of the build), "Current Reports" (the catalog by
// category) and "Archived Reports" (every archived postal report by close
// date). PrepareReports is its entry: the main window's Task > Reports...,
// the eDoc verbs and automatic printing, which runs it without showing it.
//
// The printing itself (Print All, Print Special, the two passes over the
// checked reports, the renewal notice run) is in PrintReportsActions.cpp.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"
#include "foundation/text/VxStrUtil.h"
#include "printing/reports/ReportListRules.h"
#include "reports/engine/state/TvxPrintChoices.h"

#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// What the electronic documentation side does for the dialog; an empty
// function is a part not in the build (empty mailing tree, no eDoc
// buttons, every close date confirmed). Send and Cancel tell whether the
// mailing was sent or withdrawn.
struct TPrintReportsEDoc {
    std::function<void(class TPdgPrintReports&)> PopulateMailingGrid;
    std::function<bool(class TPdgPrintReports&)> SendPostalOne;
    std::function<bool(class TPdgPrintReports&)> CancelPostalOne;
    std::function<bool(TvxPrintChoices&)> ConfirmCloseIssueDate;
};

// The archived row of a mail-label report whose output is run again
// instead of printed again; -1 when none.
extern std::int32_t PendingMailLabelArchiveID;

class TPdgPrintReports : public TPVxDialog {
public:
    enum TPage { pgMailings = 0, pgCurrent = 1, pgArchived = 2 };
    // Columns of the mailing tree; the last two are hidden.
    enum TMailingColumn { mcName = 0, mcCloseDate, mcSubmitted, mcArchiveID, mcReportID };
    // On a mailing row (column mcName): true when a send that never ended
    // left mailing groups open at PostalOne!, which Cancel Sending... closes.
    static constexpr int kOpenGroupsRole = Qt::UserRole + 2;

    explicit TPdgPrintReports(QWidget* owner = nullptr);
    ~TPdgPrintReports() override;

    // The dialog ended with OK. Unattended run modes never show it.
    bool PrepareReports();

    // ---- Controls (the form's names) ----
    QPushButton *bbt_Print, *bbtn_cancel, *Button1, *Button2, *Button3, *Button4, *Button5;
    QCheckBox* CheckBox1;
    QTabWidget* PageControl1;
    QWidget *TabSheet3, *TabSheet1, *TabSheet2;
    QTreeWidget* cxTreeList1;
    QListWidget* lb_categories;
    QListWidget* lb_reportnames;
    QTreeWidget* ArchivedReportGrid;
    QAction *actPrint, *actCancel, *actSettings, *actUseAdvanced, *actSpecialPrint, *actSendPostalOne,
        *actCancelPostalOne;
    TVxDataEvents eventsAR;

    // ---- Dialog state ----
    bool PeriodicalAuthorized = false, StandardAuthorized = false;
    bool PeriodicalFullService = false, PeriodicalPending = false, StandardFullService = false;
    TvxPrintChoices* CallerChoices = nullptr;
    std::uint8_t EDocAction = 0;
    TvxPrintChoices PrintChoices;
    TVxLines ReportEntries;
    bool SubmitPTMRequested = false;
    bool MailingTreeStale = false;
    bool MailingTreeRefilled = false;
    bool CentreOnMainForm = true;
    bool ListMouseDown = false;
    std::int32_t NotifyReportKind = 0;
    // The log of the main window: level (0 debug .. 4 critical) and line.
    std::function<void(int, const std::string&)> Log;
    TPrintReportsEDoc EDoc;
    // The last Send to USPS... or Cancel Sending... sent or withdrew the mailing.
    bool EDocActionDone = false;
    // The report definition editor, opened by "Edit Report".
    std::function<void(QWidget*)> ReportEditor;
    // The main form, for centring; the dialog's owner when unset.
    QWidget* MainForm = nullptr;
    // Of the last unattended request: what printed, and why nothing did.
    int PrintedCount = 0;
    std::string NotPrintedReason;

    // ---- The report list and the control states ----
    void LoadReportList();
    void EnableDisableControls();
    int CountCheckedMailingReports();
    void SetUpPrintChoices();
    void SetActionsEnabled(bool value);
    void DisableActions();
    void RefreshPages();
    void OpenArchivedReports();
    void CloseArchivedReports();
    void CountTabUse();
    // The Full-Service state of the newest close.
    TFullServiceState FullService() const { return {PeriodicalFullService, StandardFullService}; }
    int ReportLineOf(const std::string& reportID) const;  // first line, -1 when none

    // ---- Form and control handlers ----
    void FormCreate() override;
    void FormShow();
    void FormActivate() override;
    void FormClose() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void PageControl1Change();
    void lb_categoriesClick();
    void lb_reportnamesClick(int line);
    void lb_reportnamesClickCheck();
    void cxTreeList1NodeCheckChanged();
    void ArchivedReportGridClick();
    void ArchivedReportGridSorted();
    void actSettingsExecute();
    void actUseAdvancedExecute();
    void actCancelExecute();
    void Button5Click();
    void actSendPostalOneExecute();
    void actCancelPostalOneExecute();

    // ---- Printing (PrintReportsActions.cpp) ----
    void actPrintExecute();
    void actSpecialPrintExecute();
    void PrintWithOptions();
    void PrintChosenReport(bool forceArchive);
    void PrintReports();
    std::int32_t FindArchivedReport(const std::string& reportID, bool firstPass);
    void LoadArchivedReportChoice();
    void RunRenewalNotices(std::uint8_t& result, bool& subdivisionSixUsed);

    // The current page; the print choices in use (the caller's while an
    // unattended print runs).
    int Page() const;
    TvxPrintChoices& Choices() { return active_ ? *active_ : PrintChoices; }
    void LogLine(int level, const std::string& text);
    bool Quiet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    // Send and Cancel Sending for an authorised list with the eDoc side in
    // the build; Edit Report in the support run modes.
    void SetButtonsVisible();
    void FillArchivedGrid();
    // The archived dataset on the row the grid selects; false when none.
    bool SyncArchivedRow();
    bool MoveArchivedReportsTo(std::int32_t archiveID);
    void PrintUnattended(TvxPrintChoices& request);
    void AfterPrintAction();
    void ExpandSelectedMailing();
    void RunPrintPasses(TVxLines& work);

    TvxPrintChoices* active_ = nullptr;
    bool showing_ = false;
};

extern TPdgPrintReports* PdgPrintReports;

// "Edit Report": the report definition editor, installed by the program.
void SetReportEditorOpener(std::function<void(QWidget*)> opener);

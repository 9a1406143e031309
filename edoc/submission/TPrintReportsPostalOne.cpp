// The eDoc side of the Reports dialog: its installation and the helpers its
// actions share (see TPrintReportsPostalOne.h).
#include "edoc/submission/TPrintReportsPostalOne.h"

#include "foundation/system/VxUserData.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "printing/reports/TPdgPrintReports.h"
#include "session/list/TMailingSendHold.h"
#include "session/list/TPdmList.h"

namespace {

constexpr int kLogError = 3;

}  // namespace

TPrintReportsPostalOne::TPrintReportsPostalOne(TPdgPrintReports& dialog, TPdmList& list, TpdgMXEP& session)
    : dialog_(dialog), list_(list), d_(session)
{
}

// The four callbacks capture this object by pointer, so it must outlive every call the dialog
// makes through them.
void TPrintReportsPostalOne::Install()
{
    dialog_.EDoc.PopulateMailingGrid = [this](TPdgPrintReports&) { PopulateMailingGrid(); };
    dialog_.EDoc.SendPostalOne = [this](TPdgPrintReports&) { return actSendPostalOneExecute(); };
    dialog_.EDoc.CancelPostalOne = [this](TPdgPrintReports&) { return actCancelPostalOneExecute(); };
    dialog_.EDoc.ConfirmCloseIssueDate = [this](TvxPrintChoices& choices) { return ConfirmCloseIssueDate(choices); };
}

TPrintReportsPostalOne::TRollbackOnExit::~TRollbackOnExit()
{
    // After a commit no transaction is active, so a finished step passes through here untouched.
    if (!tr.InTransaction()) return;
    try {
        // An exception leaving a destructor ends the program, hence the catch around the rollback.
        tr.Rollback();
    } catch (const std::exception&) {
        // The transaction is gone either way; the step's own failure is
        // the one its caller hears.
    }
}

bool TPrintReportsPostalOne::Quiet() const { return TPVxUserData().IsUnattendedOrBurnTest(); }

// Despite the name, the dialog's Quiet() is a different test from Quiet() above, which asks the
// user data for an unattended or burn-test run.
bool TPrintReportsPostalOne::Automation() const { return dialog_.Quiet(); }

void TPrintReportsPostalOne::Log(int level, const std::string& text) { dialog_.LogLine(level, text); }

void TPrintReportsPostalOne::Report(int level, const std::string& text, bool error)
{
    Log(level, text);
    // Tested before Quiet(), so an automation run returns without a box whatever Quiet() says.
    if (Automation()) {
        // Nobody watches an automation run: its own log keeps the reason.
        if (AutomationLog) AutomationLog(text);
        return;
    }
    // `error` picks only the box's icon and button; it is independent of `level`, and the answer
    // is ignored.
    if (!Quiet())
        vxui::MessageDlg(text, error ? vxui::MsgDlgType::mtError : vxui::MsgDlgType::mtInformation,
                         error ? vxui::mbCancel : vxui::mbOK, &dialog_);
}

bool TPrintReportsPostalOne::ReadMailingRow(TVxFBQuery& row, std::int32_t archiveID)
{
    row.SetSQL("select * from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ID");
    row.ParamByName("ID").SetAsInteger(archiveID);
    row.ExecQuery();
    if (row.Eof()) {
        // Only the empty result is closed here; on true the query stays open on the row for the
        // caller to read.
        row.Close();
        return false;
    }
    return true;
}

std::unique_ptr<TMailingSendHold> TPrintReportsPostalOne::HoldMailing(std::int32_t archiveID, TMailingHolder holder)
{
    try {
        return std::make_unique<TMailingSendHold>(list_.dbcList, archiveID, holder);
    } catch (const EMailingBeingSent& busy) {
        // Only a busy mailing becomes a null result, which callers must test before going on;
        // other exceptions pass through.
        Report(kLogError, busy.what(), true);
        return nullptr;
    }
}

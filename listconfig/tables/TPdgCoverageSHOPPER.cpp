/*
 * Maintains the ZIP and carrier route pairs of the shopper coverage table. The data module holds
 * the transaction and the data set; the list dialog shows its rows and opens the edit dialog on
 * the current one. Whether that row is being inserted or merely browsed tells the edit dialog if
 * it is adding or editing. OK checks the texts with CoverageProblems and posts; any other way out
 * cancels the pending row.
 */
#include "listconfig/tables/TPdgCoverageSHOPPER.h"

#include "foundation/data/TVxDataSource.h"
#include "listconfig/editors/ListEditorShape.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cctype>

namespace {

// An empty text passes, so callers check the length as well. The unsigned char matters because
// isdigit is undefined for negative values.
bool AllDigits(const std::string& text)
{
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

// "C012" passes; "C12" fails on length and "c012" on its small letter. The length test comes
// first, so route[0] and substr have characters to work on.
bool IsPostOfficeRoute(const std::string& route)
{
    return route.size() == 4 && std::string("BCGHR").find(route[0]) != std::string::npos &&
           AllDigits(route.substr(1));
}


}  // namespace

// Returns an empty string when the pair may be saved, otherwise one message naming both problems
// if both apply. ZIP "1234" with route "X001" reports two, while ZIP "12345" with a blank route
// reports none.
std::string CoverageProblems(const std::string& zip, const std::string& route)
{
    std::string problems;
    auto add = [&problems](const char* problem) {
        if (!problems.empty()) problems += "\r\n";
        // The leading break, together with the one after the heading or the previous problem, puts
        // a blank line before each problem.
        problems += std::string("\r\n") + problem;
    };
    const std::string trimmedZip = Trim(zip);
    if (trimmedZip.size() != 5 || !AllDigits(trimmedZip)) add("You did not provide a 5-digit ZIP.");
    const std::string trimmedRoute = Trim(route);
    if (!trimmedRoute.empty() && !IsPostOfficeRoute(trimmedRoute))
        add("You provided an invalid PO route\r\n(must be B, C, G, H, or R plus 3 digits).");
    return problems.empty() ? std::string() : "Unable to save this shopper coverage.\r\n" + problems;
}

// ---------------------------------------------------------------- data module

TPdmCoverageSHOPPER::TPdmCoverageSHOPPER(TVxFBDatabase& list)
    : ibtCoverageSHOPPER(list, TVxFBTransaction::Mode::ReadWrite), fdsCoverage(list, ibtCoverageSHOPPER)
{
    fdsCoverage.Name = "fdsCoverage";
    fdsCoverage.SelectSQL = "select * from TBL_SHOPPER_COVERAGE order by ZIP5, CARRT";
    fdsCoverage.InsertSQL = "insert into TBL_SHOPPER_COVERAGE (SHOPPER_COVERAGE_ID, ZIP5, CARRT) "
                            "values (:SHOPPER_COVERAGE_ID, :ZIP5, :CARRT)";
    fdsCoverage.UpdateSQL =
        "update TBL_SHOPPER_COVERAGE set ZIP5 = :ZIP5, CARRT = :CARRT where SHOPPER_COVERAGE_ID = :OLD_SHOPPER_COVERAGE_ID";
    fdsCoverage.DeleteSQL = "delete from TBL_SHOPPER_COVERAGE where SHOPPER_COVERAGE_ID = :OLD_SHOPPER_COVERAGE_ID";
    // The insert statement needs SHOPPER_COVERAGE_ID, but the edit dialog fills only ZIP5 and
    // CARRT, so the key column is set up here.
    fdsCoverage.SetAutoKey("TBL_SHOPPER_COVERAGE", "SHOPPER_COVERAGE_ID");
}

// ---------------------------------------------------------------- edit dialog

TPdgEditCoverageSHOPPER::TPdgEditCoverageSHOPPER(TVxFBDataSet& coverage, QWidget* parent)
    : TPVxDialog(parent), coverage_(coverage)
{
    setObjectName("PdgEditCoverageSHOPPER");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* form = new QFormLayout;
    teZIP_ = new QLineEdit(this);
    teZIP_->setObjectName("teZIP");
    teZIP_->setMaxLength(5);
    teRoute_ = new QLineEdit(this);
    teRoute_->setObjectName("teRoute");
    teRoute_->setMaxLength(4);
    form->addRow("ZIP:", teZIP_);
    form->addRow("Route:", teRoute_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("actionOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actionCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actionOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actionCancelExecute(); });
    SetDesignSize(380, 150);
}

void TPdgEditCoverageSHOPPER::FormActivate()
{
    TPVxDialog::FormActivate();
    // Activation comes again whenever the window regains focus, for example after the warning box.
    // Without this guard the row's values would replace what the user has typed.
    if (shown_) return;
    shown_ = true;
    setWindowTitle(coverage_.State() == TVxDataSetState::dsInsert ? "Add Shopper Coverage Route"
                                                                  : "Edit Shopper Coverage Route");
    teZIP_->setText(vxui::ToQt(coverage_.FieldByName("ZIP5").AsString()));
    teRoute_->setText(vxui::ToQt(coverage_.FieldByName("CARRT").AsString()));
    teZIP_->setFocus();
}

bool TPdgEditCoverageSHOPPER::actionOKExecute()
{
    const std::string zip = vxui::FromQt(teZIP_->text()), route = vxui::FromQt(teRoute_->text());
    const std::string problems = CoverageProblems(zip, route);
    if (!problems.empty()) {
        vxui::MessageDlg(problems, vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
        return false;
    }
    // The row is opened only after the check, so a refused OK leaves a browsed row untouched. When
    // adding, it is already in insert state and Edit is skipped.
    if (coverage_.State() == TVxDataSetState::dsBrowse) {
        coverage_.Edit();
        VxDataSetChanged(coverage_);
    }
    coverage_.FieldByName("ZIP5").SetAsString(Trim(zip));
    coverage_.FieldByName("CARRT").SetAsString(Trim(route));
    coverage_.Post();
    accept();
    return true;
}

void TPdgEditCoverageSHOPPER::actionCancelExecute() { reject(); }

// QDialog ends accept, reject and Escape alike in done, so cancelling here covers every way of
// leaving without OK. Resetting shown_ lets the next opening load the row afresh.
void TPdgEditCoverageSHOPPER::done(int result)
{
    if (result != Accepted && RowBeingEdited(coverage_)) coverage_.Cancel();
    shown_ = false;
    TPVxDialog::done(result);
}

// ---------------------------------------------------------------- list dialog

TPdgCoverageSHOPPER::TPdgCoverageSHOPPER(TVxFBDatabase& list, QWidget* parent)
    : TPdgListEditor("Shopper Coverage", parent), data_(list)
{
    setObjectName("PdgCoverageSHOPPER");
    Rows = &data_.fdsCoverage;
    KeyField = "SHOPPER_COVERAGE_ID";
    Columns = {{"ZIP5", "ZIP"}, {"CARRT", "Route"}};
    // The base editor works through these settings and callbacks; this class supplies only the
    // wording of the question and the edit dialog.
    ConfirmRemove = [this](TPdgListEditor&) { return ConfirmRemoval(); };
    OpenWhenFirstActivated = true;
    // Each call builds a new dialog on the shared data set. ShowEdit, when set, answers in place
    // of the modal exec.
    ShowEditDialog = [this](TPdgListEditor&) {
        TPdgEditCoverageSHOPPER dialog(data_.fdsCoverage, this);
        return ShowEdit ? ShowEdit(dialog) : dialog.exec() == QDialog::Accepted;
    };
    SetTransaction(&data_.ibtCoverageSHOPPER);
}

bool TPdgCoverageSHOPPER::ConfirmRemoval()
{
    auto& rows = data_.fdsCoverage;
    std::string question = "Are you sure you want to remove shopper coverage route " + rows.FieldByName("ZIP5").AsString();
    const std::string route = Trim(rows.FieldByName("CARRT").AsString());
    // A blank route is left out with its space, giving "route 12345?" rather than "route 12345 ?";
    // with one it reads "route 12345 C012?".
    if (!route.empty()) question += " " + rows.FieldByName("CARRT").AsString();
    question += "?";
    return AskToRemove(question);
}

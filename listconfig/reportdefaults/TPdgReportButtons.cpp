/*
 * Stores default answers for a fixed set of reports in the open list. LoadButtons captions the
 * radio buttons from the list's report names and runs the dialog. OK turns the checked button into
 * its report ID, points CurrentReport at the matching catalog entry and hands the ID to
 * EditReportDefaults, which loads the definition, asks the questions, saves and commits. Database
 * work runs in the list's own transaction, so a list must be open, and the definition passes
 * through the shared ReportExecute.
 */
#include "listconfig/reportdefaults/TPdgReportButtons.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/questions/TPdgReportQuestions.h"
#include "reports/engine/runner/AutomaticAnswers.h"
#include "session/list/TPdmList.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Entry i belongs to RadioButton[i], so changing the order here moves the reports on the screen.
// Index 9, "0O", for example, is the button named RadioButton10.
const std::array<const char*, kDefaultValueReports> kDefaultValueReportIDs = {
    "11", "2I", "0D", "2T", "0R", "3C", "0Q", "0C", "16", "0O", "0I", "0P", "1A", "2J", "1I", "1J"};

namespace {

// Every access to the list goes through this check, so a missing or closed list ends in an
// exception instead of a null dereference.
TPdmList& List()
{
    if (!dmList || !dmList->IsListOpen())
        throw EVxException("No list open");
    return *dmList;
}

// Pending work is committed, not rolled back, and a new transaction is left started for the
// caller.
void RestartListTransaction()
{
    TVxFBTransaction& tr = List().ibtList;
    if (tr.InTransaction())
        tr.Commit();
    tr.StartTransaction();
}

// An "&" shows as itself, not as an accelerator.
std::string LiteralAmpersands(const std::string& text)
{
    // "A & B" becomes "A && B", which Qt draws with a single ampersand.
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '&')
            out += '&';
    }
    return out;
}

}  // namespace

bool EditReportDefaults(const std::string& alphaReportID)
{
    RestartListTransaction();
    LoadListCopy(ReportExecute, alphaReportID);
    RestartListTransaction();
    const std::string title = ReadShortText(ReportImage, ReportImageOffsets::Name).substr(0, 32) + "  ";
    const bool confirmed =
        ReportQuestionsDialog().AskQuestions(title, alphaReportID, false, false, true, false, "", nullptr);
    if (confirmed) {
        SaveReportDefinition(ReportExecute, "NORMAL", alphaReportID);
        // These four reports pass their answers on to others, and do so only after their own
        // definition has been saved.
        if (alphaReportID == "3C")
            CopyDefaultAnswersFrom3C(ReportExecute);
        else if (alphaReportID == "2T")
            CopyDefaultAnswersFrom2T(ReportExecute);
        else if (alphaReportID == "1J")
            CopyDefaultAnswersFrom1J(ReportExecute);
        else if (alphaReportID == "1I")
            CopyDefaultAnswersFrom1I(ReportExecute);
    }
    // Commits after a cancel too, so the transaction started above does not stay open.
    List().ibtList.Commit();
    return confirmed;
}

TPdgReportButtons::TPdgReportButtons(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgReportButtons");
    setWindowTitle("Default Report Values");
    auto* layout = new QVBoxLayout;
    gbReports = new QGroupBox("Choose a report, then click OK to set its default values", this);
    gbReports->setObjectName("gbReports");
    auto* grid = new QGridLayout(gbReports);
    for (int i = 0; i < kDefaultValueReports; ++i) {
        auto* button = new QRadioButton(gbReports);
        button->setObjectName(QString("RadioButton%1").arg(i + 1));
        // Fills downwards, eight buttons to a column: index 9 lands in row 1 of column 1, counted
        // from 0.
        grid->addWidget(button, i % 8, i / 8);
        connect(button, &QRadioButton::clicked, this, [this] { actReportPickedExecute(); });
        RadioButton[static_cast<std::size_t>(i)] = button;
    }
    layout->addWidget(gbReports);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton("&OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnClose = new QPushButton("&Close", this);
    btnClose->setObjectName("btnClose");
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    auto* body = new QWidget(this);
    body->setLayout(layout);
    // Left of the quick-help pane, above its "Show Quick Help" box.
    body->setGeometry(8, 8, 440, 300);
    SetDesignSize(780, 350);
    connect(btnOK, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    FormCreate();
    // No report is checked yet; the first click on a radio button enables OK.
    btnOK->setEnabled(false);
}

void TPdgReportButtons::LoadCaptions()
{
    TVxFBQuery q(List().dbcList, List().ibtList);
    q.SetSQL("select REPORT_NAME from TBL_REPORT where ALPHA_REPORT_ID = :ID");
    for (int i = 0; i < kDefaultValueReports; ++i) {
        q.ParamByName("ID").SetAsString(kDefaultValueReportIDs[static_cast<std::size_t>(i)]);
        q.ExecQuery();
        const std::string name = q.Eof() ? "N/A" : q.FieldByName("REPORT_NAME").AsString();
        // Closed in each round so that the one query can run again with the next ID.
        q.Close();
        RadioButton[static_cast<std::size_t>(i)]->setText(QString::fromStdString(LiteralAmpersands(name)));
    }
    // Set only after the whole loop, so a load cut short by an exception, such as no open list, is
    // repeated by the next LoadButtons. Afterwards the captions stay as they are unless
    // LoadCaptions is called directly.
    captionsLoaded_ = true;
}

void TPdgReportButtons::LoadButtons()
{
    if (!captionsLoaded_)
        LoadCaptions();
    exec();
}

void TPdgReportButtons::actReportPickedExecute() { btnOK->setEnabled(true); }

void TPdgReportButtons::actOKExecute()
{
    std::string id;
    for (int i = 0; i < kDefaultValueReports; ++i)
        if (RadioButton[static_cast<std::size_t>(i)]->isChecked())
            id = kDefaultValueReportIDs[static_cast<std::size_t>(i)];
    if (id.empty())
        return;
    // Loaded on first need and kept for later picks. The search below dereferences it, so the load
    // must have filled it.
    if (!ReportCatalog)
        LoadReportCatalog(ReportExecute);
    // Cleared first, so that a failed search ends in the message below and not with the report of
    // an earlier pick. The pointer stored is borrowed; the catalog entry keeps ownership.
    CurrentReport = nullptr;
    for (const auto& entry : *ReportCatalog)
        if (entry->AlphaReportID == id) {
            CurrentReport = entry.get();
            break;
        }
    if (!CurrentReport) {
        vxui::MessageDlg("Report " + id + " is not in the report catalog, so its default values cannot be set.",
                         vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return;
    }
    EditReportDefaults(id);
}

void TPdgReportButtons::actCancelExecute() { reject(); }

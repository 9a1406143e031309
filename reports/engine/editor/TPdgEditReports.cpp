// The report definition editor and verifier (see TPdgEditReports.h).
#include "reports/engine/editor/TPdgEditReports.h"

#include "platform/ui/MessageBox.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportDefinitionConverter.h"
#include "reports/engine/definitions/ReportDefinitionVerifier.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/state/TReportExecute.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>
#include <memory>

namespace {

// Builds one row of the list at fixed columns that ChooseSelected relies on: the name cut or
// padded to 30 characters, a space, then the ID from offset 31. A 10-letter name gets 20 blanks,
// so a two-character ID still lands at offsets 31 and 32. A change of width here needs the same
// change there.
std::string ListLine(const std::string& name, const std::string& id)
{
    std::string line = name.substr(0, 30);
    line.resize(30, ' ');
    return line + " " + id + "      ";
}

// Turns each byte into exactly one character, so the column offsets of ListLine also hold in the
// memo. ChooseSelected goes back with toLatin1.
QString Text(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }

}  // namespace

TPdgEditReports::TPdgEditReports(QWidget* parent) : QDialog(parent)
{
    setObjectName("dgEditReport");
    setWindowTitle("Edit Report");
    Label1 = new QLabel("Choose a Report", this);
    Report_mm = new QPlainTextEdit(this);
    Report_mm->setObjectName("Report_mm");
    Report_mm->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font("Monospace");
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    Report_mm->setFont(font);
    auto button = [this](const char* name, const char* caption, void (TPdgEditReports::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    Button4 = button("Button4", "Edit", &TPdgEditReports::Button4Click);
    Button1 = button("Button1", "Save", &TPdgEditReports::Button1Click);
    Button3 = button("Button3", "Verify", &TPdgEditReports::Button3Click);
    Button5 = button("Button5", "Reload Report Names", &TPdgEditReports::Button5Click);
    Button2 = button("Button2", "Cancel", &TPdgEditReports::Button2Click);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button4, Button1, Button3, Button5})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Report_mm, 1);
    layout->addLayout(buttons);
    resize(760, 560);
}

TPdgEditReports::~TPdgEditReports() = default;

// The list is filled before the modal loop starts. A failure while listing is shown as a message
// and the form opens all the same.
int TPdgEditReports::Execute()
{
    Guarded([this] { ListReportFiles(); });
    return exec();
}

// Also sets reportsFolder_, from which LoadForEdit builds its ".rpt" path, so a listing has to
// come before the first edit. The rows are collected first and shown at the end: if a file raises,
// the memo stays empty.
void TPdgEditReports::ListReportFiles()
{
    Report_mm->clear();
    reportsFolder_ = ReportsFolder();
    std::string text;
    // One image is refilled for each file, so name and ID are taken from it before the next read.
    auto legacy = std::make_unique<TLegacyReportImage>();
    for (const std::string& id : ReportIDs()) {
        const std::string file = reportsFolder_ + "qprprt" + id + ".rpt";
        if (!std::filesystem::exists(file))
            continue;
        ReadLegacyReportFile(file, *legacy);
        text += ListLine(LegacyReportName(*legacy), LegacyReportID(*legacy)) + "\n";
    }
    ShowLines(text);
    Label1->setText("Choose a Report");
}

// Cuts the selected text at the offsets of ListLine, so the selection has to begin at the start of
// a row. A cursor without a selection yields an empty name and ID. The size test keeps substr from
// raising on a short selection, which matters because Button4Click calls this outside Guarded.
void TPdgEditReports::ChooseSelected()
{
    const std::string selected = Report_mm->textCursor().selectedText().toLatin1().toStdString();
    chosenName_ = Trim(selected.substr(0, 30));
    chosenID_ = selected.size() > 31 ? selected.substr(31, 2) : "";
    Label1->setText(Text(chosenName_));
}

void TPdgEditReports::LoadForEdit(const std::string& alphaReportID)
{
    Report_mm->clear();
    TReportExecute exec;
    // Emptied first, so that the test after the load tells whether this report has a definition of
    // its own and not whether an earlier one was left behind.
    DefinitionText.reset();
    LoadReportDefinition(exec, "System", false, true, alphaReportID);
    if (!DefinitionText) {
        // Read into the shared image and not a local one, because WriteReportDefinition takes no
        // argument.
        ReadLegacyReportFile(reportsFolder_ + "qprprt" + alphaReportID + ".rpt", LegacyReportImage);
        WriteReportDefinition();
    }
    std::string text;
    for (const std::string& line : *DefinitionText)
        text += line + "\n";
    ShowLines(text);
}

void TPdgEditReports::SaveDefinition(const std::string& alphaReportID)
{
    if (!DefinitionText)
        return;  // nothing edited
    TReportExecute exec;
    SaveReportDefinition(exec, "XML", alphaReportID);
    ListReportFiles();
}

// Works on the ID taken by the last ChooseSelected and does not look at the memo's selection
// again. The folder is looked up here when no listing has set it yet.
std::string TPdgEditReports::VerifyChosen()
{
    std::string text;
    for (const std::string& line : VerifyReportFile(reportsFolder_.empty() ? ReportsFolder() : reportsFolder_, chosenID_))
        text += line + "\n";
    return text;
}

void TPdgEditReports::ShowLines(const std::string& text)
{
    Report_mm->setUpdatesEnabled(false);
    Report_mm->setPlainText(Text(text));
    Report_mm->setUpdatesEnabled(true);
}

// Runs a step and turns a standard exception into a message box, so that it does not travel
// through Qt's event loop. What the step changed before it failed is not undone.
template <class Step>
void TPdgEditReports::Guarded(Step step)
{
    try {
        step();
    } catch (const std::exception& error) {
        vxui::MessageDlg(error.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
    }
}

void TPdgEditReports::Button1Click()
{
    Guarded([this] { SaveDefinition(chosenID_); });
}

void TPdgEditReports::Button2Click()
{
    // The form and the shared text both outlive this showing. Without the reset, Save in the next
    // showing would still find the text cancelled here.
    DefinitionText.reset();
    reject();
}

void TPdgEditReports::Button3Click()
{
    Guarded([this] {
        const std::string errors = VerifyChosen();
        vxui::MessageDlg(errors.empty() ? "Report " + chosenID_ + " agrees with its .rpt file."
                                  : "Report " + chosenID_ + " differs from its .rpt file; see qprprt" + chosenID_ +
                                        ".err:\n" + errors,
                   vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
    });
}

void TPdgEditReports::Button4Click()
{
    // The selection is read first because LoadForEdit clears the memo.
    ChooseSelected();
    Guarded([this] { LoadForEdit(chosenID_); });
}

void TPdgEditReports::Button5Click()
{
    Guarded([this] { ListReportFiles(); });
}

void ShowEditReports(QWidget* parent)
{
    static TPdgEditReports* editor = nullptr;
    if (editor == nullptr)
        editor = new TPdgEditReports(parent);
    editor->Execute();
}

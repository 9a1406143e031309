// The list export dialog.
#include "shell/dialogs/TPdgExport.h"

#include "foundation/config/utConfig.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxUserData.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

TPdgExport* dgExport = nullptr;

namespace {

// The progress dialog as the export's progress; its Cancel is serviced
// between records.
class TDialogProgress : public IExportProgress {
public:
    explicit TDialogProgress(TPVxStatusDialog& dialog, QWidget* owner) : dialog_(dialog), owner_(owner) {}
    void Task(const std::string& text, int maximum) override
    {
        dialog_.SetTask(text);
        dialog_.SetMax(maximum);
        dialog_.SetProgress(0);
    }
    void Line(const std::string& text) override
    {
        dialog_.AddProgress(text);
        if (text.rfind("Exported record ", 0) == 0) dialog_.SetProgress(dialog_.GetProgress() + 1);
        if (++lines_ % 50 == 0) QApplication::processEvents();
    }
    bool RowFailed(const std::string& message) override
    {
        return vxui::MessageDlg(message, vxui::MsgDlgType::mtError, vxui::mbOKCancel, owner_) != vxui::mrCancel;
    }

private:
    TPVxStatusDialog& dialog_;
    QWidget* owner_;
    int lines_ = 0;
};

bool ListsColumnsOnError()
{
    const int mode = TPVxUserData().GetRunMode();
    return mode == TPVxUserData::rmOn || mode == TPVxUserData::rmBurnTest || mode == TPVxUserData::rmDebug ||
           mode == TPVxUserData::rmTest;
}

}  // namespace

TPdgExport::TPdgExport(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgExport");
    SetDesignSize(560, 200);
    auto* group = new QGroupBox(QStringLiteral(" Export Choice "), this);
    group->setObjectName("GroupBox1");
    group->setGeometry(8, 8, 384, 150);
    auto* note = new QLabel(QStringLiteral("All choices include 3 Last Payment fields: Date, Amount, and Term."), group);
    note->setGeometry(8, 20, 368, 18);
    auto radio = [group](const char* name, const char* caption, int top) {
        auto* r = new QRadioButton(QString::fromLatin1(caption), group);
        r->setObjectName(name);
        r->setGeometry(8, top, 368, 34);
        return r;
    };
    RadioButton1 = radio("RadioButton1", "Export all fields for all address records.", 42);
    // A radio button does not wrap its caption: the long ones break where they fit.
    RadioButton2 = radio("RadioButton2",
                         "Export all fields for address records currently shown\n(based on search and filter).", 76);
    RadioButton3 = radio(
        "RadioButton3",
        "Export only displayed fields for address records\ncurrently shown (based on search and filter).", 110);
    // Named after their actions, as the form's handlers are.
    auto* btnExport = new QPushButton(QStringLiteral("&Export"), this);
    btnExport->setObjectName("actExport");
    btnExport->setGeometry(233, 166, 75, 25);
    btnExport->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName("actCancel");
    btnCancel->setGeometry(316, 166, 75, 25);
    connect(btnExport, &QPushButton::clicked, this, [this] { actExportExecute(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TPdgExport::FormShow()
{
    RadioButton2->setChecked(true);
    setWindowTitle(CsvMode ? QStringLiteral("Export to CSV File") : QStringLiteral("Export to Excel"));
    RadioButton3->setEnabled(!Source.displayedColumns.empty());
    RadioButton2->setFocus();
}

int TPdgExport::Execute()
{
    FormShow();
    return exec();
}

int TPdgExport::Choice() const
{
    if (RadioButton1->isChecked()) return 0;
    if (RadioButton3->isChecked()) return 2;
    return 1;
}

void TPdgExport::actStopExportingExecute()
{
    stop_ = true;
    if (running_) running_->StopRequested = true;
}

void TPdgExport::actExportExecute()
{
    writtenFile_.clear();
    TPVxStatusDialog progress(this);
    progress.SetOnCancel([this](TPVxStatusDialog*) { actStopExportingExecute(); });
    progress.SetTask(CsvMode ? "Preparing to export subscribers to CSV File" : "Preparing to export subscribers to Excel");
    progress.SetMax(4);
    progress.show();
    progress.AddProgress(CsvMode ? "Prompting for a CSV File" : "Prompting for an Excel workbook");
    stop_ = false;

    const std::string folder = dmUser ? dmUser->GetDataDir() : std::string();
    const std::string filter = CsvMode ? "CSV files|*.csv" : "Excel workbooks|*.xlsx";
    std::optional<std::string> chosen = ChooseFile ? ChooseFile(folder, filter) : std::nullopt;
    std::string fileName;
    if (chosen) {
        fileName = *chosen;
    } else {
        const QString qtFilter = CsvMode ? QStringLiteral("CSV files (*.csv)") : QStringLiteral("Excel workbooks (*.xlsx)");
        fileName = vxui::FromQt(QFileDialog::getSaveFileName(this, windowTitle(), vxui::ToQt(folder), qtFilter));
    }
    if (fileName.empty()) {
        progress.hide();
        done(QDialog::Accepted);
        return;
    }

    TPdmList& list = List ? *List : *dmList;
    TListExport exportRun(list);
    exportRun.Choice = Choice();
    exportRun.CsvMode = CsvMode;
    exportRun.BlankNote = CsvMode && ConfigTree && GetConfigBool("List.Export.CSV.Note.Blank");
    exportRun.ListColumnsOnError = ListsColumnsOnError();
    exportRun.Source = Source;
    exportRun.LastPayment = LastPayment;
    running_ = &exportRun;
    std::string message;
    try {
        progress.AddProgress(CsvMode ? "Creating a CSV File" : "Creating an Excel worksheet");
        std::unique_ptr<TExportWriter> writer;
        if (CsvMode)
            writer = std::make_unique<TCsvExportWriter>(fileName);
        else
            writer = std::make_unique<TXlsxExportWriter>(fileName);
        TDialogProgress report(progress, this);
        exportRun.Run(*writer, report);
        writtenFile_ = fileName;
    } catch (const ECancelException&) {
        // A stop says nothing; the writer took its file with it.
    } catch (const std::exception& e) {
        message = std::string(e.what()) + "\r\n\r\n" +
                  (CsvMode ? "While writing to CSV file:\r\n" + fileName : std::string("While exporting to Excel"));
    }
    running_ = nullptr;
    if (!message.empty()) vxui::MessageDlg(message, vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
    progress.hide();
    if (!writtenFile_.empty() && !CsvMode) {
        if (OpenDocument)
            OpenDocument(writtenFile_);
        else
            vxui::OpenOnDesktop(writtenFile_, parentWidget());
    }
    done(QDialog::Accepted);
}

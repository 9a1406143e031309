#include "shell/start/PrintTests.h"

#include "foundation/forms/VxStatusDialog.h"
#include "platform/ui/MessageBox.h"
#include "printing/module/TPdmPrinting.h"
#include "shell/testbed/VxPrintTestJobs.h"

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The dialog of the print test that is running; the parser's progress
// reaches it here.
TPVxStatusDialog* RunningTestDialog = nullptr;

// The running test's dialog for the life of the object, also when a step raises.
class TPrintTestDialog {
public:
    TPrintTestDialog(QWidget* owner, const std::string& task, int max) : dialog_(owner)
    {
        RunningTestDialog = &dialog_;
        dialog_.SetTask(task);
        dialog_.SetMax(max);
        if (owner) dialog_.move(owner->geometry().center() - dialog_.rect().center());
        dialog_.show();
        QApplication::processEvents();
    }
    ~TPrintTestDialog()
    {
        dialog_.hide();
        RunningTestDialog = nullptr;
    }
    TPVxStatusDialog& Dialog() { return dialog_; }

private:
    TPVxStatusDialog dialog_;
};

struct TJobTexts {
    const char* task;
    const char* creating;
    const char* submitting;
    const char* completed;
};

bool RunTestJob(QWidget* owner, bool wait, TPrintEngine& engine, const std::vector<std::string>& job,
                const TJobTexts& texts)
{
    TPrintTestDialog test(owner, texts.task, 3);
    TPVxStatusDialog& dialog = test.Dialog();
    dialog.AddProgress(texts.creating);
    TXMLParser& parser = dmPrinting->XMLParser1;
    const bool testMode = parser.SetTestMode(true);
    dialog.AddProgress(texts.submitting);
    if (engine.LastError == 0) {
        engine.OpenPrinter();
        parser.SetProgressCallback(PrintTestProgress);
        parser.SetPrintEngine(&engine);
        parser.Parse(job);
        parser.SetProgressCallback(nullptr);
    }
    engine.EndDocument();
    parser.SetTestMode(testMode);
    dialog.AddProgress(texts.completed);
    if (wait) dialog.FinishAndWait();
    return true;
}

}  // namespace

void PrintTestProgress(int code, int argument)
{
    if (RunningTestDialog && dmPrinting)
        RunningTestDialog->AddInformation(dmPrinting->XMLParser1.GetProgressText(code, argument));
}

bool PrintTestLabels(QWidget* owner, bool wait)
{
    if (!dmPrinting) return false;
    return RunTestJob(owner, wait, dmPrinting->LabelPrintEngine1, LabelTestJob(),
                      {"Label Printing Test", "Creating XML Label Test Print Job", "Submitting XML Label Test Print Job",
                       "Completed XML Label Test Print Job"});
}

bool PrintTestReport(QWidget* owner, bool wait)
{
    if (!dmPrinting) return false;
    return RunTestJob(owner, wait, dmPrinting->ReportPrintEngine1, ReportTestJob(),
                      {"Report Printing Test", "Creating XML Report Test Print Job",
                       "Submitting XML Report Test Print Job", "Completed XML Report Test Print Job"});
}

bool PrintTestXml(QWidget* owner, bool wait)
{
    if (!dmPrinting) return false;
    const std::string folder = std::filesystem::current_path().string();
    if (!std::filesystem::exists("test.xml")) {
        vxui::MessageDlg("The file test.xml does not exist.\r\n\n" + folder, vxui::MsgDlgType::mtError, vxui::mbOK,
                         owner);
        return false;
    }
    TPrintTestDialog test(owner, "Printing test.xml", 1);
    TPVxStatusDialog& dialog = test.Dialog();
    dialog.AddProgress("Submitting test.xml Print Job");
    TPrintEngine& report = dmPrinting->ReportPrintEngine1;
    TPrintEngine& labels = dmPrinting->LabelPrintEngine1;
    TXMLParser& parser = dmPrinting->XMLParser1;
    if (report.LastError == 0 && labels.LastError == 0) {
        report.OpenPrinter();
        labels.OpenPrinter();
        parser.SetProgressCallback(PrintTestProgress);
        parser.Parse({kNotXmlTestLine});
        parser.SetProgressCallback(nullptr);
    }
    report.EndDocument();
    labels.EndDocument();
    dialog.AddProgress("Completed test.xml Print Job");
    if (wait) dialog.FinishAndWait();
    return true;
}

// TPfmTestBed (see TPfmTestBed.h).
#include "shell/testbed/TPfmTestBed.h"

#include "base/VxException.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/forms/VxStatusDialog.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/testbed/VxTestFramework.h"
#include "shell/dialogs/TPdgAbout.h"
#include "shell/testbed/TMyStatusListener.h"
#include "shell/testbed/TVxDataValidationUnitTest.h"
#include "shell/testbed/TVxDateTimeUnitTest.h"
#include "shell/testbed/TfmTestBedUnitTest.h"
#include "shell/window/TPfmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>

// A dialog that runs the registered tests by itself each time the program shows it, keeps their
// log and reports the outcome. showEvent makes a fresh listener over the labels, the bar and the
// line list and starts a short timer; the timer triggers the run action, which runs the tests,
// writes the log, stores the verdict in the configuration and hands the log to the online service.
// Finish is enabled at the end of a run that was not cancelled. The printer steps stand apart from
// that run and share one busy flag.
TPfmTestBed* PfmTestBed = nullptr;

// These hooks may be left empty, and each use tests for that. The last one is asked for in the
// constructor, so it must be set before the bed is created.
std::function<bool(QWidget*, bool)> TPfmTestBed::PrintTestLabels;
std::function<bool(QWidget*, bool)> TPfmTestBed::PrintTestReport;
std::function<bool(QWidget*)> TPfmTestBed::ChoosePrinters;
std::function<std::unique_ptr<TTestCase>()> TPfmTestBed::MakeHttpUtilUnitTest;

namespace {

// Stands in for the URI parser's case where the online services are not in
// the build: its one test fails, so the run cannot pass.
class TMissingHttpUtilUnitTest : public TTestCase {
public:
    TMissingHttpUtilUnitTest() : TTestCase("TVxHttpUtilUnitTest")
    {
        Publish("ParseURITests", [] { Check(false, "The online services are not part of this build."); });
    }
};

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y, int width)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, width, 18);
    return label;
}

}  // namespace

TPfmTestBed::TPfmTestBed(QWidget* parent) : QDialog(parent)
{
    setObjectName("PfmTestBed");
    setWindowTitle("Vextorial Roriravidev Getting Started Wizard");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    statusDialog_ = std::make_unique<TPVxStatusDialog>(this);
    BuildControls();
    // Comes after BuildControls: the button follows the action through its changed signal, so
    // disabling the action before that link exists would leave the button enabled.
    actFinish_->setEnabled(false);
    RegisterReadinessSuite();
    PfmTestBed = this;
}

TPfmTestBed::~TPfmTestBed()
{
    // Its own tests hold the bed.
    UnregisterTest(kRegisteredName);
    // A newer bed may have taken the pointer over; then it is left alone.
    if (PfmTestBed == this) PfmTestBed = nullptr;
}

QAction* TPfmTestBed::MakeAction(const char* name, const char* text)
{
    auto* action = new QAction(QString::fromLatin1(text), this);
    action->setObjectName(QString::fromLatin1(name));
    addAction(action);
    return action;
}

void TPfmTestBed::BuildControls()
{
    actRunTests_ = MakeAction("actRunTests", "&Run Tests");
    QAction* printLabels = MakeAction("actPrintLabels", "Print &Labels");
    QAction* printReport = MakeAction("actPrintReport", "Print &Report");
    QAction* printerSetup = MakeAction("actPrinterSetup", "Printer &Setup");
    actStepConfigurePrinters_ = MakeAction("actStepConfigurePrinters", "Choose &Printers");
    actStepPrintLabels_ = MakeAction("actStepPrintLabels", "Print Test &Labels");
    actStepPrintReport_ = MakeAction("actStepPrintReport", "Print Test &Report");
    QAction* exit = MakeAction("actExit", "E&xit");
    QAction* about = MakeAction("actHelpAbout", "&About");
    actFinish_ = MakeAction("actFinish", "&Finish");
    for (QAction* step : {actStepConfigurePrinters_, actStepPrintLabels_, actStepPrintReport_}) step->setCheckable(true);

    connect(actRunTests_, &QAction::triggered, this, [this] { actRunTestsExecute(); });
    connect(printLabels, &QAction::triggered, actStepPrintLabels_, &QAction::trigger);
    connect(printReport, &QAction::triggered, actStepPrintReport_, &QAction::trigger);
    connect(printerSetup, &QAction::triggered, actStepConfigurePrinters_, &QAction::trigger);
    // Checkable actions flip their mark when triggered; the step sets it.
    connect(actStepConfigurePrinters_, &QAction::triggered, this, [this] { actStepConfigurePrintersExecute(); });
    connect(actStepPrintLabels_, &QAction::triggered, this, [this] { actStepPrintLabelsExecute(); });
    connect(actStepPrintReport_, &QAction::triggered, this, [this] { actStepPrintReportExecute(); });
    connect(exit, &QAction::triggered, this, [this] { actExitExecute(); });
    connect(about, &QAction::triggered, this, [this] { actHelpAboutExecute(); });
    connect(actFinish_, &QAction::triggered, this, [this] { actFinishExecute(); });

    auto* menus = new QMenuBar(this);
    QMenu* file = menus->addMenu("&File");
    file->addAction(actRunTests_);
    file->addSeparator();
    file->addAction(printLabels);
    file->addAction(printReport);
    file->addAction(printerSetup);
    file->addSeparator();
    file->addAction(exit);
    menus->addMenu("&Help")->addAction(about);

    auto* client = new QWidget(this);
    client->setFixedSize(508, 240);
    lblFinalResults_ = MakeLabel(client, "lblFinalResults", "...", 16, 8, 476);
    lblFinalResults_->setAlignment(Qt::AlignCenter);
    auto* progress = new QGroupBox("Test Progress", client);
    progress->setGeometry(8, 32, 492, 56);
    progressBar_ = new QProgressBar(progress);
    progressBar_->setObjectName("ProgressBar1");
    progressBar_->setGeometry(12, 22, 468, 20);
    auto* results = new QGroupBox("Test Results", client);
    results->setGeometry(8, 96, 492, 100);
    lblPassed_ = MakeLabel(results, "lblPassed", "0 tests passed", 12, 22, 220);
    lblFailed_ = MakeLabel(results, "lblFailed", "0 tests failed", 12, 44, 220);
    lblSkipped_ = MakeLabel(results, "lblSkipped", "0 tests skipped", 12, 66, 220);
    lblResults_ = MakeLabel(results, "lblResults", "", 240, 22, 240);
    lblResults_->setWordWrap(true);
    lblResults_->setFixedHeight(62);
    lblResults_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnFinish_ = new QPushButton("&Finish", client);
    btnFinish_->setObjectName("btnFinish");
    btnFinish_->setGeometry(416, 206, 84, 26);
    btnFinish_->setDefault(true);
    connect(btnFinish_, &QPushButton::clicked, actFinish_, &QAction::trigger);
    // Clicks go to the action and its enabled state comes back, so code needs to change the action
    // alone.
    connect(actFinish_, &QAction::changed, btnFinish_, [this] { btnFinish_->setEnabled(actFinish_->isEnabled()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menus);
    layout->addWidget(client);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    startTimer_ = new QTimer(this);
    startTimer_->setSingleShot(true);
    startTimer_->setInterval(25);
    // The run starts from the event loop, not from within showEvent, and through the action, so it
    // takes the same path as the menu entry.
    connect(startTimer_, &QTimer::timeout, this, [this] {
        startTimer_->stop();
        actRunTests_->trigger();
    });
}

void TPfmTestBed::RegisterReadinessSuite()
{
    auto suite = std::make_unique<TTestSuite>(kSuiteName);
    suite->Add(std::make_unique<TVxDataValidationUnitTest>());
    suite->Add(std::make_unique<TVxDateTimeUnitTest>());
    suite->Add(MakeHttpUtilUnitTest ? MakeHttpUtilUnitTest() : std::make_unique<TMissingHttpUtilUnitTest>());
    suite->Add(std::make_unique<TfmTestBedUnitTest>(*this));
    // The registry now owns the suite, and one of its cases refers to this bed, which is why the
    // destructor unregisters it.
    RegisterTest(kRegisteredName, std::move(suite));
}

void TPfmTestBed::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window shown again by the window system (restored) does not run again.
    if (event->spontaneous()) return;
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    // A new listener for each showing; it points at the bed's own labels and strings_, so it must
    // not outlive the bed.
    listener_ = std::make_unique<TMyStatusListener>();
    listener_->PassLabel = lblPassed_;
    listener_->ErrorLabel = lblFailed_;
    listener_->FailLabel = lblSkipped_;
    listener_->ProgressBar = progressBar_;
    listener_->StatusDialog = statusDialog_.get();
    strings_.clear();
    listener_->Strings = &strings_;
    listener_->TestCount = static_cast<unsigned>(CountRegisteredTests());
    ResetResults();
    startTimer_->start();
}

void TPfmTestBed::ResetResults()
{
    const unsigned count = listener_ ? listener_->TestCount : static_cast<unsigned>(CountRegisteredTests());
    lblResults_->setText(QString::fromStdString("Running " + std::to_string(count) + " tests..."));
    if (listener_) listener_->Reset();
    // Lets the reset labels paint now, because the test run that follows is a plain call that
    // keeps this handler from returning to the event loop until it ends.
    QCoreApplication::processEvents();
}

std::string TPfmTestBed::LogFileName() const
{
    const std::string folder = dmUser ? dmUser->GetDataDir() : TPdmUser().GetDataDir();
    return folder + "/test.log";
}

void TPfmTestBed::SaveLog(const std::string& file) const
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : strings_) out << line << "\n";
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the stream's state below.
    out.close();
    if (!out) throw EVxException("Unable to write " + file + ".");
}

void TPfmTestBed::CentreDialog()
{
    // With the bed's centre at (500, 400) and a dialog of 300 by 200, whose rect centre is (149,
    // 99), the dialog goes to (351, 301).
    statusDialog_->move(geometry().center() - statusDialog_->rect().center());
}

void TPfmTestBed::actRunTestsExecute()
{
    if (!listener_) return;
    // 1 to 3.
    ResetResults();
    const std::string logFile = LogFileName();
    SetConfigBool("User.Update.Update on Exit", false);
    SetConfigString("User.Update.Program Update", "");
    // 4 to 6.
    RunRegisteredTests({listener_.get()});
    // Saved before the cancel is looked at, so a cancelled run leaves its log and its verdict too.
    // An unwritable file throws here and ends the handler before the verdict is stored.
    SaveLog(logFile);
    // 12 passed, 0 failed and 0 skipped store true; 11 passed and 1 skipped store false, as does a
    // run with no tests.
    SetConfigBool("User.AllTestsOK", listener_->TestOK());
    // 7.
    if (statusDialog_->GetIsCancelled()) {
        // Nothing is sent, and Finish keeps the state it had, disabled on a first run. Running the
        // tests again clears the cancel through Reset.
        lblResults_->setText("You canceled the tests.");
        return;
    }
    // 8.
    const std::string sending = "Sending the test results to Vextorial...";
    lblResults_->setText(QString::fromStdString(sending));
    statusDialog_->SetTask(sending);
    CentreDialog();
    // show() does not block, so the dialog is up while the call below works with it.
    statusDialog_->show();
    const bool sent = RunSecureCommTask(TReadinessTask::SendFile, logFile);
    statusDialog_->hide();
    // 9.
    if (!sent) {
        lblResults_->setText("Unable to send the test results to Vextorial.");
    } else {
        lblResults_->setText("The test results have been sent to Vextorial.");
        if (listener_->TestOK()) {
            SetConfigBool("User.AllTestsOK", true);
            lblFinalResults_->setText("All Tests Passed Successfully");
        }
    }
    // 10.
    actFinish_->setEnabled(true);
}

bool TPfmTestBed::RunSecureCommTask(TReadinessTask task, const std::string& argument)
{
    IOnlineService* online = NeighbourServices().online;
    if (!online) {
        // The run's own cancel check is already past, so marking the dialog here makes the bed
        // report a failed sending, not canceled tests. The next Reset takes the mark back.
        statusDialog_->SetIsCancelled(true);
        return false;
    }
    return online->RunReadinessTask(task, argument, *statusDialog_);
}

// Runs one printer step and sets its mark from the answer. Triggering a checkable action has
// already flipped the mark: an unchecked step arrives here checked, and a step that answers false
// is set back to unchecked.
void TPfmTestBed::RunPrinterStep(QAction* action, const std::function<bool()>& step)
{
    // A step that runs its own event loop can let a second trigger in. That one is turned away,
    // and since setChecked does not emit triggered, undoing the flip starts nothing.
    if (busy_) {
        action->setChecked(!action->isChecked());  // undo the trigger's flip
        return;
    }
    busy_ = true;
    // Clears the flag when the step throws too; otherwise later steps would be refused for good.
    struct TClearBusy {
        bool& busy;
        ~TClearBusy() { busy = false; }
    } clear {busy_};
    action->setChecked(step());
}

void TPfmTestBed::actStepConfigurePrintersExecute()
{
    RunPrinterStep(actStepConfigurePrinters_, [this] { return ChoosePrinters && ChoosePrinters(this); });
}

void TPfmTestBed::actStepPrintLabelsExecute()
{
    RunPrinterStep(actStepPrintLabels_, [this] {
        // Without a hook the mark stays off; with one the step counts as done when the hook
        // returns.
        if (!PrintTestLabels) return false;
        PrintTestLabels(this, false);
        return true;
    });
}

void TPfmTestBed::actStepPrintReportExecute()
{
    RunPrinterStep(actStepPrintReport_, [this] {
        if (!PrintTestReport) return false;
        PrintTestReport(this, false);
        return true;
    });
}

void TPfmTestBed::actExitExecute() { close(); }

void TPfmTestBed::actHelpAboutExecute()
{
    if (!dgAbout) {
        vxui::MessageDlg("The about dialog is not available.", vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
        return;
    }
    dgAbout->move(geometry().center() - dgAbout->rect().center());
    dgAbout->Execute();
}

void TPfmTestBed::actFinishExecute()
{
    if (actFinish_->isEnabled()) done(QDialog::Accepted);
}

void TPfmTestBed::ExitAfterException()
{
    SetConfigBool("User.AutoOpenLast", false);
    actExitExecute();
}

void TPfmTestBed::RecoverFromException()
{
    // The main window stays too: closing it would end the program.
    CloseOpenForms(QCoreApplication::instance(), {objectName(), "PfmMain"});
}

// QDialog sends accept, reject and the closing of a visible dialog through done, so Finish, Exit
// and Escape each clear the recent lists. The clearing comes first, since the base call hides the
// bed and ends a running exec().
void TPfmTestBed::done(int result)
{
    // The test list does not stay among the recent lists.
    if (PfmMain) PfmMain->ClearRecentLists();
    QDialog::done(result);
}

// TPfmTestBed: the readiness test bed a new installation runs ("-VXRT"). It
// runs the suite "Vextorial Readiness Tool" against the test list of the
// program folder, counts and shows the results, writes them to test.log in
// the data folder, sends the log to the maker's service and records in
// User.AllTestsOK (and the computer's Machine.AllTestsOK) whether every
// test passed. The print tests and the printer choice are at hand for the
// user meanwhile.
//
//   TPfmTestBed bed(PfmMain);
//   bed.exec();   // the run starts by itself once the window is shown
#pragma once

#include "session/seams/VxNeighbourServices.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TMyStatusListener;
class TPVxStatusDialog;
class TTestCase;

class TPfmTestBed : public QDialog {
public:
    static constexpr const char* kSuiteName = "Vextorial Readiness Tool";
    static constexpr const char* kRegisteredName = "Vextorial Roriravidev Readiness Tool";

    explicit TPfmTestBed(QWidget* parent = nullptr);
    ~TPfmTestBed() override;

    // What the program gives the bed; each may be unset where the part is
    // not in the build. The print tests take the bed and no wait.
    static std::function<bool(QWidget* owner, bool wait)> PrintTestLabels;
    static std::function<bool(QWidget* owner, bool wait)> PrintTestReport;
    // The parser's printer choice; true when all three raw printers have a name.
    static std::function<bool(QWidget* owner)> ChoosePrinters;
    // The URI parser's test case of the online services.
    static std::function<std::unique_ptr<TTestCase>()> MakeHttpUtilUnitTest;

    TPVxStatusDialog& StatusDialog() { return *statusDialog_; }
    // One of the bed's tasks on the main window's secure channel with the
    // bed's dialog; true when it neither failed nor was cancelled.
    bool RunSecureCommTask(TReadinessTask task, const std::string& argument);
    TMyStatusListener* Listener() const { return listener_.get(); }
    // The log lines of the last run.
    const std::vector<std::string>& LogLines() const { return strings_; }

    // ---- commands ----
    void actRunTestsExecute();
    void actStepConfigurePrintersExecute();
    void actStepPrintLabelsExecute();
    void actStepPrintReportExecute();
    void actExitExecute();
    void actHelpAboutExecute();
    void actFinishExecute();
    // Recovery after an exception reached the program while the bed is up.
    void ExitAfterException();
    void RecoverFromException();

    void ResetResults();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    QAction* MakeAction(const char* name, const char* text);
    void RunPrinterStep(QAction* action, const std::function<bool()>& step);
    void RegisterReadinessSuite();
    std::string LogFileName() const;
    void SaveLog(const std::string& file) const;
    void CentreDialog();
    void RecordAllTestsOK(bool passed);

    std::unique_ptr<TPVxStatusDialog> statusDialog_;
    std::unique_ptr<TMyStatusListener> listener_;
    std::vector<std::string> strings_;
    bool busy_ = false;
    bool running_ = false;  // the suite runs
    QTimer* startTimer_ = nullptr;
    QLabel* lblFinalResults_ = nullptr;
    QLabel* lblResults_ = nullptr;
    QLabel* lblPassed_ = nullptr;
    QLabel* lblFailed_ = nullptr;
    QLabel* lblSkipped_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* btnFinish_ = nullptr;
    QAction* actRunTests_ = nullptr;
    QAction* actStepConfigurePrinters_ = nullptr;
    QAction* actStepPrintLabels_ = nullptr;
    QAction* actStepPrintReport_ = nullptr;
    QAction* actFinish_ = nullptr;
};

// The test bed while it is shown (the program's recovery asks it first).
extern TPfmTestBed* PfmTestBed;

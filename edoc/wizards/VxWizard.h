// TPVxWizard: the base form of the step-by-step set-up wizards. A column of
// step titles on the left with check marks for the steps done and a
// progress bar, a title bar with the current step's name, one page per step
// on a stacked widget (page 0 is the "not configured" page) and the buttons
// Previous, Next and Cancel; Cancel becomes Done on the last step.
//
// A derived form hides the step labels it does not use and then calls
// FormCreate, so the number of steps is the number of step labels left
// visible. Callers set Logger, call setStep(0) and setStep(1) (or only
// setStep(1)) and show the form modally. Next is the only way forward; a
// derived form enables it when the current page is complete.
#pragma once

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TvxLogger;

class TPVxWizard : public QDialog {
public:
    static constexpr int kMaxSteps = 16;

    explicit TPVxWizard(QWidget* parent = nullptr);

    // ---- form ----
    QLabel* imgCheckMark;  // hidden; holds the check-mark picture
    QGroupBox *gbProgress, *gbTitle, *gbStep;
    QLabel *lblProgress, *lblStep;
    std::array<QLabel*, kMaxSteps> Labels{};  // Label1 .. Label16
    std::array<QLabel*, kMaxSteps> Images{};  // Image1 .. Image16
    QProgressBar* pbProgress;
    QStackedWidget* cxPageControl1;
    std::array<QWidget*, kMaxSteps + 1> TabSheets{};  // cxTabSheet0 .. cxTabSheet16
    QPushButton *Button1, *Button2, *Button3;
    QAction *actPrev, *actNext, *actCancel, *actDone;

    // ---- fields ----
    std::vector<QLabel*> StepLabels;
    std::vector<QLabel*> StepImages;
    TvxLogger* Logger = nullptr;
    int CurrentStep = 0;
    std::string NotConfiguredTitle;

    int StepCount() const { return static_cast<int>(StepLabels.size()); }
    void setStep(int n);

    // ---- events ----
    virtual void FormCreate();
    virtual void FormShow();
    // True when the form may close now (asks on a step between the first and the last).
    virtual bool FormCloseQuery();
    void actPrevExecute();
    void actNextExecute();
    void actCancelExecute();
    void actDoneExecute();

    // Which action Button3 carries now.
    QAction* Button3Action() const { return button3Action_; }

protected:
    // The page of a new step became active (the page control's change event).
    virtual void cxPageControl1Change() {}
    void LogError(const std::string& line) const;
    void LogInformation(const std::string& line) const;
    void LogWarning(const std::string& line) const;
    // The Windows user name of the log lines.
    static std::string UserName();
    void SetButton3Action(QAction* action);
    void ActivatePage(int step);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QAction* button3Action_ = nullptr;
    bool closingByAction_ = false;
};

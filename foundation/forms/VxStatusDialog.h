// TPVxStatusDialog: the one progress window of the program. Long
// operations create one (or use the program-wide one), show it modelessly
// and feed it task, progress, information and error lines from the main
// thread or, with ThreadedCall set, from a worker. The state lives under one
// lock; only the painting step, always on the main thread, moves it into
// the controls. Every line can be mirrored into a .zsl status log, with its
// control characters shown, never raw.
#pragma once

#include "base/VxCalendar.h"

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QEventLoop;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// Kinds of AddLine.
enum TVxStatusLineKind : int { slTask = 0, slInformation = 1, slProgress = 2, slError = 3 };

class TPVxStatusDialog : public QDialog {
public:
    using TNotifyEvent = std::function<void(TPVxStatusDialog* sender)>;

    explicit TPVxStatusDialog(QWidget* owner = nullptr);
    ~TPVxStatusDialog() override;

    // The program-wide dialog made at start-up; a new dialog takes its log.
    static TPVxStatusDialog* ProgramWide();
    static void SetProgramWide(TPVxStatusDialog* dialog);

    std::string GetTask() const;
    void SetTask(const std::string& task);
    std::int64_t GetMax() const;
    void SetMax(std::int64_t value);
    std::int64_t GetProgress() const;
    void SetProgress(std::int64_t value);
    std::vector<std::string> GetLines() const;
    bool GetIsCancelled() const;
    void SetIsCancelled(bool value);
    bool GetEnableCancel() const;
    void SetEnableCancel(bool value);
    void SetOnCancel(TNotifyEvent handler);
    bool GetThreadedCall() const;
    void SetThreadedCall(bool value);
    std::string GetLogFile() const;
    void SetLogFile(const std::string& path);
    void SetStatusLine2Visible(bool visible);
    void SetStatusLine3Visible(bool visible);

    // Writes the line to the status log (raising EVxException when the log
    // cannot be written) and updates the state by kind.
    void AddLine(const std::string& text, int kind);
    void AddInformation(const std::string& text) { AddLine(text, slInformation); }
    void AddProgress(const std::string& text) { AddLine(text, slProgress); }

    // Turns Cancel into Done, fills the bar and waits, processing events,
    // until the user has closed the dialog with Done. The wait sleeps until
    // something happens; a modal window up at the time does not hide the
    // dialog (it goes above it). When no one is there to press Done (see
    // SetNoOneToWaitFor) the dialog is hidden at once instead.
    void FinishAndWait();
    // True while FinishAndWait waits for Done.
    bool Waiting() const { return waitLoop_ != nullptr; }
    // Whether anyone could press Done; unset: the Unattended and Burn Test
    // run modes have no one. The program adds a run without a screen.
    static void SetNoOneToWaitFor(std::function<bool()> noOne);
    // Told each error line of every progress window, on the thread that
    // added it: a verb's run holds them as its reasons.
    static void SetErrorLineWatch(std::function<void(const std::string& line)> watch);

    static void BringFormToFront(QWidget* form);

    // The painting step: moves the guarded state into the controls.
    void UpdateControls();

    // Status line 1..3 as held (line 1 as shortened to fit).
    std::string StatusLine(int line) const;
    double BarScale() const;
    TDateTime LastActivity() const;

    // The Cancel action, as the button and Escape execute it.
    void actCancelExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void ApplyShowDetails(bool shown);
    void RequestRepaint();
    void WriteLogLine(const std::string& text, int kind) const;
    void SetMaxLocked(std::int64_t value);
    void SetProgressLocked(std::int64_t value);
    QString FitStatusLine1(const std::string& line);
    void ShowTexts(const std::string& task, const std::string& line1, const std::string& line2,
                   const std::string& line3, const std::string& caption, bool enabled);
    void RefreshDetails(const std::vector<std::string>& lines, bool reload);
    void KeepAboveModalWindow();

    mutable std::mutex lock_;
    std::string task_;
    std::string statusLines_[3];
    std::string buttonCaption_ = "&Cancel";
    bool enableCancel_ = true;
    bool isCancelled_ = false;
    TNotifyEvent onCancel_;
    bool threadedCall_ = false;
    std::string logFile_;
    std::int64_t max_ = 10;
    std::int64_t progress_ = 0;
    int barMax_ = 10;
    int barPosition_ = 0;
    double barScale_ = 1.0;
    std::vector<std::string> lines_;
    bool reload_ = true;
    TDateTime lastActivity_ = 0;

    std::atomic<bool> repaintPending_{false};
    QPointer<QWidget> owner_;
    bool ownerGiven_ = false;
    bool disabledOwner_ = false;
    bool activated_ = false;
    int memoLines_ = 0;

    QFrame* tabFrame_ = nullptr;
    QGroupBox* gbStatus_ = nullptr;
    QLabel* lblStatus_[3] = {};
    QProgressBar* pbProgress_ = nullptr;
    QGroupBox* gbDetails_ = nullptr;
    QPlainTextEdit* mmDetails_ = nullptr;
    QCheckBox* cbShowDetails_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QAction* actCancel_ = nullptr;
    QTimer* tmrIdle_ = nullptr;
    QEventLoop* waitLoop_ = nullptr;  // FinishAndWait's, while it waits
};

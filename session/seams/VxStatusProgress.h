// IVxStatusProgress: what the data modules ask of a progress dialog while
// they back up, restore, pack and unpack: the task, the step count, progress
// and information lines, the Cancel button and its handler, the second
// status line, and keeping the window alive during long loops.
//
// The data modules know nothing of widgets: the main window hands them an
// adapter over its TPVxStatusDialog (TVxStatusDialogProgress), tests and
// unattended runs a TVxPlainProgress that only keeps the state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IVxStatusProgress {
public:
    using TCancelHandler = std::function<void()>;

    virtual ~IVxStatusProgress() = default;

    virtual std::string GetTask() const = 0;
    virtual void SetTask(const std::string& task) = 0;
    virtual std::int64_t GetMax() const = 0;
    virtual void SetMax(std::int64_t value) = 0;
    virtual std::int64_t GetProgress() const = 0;
    virtual void SetProgress(std::int64_t value) = 0;

    // A progress line advances the bar by one step.
    virtual void AddProgress(const std::string& text) = 0;
    virtual void AddInformation(const std::string& text) = 0;

    virtual bool GetIsCancelled() const = 0;
    virtual void SetIsCancelled(bool value) = 0;
    virtual bool GetEnableCancel() const = 0;
    virtual void SetEnableCancel(bool value) = 0;
    // Called when the user presses Cancel (after IsCancelled is set).
    virtual TCancelHandler GetOnCancel() const = 0;
    virtual void SetOnCancel(TCancelHandler handler) = 0;
    // Not threaded: the dialog's setters keep the window alive themselves.
    virtual void SetThreadedCall(bool value) = 0;

    // The second status line, shown while a failure or cancel is reported.
    virtual void SetSecondLabelVisible(bool visible) = 0;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Turns Cancel into Done and waits until the user closes the dialog.
    virtual void FinishAndWait() = 0;
    // Lets the window repaint and take the Cancel press during long loops.
    virtual void ProcessMessages() = 0;
};

// The progress dialog of a data module's own run: the program's progress
// window when the program has its windows, else a TVxPlainProgress.
std::unique_ptr<IVxStatusProgress> NewStatusProgress();

// A progress that keeps its state and shows nothing. Cancel presses the
// Cancel button as the dialog would: sets IsCancelled and calls OnCancel.
// Thread-safe, so a test may cancel from another thread.
class TVxPlainProgress : public IVxStatusProgress {
public:
    std::string GetTask() const override;
    void SetTask(const std::string& task) override;
    std::int64_t GetMax() const override;
    void SetMax(std::int64_t value) override;
    std::int64_t GetProgress() const override;
    void SetProgress(std::int64_t value) override;
    void AddProgress(const std::string& text) override;
    void AddInformation(const std::string& text) override;
    bool GetIsCancelled() const override;
    void SetIsCancelled(bool value) override;
    bool GetEnableCancel() const override;
    void SetEnableCancel(bool value) override;
    TCancelHandler GetOnCancel() const override;
    void SetOnCancel(TCancelHandler handler) override;
    void SetThreadedCall(bool) override {}
    void SetSecondLabelVisible(bool) override {}
    void Show() override {}
    void Hide() override {}
    void FinishAndWait() override;
    void ProcessMessages() override;

    // The user's Cancel press.
    void Cancel();
    // Every line added since the last task, the task line first.
    std::vector<std::string> Lines() const;
    // Called from ProcessMessages; lets a caller act in the middle of a run.
    std::function<void(TVxPlainProgress&)> OnProcessMessages;

private:
    mutable std::recursive_mutex lock_;
    std::string task_ = "Working, please wait.";
    std::int64_t max_ = 10;
    std::int64_t progress_ = 0;
    bool cancelled_ = false;
    bool enableCancel_ = true;
    TCancelHandler onCancel_;
    std::vector<std::string> lines_ {"Working, please wait."};
};

// TVxStatusDialogProgress: the program's progress dialog (TPVxStatusDialog)
// as the data modules' IVxStatusProgress, so a backup or restore reports
// into the window the user sees and is cancelled from its button.
//
//   dmBackup->MakeProgressDialog = [owner] { return TVxStatusDialogProgress::Create(owner); };
//   TVxStatusDialogProgress progress(mainWindowDialog);   // or borrow one
#pragma once

#include "session/seams/VxStatusProgress.h"

#include <memory>

class QWidget;
class TPVxStatusDialog;

class TVxStatusDialogProgress : public IVxStatusProgress {
public:
    // Borrows `dialog`, which must outlive this object.
    explicit TVxStatusDialogProgress(TPVxStatusDialog& dialog);
    ~TVxStatusDialogProgress() override;
    // A new dialog owned by the result.
    static std::unique_ptr<IVxStatusProgress> Create(QWidget* owner = nullptr);

    TPVxStatusDialog& Dialog() { return dialog_; }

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
    TCancelHandler GetOnCancel() const override { return onCancel_; }
    void SetOnCancel(TCancelHandler handler) override;
    void SetThreadedCall(bool value) override;
    void SetSecondLabelVisible(bool visible) override;
    void Show() override;
    void Hide() override;
    void FinishAndWait() override;
    void ProcessMessages() override;

private:
    TPVxStatusDialog& dialog_;
    std::unique_ptr<TPVxStatusDialog> owned_;
    TCancelHandler onCancel_;
};

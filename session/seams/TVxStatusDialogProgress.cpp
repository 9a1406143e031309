// TVxStatusDialogProgress: IVxStatusProgress over TPVxStatusDialog (see
// TVxStatusDialogProgress.h).
#include "session/seams/TVxStatusDialogProgress.h"

#include "foundation/forms/VxStatusDialog.h"

#include <QApplication>
#include <QCoreApplication>

// Adapts a TPVxStatusDialog to IVxStatusProgress, passing nearly every call straight to the
// dialog, which holds the task, counts and cancel state. Only the cancel handler is also kept
// here, for GetOnCancel and the destructor. The dialog is either borrowed through the constructor
// or owned through Create. NewStatusProgress chooses between this adapter and a TVxPlainProgress.
TVxStatusDialogProgress::TVxStatusDialogProgress(TPVxStatusDialog& dialog) : dialog_(dialog) {}

TVxStatusDialogProgress::~TVxStatusDialogProgress()
{
    // A borrowed dialog lives on after this object, so a handler set here is taken off before what
    // it captured can go. An owned dialog still exists at this point, as members are destroyed
    // after this body.
    if (onCancel_)
        dialog_.SetOnCancel(nullptr);
}

std::unique_ptr<IVxStatusProgress> TVxStatusDialogProgress::Create(QWidget* owner)
{
    auto dialog = std::make_unique<TPVxStatusDialog>(owner);
    auto progress = std::make_unique<TVxStatusDialogProgress>(*dialog);
    // Moving the pointer leaves the dialog itself in place, so the reference bound above stays
    // valid.
    progress->owned_ = std::move(dialog);
    return progress;
}

std::string TVxStatusDialogProgress::GetTask() const { return dialog_.GetTask(); }
void TVxStatusDialogProgress::SetTask(const std::string& task) { dialog_.SetTask(task); }
std::int64_t TVxStatusDialogProgress::GetMax() const { return dialog_.GetMax(); }
void TVxStatusDialogProgress::SetMax(std::int64_t value) { dialog_.SetMax(value); }
std::int64_t TVxStatusDialogProgress::GetProgress() const { return dialog_.GetProgress(); }
void TVxStatusDialogProgress::SetProgress(std::int64_t value) { dialog_.SetProgress(value); }
void TVxStatusDialogProgress::AddProgress(const std::string& text) { dialog_.AddProgress(text); }
void TVxStatusDialogProgress::AddInformation(const std::string& text) { dialog_.AddInformation(text); }
bool TVxStatusDialogProgress::GetIsCancelled() const { return dialog_.GetIsCancelled(); }
void TVxStatusDialogProgress::SetIsCancelled(bool value) { dialog_.SetIsCancelled(value); }
bool TVxStatusDialogProgress::GetEnableCancel() const { return dialog_.GetEnableCancel(); }
void TVxStatusDialogProgress::SetEnableCancel(bool value) { dialog_.SetEnableCancel(value); }
void TVxStatusDialogProgress::SetThreadedCall(bool value) { dialog_.SetThreadedCall(value); }
void TVxStatusDialogProgress::SetSecondLabelVisible(bool visible) { dialog_.SetStatusLine2Visible(visible); }
void TVxStatusDialogProgress::Show() { dialog_.show(); }
void TVxStatusDialogProgress::Hide() { dialog_.hide(); }
// Where no one would press Done the dialog goes at once (see
// TPVxStatusDialog::FinishAndWait) and the run goes on to log its failure.
void TVxStatusDialogProgress::FinishAndWait() { dialog_.FinishAndWait(); }

void TVxStatusDialogProgress::SetOnCancel(TCancelHandler handler)
{
    onCancel_ = std::move(handler);
    // The dialog's callback holds its own copy of the handler. An empty handler is not wrapped,
    // since calling an empty std::function throws.
    if (onCancel_)
        dialog_.SetOnCancel([handler = onCancel_](TPVxStatusDialog*) { handler(); });
    else
        dialog_.SetOnCancel(nullptr);
}

void TVxStatusDialogProgress::ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

std::unique_ptr<IVxStatusProgress> NewStatusProgress()
{
    // Widgets need a QApplication; the cast gives null for a plain QCoreApplication and for none
    // at all.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return TVxStatusDialogProgress::Create();
    return std::make_unique<TVxPlainProgress>();
}

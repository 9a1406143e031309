/*
 * Shows the start reasons or, for type 2, the stop reasons in a grid, and replaces the base
 * editor's add, edit and remove with versions that respect locked rows. The constructor binds the
 * rows, key range and transaction of the type, so one object serves one type for its whole life.
 * Buttons, double click and keys lead to the same three actions, and each of them first tests
 * whether its button is enabled. EnableButtons therefore decides what is allowed, and it must run
 * after every change of row or data.
 */
#include "listconfig/tables/TPdgStartStopReasons.h"

#include "foundation/data/TVxDataSource.h"
#include "listconfig/editors/ListEditorShape.h"
#include "listconfig/tables/TPdgEditStartStopReason.h"
#include "listconfig/tables/TPdmStartStop.h"
#include "platform/ui/MessageBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

TPdgStartStopReasons::TPdgStartStopReasons(TPdmStartStop& data, int reasonType, QWidget* parent)
    : TPdgListEditor(reasonType == 2 ? "Configure Stop Reasons" : "Configure Start Reasons", parent),
      data_(data),
      reasonType_(reasonType)
{
    setObjectName("PdgStartStopReasons");
    Rows = &data_.Reasons(reasonType_);
    KeyField = TPdmStartStop::KeyField(reasonType_);
    FirstKey = 1;
    LastKey = TPdmStartStop::LastReason;
    LimitMessage = LimitText(reasonType_);
    const std::string caption = reasonType_ == 2 ? "Stop Reason" : "Start Reason";
    Columns = {{KeyField, "No."}, {TPdmStartStop::TextField(reasonType_), caption}};
    // The dialog gets the reasons of both types, and ReasonType tells it which one is being
    // edited. The actions ignore the returned result and look at the dataset's state instead.
    ShowEditDialog = [this](TPdgListEditor& editor) {
        TPdgEditStartStopReason dialog(data_.Reasons(1), data_.Reasons(2), &editor);
        dialog.ReasonType = reasonType_;
        return dialog.exec() == QDialog::Accepted;
    };
    SetTransaction(&data_.Transaction(reasonType_));
    OpenWhenFirstActivated = true;
    Events().OnChange = [this](TVxDataEvents&) { EnableButtons(); };
    // The shape's own Add, Edit and Remove know nothing of the locked reasons.
    for (const char* name : {"actAdd", "actEdit", "actRemove"}) QObject::disconnect(Button(name), nullptr, this, nullptr);
    // These connections must follow the disconnect above, which cuts every link from the buttons
    // to this object.
    QObject::connect(Button("actAdd"), &QPushButton::clicked, this, [this] { actAddReason(); });
    QObject::connect(Button("actEdit"), &QPushButton::clicked, this, [this] { actEditReason(); });
    QObject::connect(Button("actRemove"), &QPushButton::clicked, this, [this] { actRemoveReason(); });
    QObject::disconnect(Grid(), &QTableWidget::cellDoubleClicked, this, nullptr);
    QObject::connect(Grid(), &QTableWidget::cellDoubleClicked, this, [this] { actEditReason(); });
    QObject::connect(Grid(), &QTableWidget::currentCellChanged, this, [this] { EnableButtons(); });
    Grid()->installEventFilter(this);
}

std::string TPdgStartStopReasons::LimitText(int reasonType)
{
    return reasonType == 2 ? "There is a limit of 15 stop reasons." : "There is a limit of 15 start reasons.";
}

void TPdgStartStopReasons::FormActivate()
{
    TPdgListEditor::FormActivate();
    EnableButtons();
}

bool TPdgStartStopReasons::Locked()
{
    const int key = CurrentKey();
    return key == 1 || key == 2;
}

// ChangeEvent runs first, so the button states set after it are the ones that last.
void TPdgStartStopReasons::EnableButtons()
{
    ChangeEvent();
    const bool rows = Rows->Active() && !Rows->IsEmpty();
    const bool editable = rows && !Locked();
    Button("actEdit")->setEnabled(editable);
    Button("actRemove")->setEnabled(editable);
    // The count comes from the grid, not the dataset, so the actions call RefreshGrid before they
    // come here.
    Button("actAdd")->setEnabled(Grid()->rowCount() < TPdmStartStop::LastReason);
    Button("actApply")->setEnabled(Events().Modified());
}

void TPdgStartStopReasons::actAddReason()
{
    if (!Button("actAdd")->isEnabled()) return;
    const int number = FirstFreeNumber(ColumnNumbers(*Rows, KeyField), FirstKey, LastKey);
    // Zero means that no number between FirstKey and LastKey is free.
    if (number == 0) {
        vxui::MessageDlg(LimitMessage, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return;
    }
    Rows->Append();
    Rows->FieldByName(KeyField).SetAsInteger(number);
    VxDataSetChanged(*Rows);
    ShowEditDialog(*this);
    // A row still in insert state was never posted by the dialog, so it is dropped. Locate below
    // then looks for a number that is gone, and its result is not used.
    if (Rows->State() == TVxDataSetState::dsInsert) Rows->Cancel();
    RefreshGrid();
    Locate(number);
    EnableButtons();
}

void TPdgStartStopReasons::actEditReason()
{
    // Double click and Enter arrive here without passing the button, so both its state and the
    // lock are tested.
    if (!Button("actEdit")->isEnabled() || Locked()) return;
    const int key = CurrentKey();
    Rows->Edit();
    VxDataSetChanged(*Rows);
    ShowEditDialog(*this);
    if (Rows->State() == TVxDataSetState::dsEdit) Rows->Cancel();
    RefreshGrid();
    Locate(key);
    EnableButtons();
}

void TPdgStartStopReasons::actRemoveReason()
{
    if (!Button("actRemove")->isEnabled() || Locked()) return;
    // The number is read before the delete, while the doomed row is still the current one.
    const int reason = CurrentKey();
    const int count = data_.MemoCount(reasonType_, reason);
    const std::string question = "Are you sure you want to remove this record?";
    const std::string text =
        count == 0 ? "This record is not referenced by any memo records.\r\n\n" + question
                   : "This record is referenced by " + std::to_string(count) + " memo records. " + question +
                         "\r\n\nIf you choose Yes, then the reason code for all " + std::to_string(count) +
                         " memo records will be set to 1.";
    if (vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, this) != vxui::mrYes) return;
    // Memo records are moved off the reason before its row goes, so none is left pointing at a
    // deleted reason.
    if (count > 0) data_.ResetMemos(reasonType_, reason);
    Rows->Delete();
    VxDataSetChanged(*Rows);
    RefreshGrid();
    EnableButtons();
}

bool TPdgStartStopReasons::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the key from the grid even when the action declined to do anything.
    if (watched == Grid() && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: actEditReason(); return true;
        case Qt::Key_Insert: actAddReason(); return true;
        case Qt::Key_Delete: actRemoveReason(); return true;
        default: break;
        }
    }
    return TPdgListEditor::eventFilter(watched, event);
}

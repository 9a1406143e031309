// TPdgListEditor and TPdgEditRow: the list dialog and the edit dialog every
// list table editor is made of. The list dialog shows the rows of one
// dataset in a read-only grid with Add, Edit, Remove (and Up, Down for an
// ordered table), OK, Cancel and Apply over an edit controller on the data
// module's own transaction; the edit dialog edits the current row, which
// stays pending in that transaction until the list dialog applies.
//
// An editor of a table sets the dataset, key, order and master fields, the
// columns and the edit dialog, then either shows the list dialog or calls an
// entry operation (AddMaster, EditMaster, RemoveMaster) that returns a key.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;
class TVxFBDataSet;
class TVxFBTransaction;

struct TListColumn {
    std::string field;
    std::string title;
    bool checkBox = false;  // a "T"/"F" column shown and toggled as a check box
};

class TPdgListEditor : public TPVxDialog {
public:
    TPdgListEditor(const std::string& caption, QWidget* parent = nullptr);
    ~TPdgListEditor() override;

    // What the table's editor sets before use.
    TVxFBDataSet* Rows = nullptr;        // the rows shown
    TVxFBDataSet* Resequence = nullptr;  // key and order column only, for Up and Down
    std::string KeyField, OrderField, MasterField;
    int MasterKey = 0;                   // the master of child rows
    std::vector<TListColumn> Columns;
    std::vector<std::string> RequiredFields;  // OK needs them filled
    // Small keys a user sees: the first free number of [first, last].
    int FirstKey = 0, LastKey = 0;
    std::string LimitMessage;            // shown when every key is taken
    bool Ordered() const { return Resequence != nullptr && !OrderField.empty(); }
    // The edit dialog on the current row; true when it closed with OK.
    std::function<bool(TPdgListEditor&)> ShowEditDialog;
    // The text a column shows for the current row, when it is not the
    // field's own text (a position, a mark shown as words).
    std::function<std::string(TPdgListEditor&, const TListColumn&)> CellText;
    // Whether the current row may be edited and removed (every row when unset).
    std::function<bool(TPdgListEditor&)> RowEditable;
    // Asked before the current row is removed; removes nothing when false
    // (removes without asking when unset).
    std::function<bool(TPdgListEditor&)> ConfirmRemove;
    // When set, Up and Down show their renumbering in a progress dialog
    // with this task.
    std::string ResequenceTask;
    // Runs after the grid's current row changed (a dialog's own enabling).
    std::function<void()> RowChanged;
    // Enter edits, Insert adds and Delete removes in the grid.
    bool GridKeys = false;
    // A check-box column clicked on the current row.
    std::function<void(TPdgListEditor&, const std::string& field)> ToggleCheck;
    // The dialog's first activation opens the rows as they are now in its
    // controller and shows them (an editor shown on its own; one reached
    // through an entry operation opens them there).
    bool OpenWhenFirstActivated = false;

    void SetTransaction(TVxFBTransaction* transaction);
    // A dialog shown on behalf of another one on the same transaction works
    // through that one's controller (a transaction has one controller).
    void ShareController(TVxDataEvents* owner) { shared_ = owner; }
    TVxDataEvents& Events() { return shared_ ? *shared_ : events_; }

    // Entry operations over a master table.
    int AddMaster();
    int EditMaster(int key);
    int RemoveMaster(int key);

    // Handlers.
    void FormActivate() override;
    virtual void actAddExecute();
    virtual void actEditExecute();
    virtual void actRemoveExecute();
    void actUpExecute() { MoveUpOrDown(true); }
    void actDownExecute() { MoveUpOrDown(false); }
    void MoveUpOrDown(bool up);
    virtual void actOKExecute();
    virtual void actCancelExecute();
    virtual bool actApplyExecute();
    bool FormCloseQuery();
    void ChangeEvent();
    void CellClick(int row, int column);
    void TitleClick();
    void MouseDown();
    void DblClick();

    // The grid, filled from Rows; the current grid row follows the dataset.
    void RefreshGrid();
    int CurrentKey();
    bool Locate(int key);
    QTableWidget* Grid() const { return grid_; }
    QPushButton* Button(const std::string& name) const;

    static constexpr const char* RemoveQuestion = "Are you sure you want to remove this record?";

protected:
    // The question before a removal as a warning with Yes and No; true on Yes.
    bool AskToRemove(const std::string& question);
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RequiredFilled();
    // Appends a row with the first free small key; false (after the limit
    // message) when every key is taken.
    bool AppendNumbered();
    void SyncDataSetToGrid();

    TVxDataEvents events_;
    TVxDataEvents* shared_ = nullptr;
    QTableWidget* grid_ = nullptr;
    std::map<std::string, QPushButton*> buttons_;
    bool cellClicked_ = false;
    bool filling_ = false;
    bool opened_ = false;
};

// The edit dialog of one row: a text edit per field, on the current row of
// the list dialog's dataset.
class TPdgEditRow : public TPVxDialog {
public:
    TPdgEditRow(const std::string& caption, TVxFBDataSet& rows, const std::vector<TListColumn>& fields,
                QWidget* parent = nullptr);

    void FormShow();
    bool actOKExecute();
    void actCancelExecute();
    void FormClose() override;
    QLineEdit* Edit(const std::string& field) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string designCaption_;
    TVxFBDataSet& rows_;
    std::vector<TListColumn> fields_;
    std::map<std::string, QLineEdit*> edits_;
};

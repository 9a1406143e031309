// TPdgSublist ("Sublist "): one sublist of the list, its name, its SQL
// condition on the address table, where it is active, its optional mail
// entry point, and a live preview of the addresses it selects. The entry
// operations add, edit and remove sublists and switch their flags for the
// Configure List dialog's Sublists page.
//
// The condition is the user's own SQL by design. It passes the sublist
// condition rules before it is previewed or saved, and the preview runs in a
// read-only transaction; a refused or failing condition is never saved.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TPdmSublist;

class TPdgSublist : public TPVxDialog {
public:
    TPdgSublist(TPdmSublist& data, QWidget* parent = nullptr);
    ~TPdgSublist() override;

    // The dialog itself; shown modally unless a test answers it. True on OK.
    std::function<bool(TPdgSublist&)> ShowDialog = [](TPdgSublist& d) { return d.exec() == QDialog::Accepted; };

    // Entry operations.
    int AddSublist();
    int EditSublist(int number);
    int RemoveSublist(int number);
    void ToggleSublistActive(int number);
    void ToggleSublistShopper(int number);
    void ToggleSublistSampling(int number);

    // Handlers.
    void FormShow();
    void ChangeEvent();
    bool actApplyExecute();
    void actOKExecute();
    void actCancelExecute();
    // False when the condition was refused or the database failed it.
    bool RefreshPreview();
    bool PreviewFailed() const { return previewFailed_; }

    QLineEdit* NameEdit() const { return edName_; }
    QPlainTextEdit* ConditionMemo() const { return mmCondition_; }
    QTableWidget* PreviewGrid() const { return grdPreview_; }
    QPushButton* Button(const std::string& name) const;
    TVxDataEvents& Events() { return events_; }

    static constexpr const char* LimitMessage = "You are not allowed to have more than 75 sublists.";
    static constexpr const char* RemoveQuestion = "Are you sure you want to remove this record?";

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void OpenSublist(int number);
    void ToggleFlag(int number, const char* field);
    void ReadControls();
    void WriteControls();
    void FillMailEntries();
    void FillPreviewRows(int count);

    TPdmSublist& data_;
    TVxDataEvents events_;
    std::string designCaption_ = "Sublist ";
    bool previewFailed_ = false;
    bool busy_ = false;      // a toggle runs
    bool reading_ = false;   // controls are being filled from the row
    QLineEdit* edName_ = nullptr;
    QPlainTextEdit* mmCondition_ = nullptr;
    QCheckBox *cbActive_ = nullptr, *cbShopper_ = nullptr;
    QComboBox* lcbMailEntry_ = nullptr;
    QTableWidget* grdPreview_ = nullptr;
    QPushButton *btnOK_ = nullptr, *btnCancel_ = nullptr, *btnApply_ = nullptr;
};

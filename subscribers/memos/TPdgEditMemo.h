// TPdgEditMemo ("Edit Memo"): adds, edits or shows one memo of the
// subscriber on the screen. A memo dated on or before the last close of
// issue can no longer change: it opens as "View Memo", read only. Bundle
// and route memos must be dated after the last close. Each run opens and
// closes its own controller; what it saves is committed at once.
#pragma once

#include "base/VxCalendar.h"
#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"

#include <string>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QAction;
class TPdmEditMemo;
class TPdmMemos;
class TVxFBDataSet;

class TPdgEditMemo : public TPVxDialog {
public:
    enum TMode { mdNone = 0, mdAdd = 1, mdEdit = 2 };

    TPdgEditMemo(TPdmMemos& memos, TPdmEditMemo& memo, QWidget* parent = nullptr);

    // The subscriber whose memos these are (the screen's record row).
    void SetSubscriber(TVxFBDataSet* record) { subscriber_ = record; }
    // The window the dialog centres on.
    void SetOwner(QWidget* owner) { owner_ = owner; }

    int AddMemo();
    // The current memo of the memo list.
    int EditMemo();
    // Removes the current memo of the memo list and commits.
    int DeleteMemo();

    // ---- the handlers (callable without a screen) ----
    void SetMode(TMode mode) { mode_ = mode; }
    void FormShow();
    // The date rule; false when the picked date was refused.
    bool DateRule();
    void EnableControls();
    void actApplyExecute();
    void actOKExecute();
    void actCancelExecute();
    // Closes the run's controller (asking about unsaved changes).
    void FinishRun();
    void cmbRouteTypeChange(const std::string& key);
    void cmbRouteChange(int routeId);
    void cmbTypeChange(int memoType);
    void SetPickedDate(TDateTime date);
    void SetLine(int line, const std::string& text);

    bool IsViewOnly() const { return viewOnly_; }
    bool IsManager() const { return manager_; }
    std::string RouteType() const { return routeType_; }
    int Route() const;
    TDateTime PickedDate() const;
    QAction* OKAction() const { return actOK_; }
    QAction* ApplyAction() const { return actApply_; }
    QDateEdit* DatePicker() const { return dtpDate_; }
    QComboBox* TypeCombo() const { return cmbType_; }
    QComboBox* RouteCombo() const { return cmbRoute_; }
    TVxDataEvents& Events() { return events; }
    static TDateTime LastCloseDate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void Prepare();
    void NewMemo(TVxFBDataSet& memo);
    void SetReadOnly(bool readOnly);
    void ShowMemo();
    void SelectRoute(int routeId);
    int RunModal(TMode mode);

    TPdmMemos& memos_;
    TPdmEditMemo& memo_;
    TVxFBDataSet* subscriber_ = nullptr;
    QWidget* owner_ = nullptr;
    TVxDataEvents events;
    TMode mode_ = mdNone;
    bool manager_ = false;
    bool viewOnly_ = false;
    bool loading_ = false;
    std::string routeType_ = "0";

    QComboBox* cmbType_ = nullptr;
    QDateEdit* dtpDate_ = nullptr;
    QLineEdit* edLines_[3] = {};
    QLabel* lblRouteType_ = nullptr;
    QComboBox* cmbRouteType_ = nullptr;
    QComboBox* cmbRoute_ = nullptr;
    QAction* actOK_ = nullptr;
    QAction* actApply_ = nullptr;
};

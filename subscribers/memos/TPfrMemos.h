// TPfrMemos: the "Memos" tab of the subscriber screen: the subscriber's
// memos, newest first, and Add, Edit (View for a memo that can no longer
// change) and Remove through the memo dialog. Memos are saved apart from
// the subscriber's own changes, so the tab refuses to work while those are
// unsaved.
#pragma once

#include "foundation/data/VxDataEvents.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QTableWidget;
class TPdgEditMemo;
class TPdmEditMemo;
class TPdmMemos;
class TVxFBDataSet;

class TPfrMemos : public QFrame {
public:
    explicit TPfrMemos(QWidget* parent = nullptr);
    ~TPfrMemos() override;

    // The memos of the subscriber in `record` (the screen's record row).
    void Load(TVxFBDataSet& record);
    void Unload();
    bool IsLoaded() const;

    // Whether the subscriber screen holds unsaved changes.
    std::function<bool()> SubscriberModified;

    void actAddExecute();
    void actEditExecute();
    void actRemoveExecute();
    void EnableDisableControls();
    void MDBGrid1CellClick(int row);
    void MDBGrid1DblClick();
    void MDBGrid1MouseDown();
    void MDBGrid1TitleBtnClick();
    void MDBGrid1ColEnter();

    QTableWidget* Grid() const { return grid_; }
    QAction* AddAction() const { return actAdd_; }
    QAction* EditAction() const { return actEdit_; }
    QAction* RemoveAction() const { return actRemove_; }
    TPdgEditMemo& Dialog() { return *dialog_; }
    TPdmMemos& Memos() { return *memos_; }

private:
    void Reopen(bool first, const TVxFBValue* memoId);
    void FillGrid();
    bool Refused(const char* text);

    std::unique_ptr<TPdmMemos> memos_;
    std::unique_ptr<TPdmEditMemo> memo_;
    std::unique_ptr<TPdgEditMemo> dialog_;
    TVxDataEvents events;
    std::vector<TVxFBValue> ids_;
    bool cellClicked_ = false;
    bool filling_ = false;
    QTableWidget* grid_ = nullptr;
    QAction* actAdd_ = nullptr;
    QAction* actEdit_ = nullptr;
    QAction* actRemove_ = nullptr;
};

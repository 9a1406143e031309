// TPdgExtraEmail ("Extra Email"): the subscriber's further e-mail
// addresses, added, edited and removed one at a time through
// TPdgExtraEmailAddress ("Extra Email Address") and kept pending until
// Apply or OK commits them; Cancel or closing discards them.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"
#include "subscribers/userfields/RowEditDialog.h"

#include <functional>
#include <memory>

class QAction;
class QListWidget;
class TPVxDBTextEdit;
class TPdmExtraEmail;
class TVxFBDataSet;
class TVxFBDataSource;

class TPdgExtraEmailAddress : public TRowEditDialog {
public:
    TPdgExtraEmailAddress(TVxFBDataSource& source, QWidget* parent = nullptr);

    void FormShow();
    void UpdateOK();
    TPVxDBTextEdit* Edit() const { return edit_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TPVxDBTextEdit* edit_ = nullptr;
};

class TPdgExtraEmail : public TPVxDialog {
public:
    TPdgExtraEmail(TPdmExtraEmail& dm, QWidget* parent = nullptr);
    ~TPdgExtraEmail() override;

    // The subscriber whose addresses these are.
    void SetAddressID(int addressId) { addressId_ = addressId; }

    // The address dialog on the current row; its modal result. Tests and
    // scripts may replace it.
    std::function<int(TPdgExtraEmailAddress&)> ShowAddress;

    // ---- the handlers (callable without a screen) ----
    void OpenList();
    void CloseList();
    void EnableActions();
    void actAddExecute();
    void actEditExecute();
    void actRemoveExecute();
    void actOKExecute();
    void actCancelExecute();
    void actApplyExecute();
    // Selects the row of the list.
    void SelectRow(int row);

    QListWidget* List() const { return list_; }
    QAction* Action(const char* name) const;
    TVxDataEvents& Events() { return events; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    void FillList();
    void RunAddress();

    TPdmExtraEmail& dm_;
    TVxDataEvents events;
    std::unique_ptr<TVxFBDataSource> source_;
    std::unique_ptr<TPdgExtraEmailAddress> address_;
    int addressId_ = 0;
    QListWidget* list_ = nullptr;
};

// TPdgUserDefined ("Configure User Defined Fields"): the list's
// definitions of the eight user-defined fields, each added or edited in
// TPdgEditUDF (a name and a type) and kept pending until Apply or OK.
// Removing a definition leaves the subscribers' stored values alone.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"
#include "subscribers/userfields/RowEditDialog.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QTableWidget;
class TPVxDBTextEdit;
class TPdmUserDefined;
class TVxFBDataSource;

class TPdgEditUDF : public TRowEditDialog {
public:
    TPdgEditUDF(TVxFBDataSource& source, QWidget* parent = nullptr);

    void FormActivate();
    void EnableDisableControls();
    void DBLookupComboBox1Click(int typeId);
    TPVxDBTextEdit* NameEdit() const { return edName_; }
    QComboBox* TypeCombo() const { return cmbType_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* cmbType_ = nullptr;
    TPVxDBTextEdit* edName_ = nullptr;
};

class TPdgUserDefined : public TPVxDialog {
public:
    TPdgUserDefined(TPdmUserDefined& dm, QWidget* parent = nullptr);
    ~TPdgUserDefined() override;

    // The definition dialog on the current row; its modal result. Tests
    // and scripts may replace it.
    std::function<int(TPdgEditUDF&)> ShowDefinition;

    // ---- the handlers (callable without a screen) ----
    void FormActivate();
    void eventsChange();
    void actAddExecute();
    void actEditExecute();
    void actRemoveExecute();
    void actApplyExecute();
    void actOKExecute();
    void actCancelExecute();
    bool FormCloseQuery();
    void SelectRow(int row);

    QTableWidget* Grid() const { return grid_; }
    QAction* Action(const char* name) const;
    TVxDataEvents& Events() { return events; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FillGrid();

    TPdmUserDefined& dm_;
    TVxDataEvents events;
    std::unique_ptr<TVxFBDataSource> source_;
    std::unique_ptr<TPdgEditUDF> definition_;
    std::map<int, std::string> typeNames_;
    QTableWidget* grid_ = nullptr;
};

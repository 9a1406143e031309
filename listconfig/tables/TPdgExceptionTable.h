// TPdgExceptionTable: the list's postal exception tables, one tab per table
// of the chosen ids and types, on the common list editor shape; the ordered
// sack order tables add Up, Down and Insert Group Break. TPdgEditDatum
// ("Edit Datum") edits one entry: a destination and its ZIP, or a group
// break's mail entry point.
#pragma once

#include "listconfig/editors/TPdgListEditor.h"
#include "listconfig/tables/TPdmExceptionTables.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabBar;

class TPdgEditDatum : public TPVxDialog {
public:
    TPdgEditDatum(TPdmExceptionTables& data, QWidget* parent = nullptr);

    bool AllowSCF = false, AllowADC = false, AllowOMX = false, AllowMADC = false;
    bool IsGroupBreak = false;
    std::string Table;

    void FormShow();
    void teZipCodeChange();
    bool actOKExecute();
    void actCancelExecute();
    void FormClose() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    QLineEdit* ZipEdit() const { return teZipCode_; }
    QRadioButton* Destination(char letter) const;  // 'S', 'A', 'O', 'M' or 0 for Other
    QComboBox* MailEntryList() const { return lcbMailEntry_; }
    QPushButton* OkButton() const { return btnOK_; }
    bool DebugShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string NewDatum() const;
    void ShowDebug(bool shown);

    TPdmExceptionTables& data_;
    QLabel *lblDestination_ = nullptr, *lblZip_ = nullptr, *lblRouteHint_ = nullptr, *lblMailEntry_ = nullptr,
           *lblMailEntryHint_ = nullptr, *lblDebug_ = nullptr;
    QLineEdit* teZipCode_ = nullptr;
    QRadioButton *rbSCF_ = nullptr, *rbADC_ = nullptr, *rbOMX_ = nullptr, *rbMADC_ = nullptr, *rbOther_ = nullptr;
    QComboBox* lcbMailEntry_ = nullptr;
    QPushButton *btnOK_ = nullptr, *btnCancel_ = nullptr;
};

class TPdgExceptionTable : public TPdgListEditor {
public:
    TPdgExceptionTable(TPdmExceptionTables& data, QWidget* parent = nullptr);

    std::string Title;
    std::set<int> TableSet;  // ids 1..11 shown whatever their type
    std::set<int> TypeSet;   // types 1..5 whose tables are shown

    // The edit dialog; shown modally unless a test answers it.
    std::function<bool(TPdgEditDatum&)> ShowDatumDialog = [](TPdgEditDatum& d) { return d.exec() == QDialog::Accepted; };

    void FormShow();
    void FormDeactivate();
    void FormClose() override;
    void TabControl1Change(int index);
    void actGroupBreakExecute();
    void EnableGroupBreak();
    // The table ids of the tabs, in tab order.
    const std::vector<int>& TabTables() const { return tabTables_; }
    QTabBar* Tabs() const { return tabs_; }
    QPushButton* GroupBreakButton() const { return btnGroupBreak_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool EditDatum(bool groupBreak);

    TPdmExceptionTables& data_;
    std::vector<TExceptionTable> tables_;
    std::vector<int> tabTables_;
    QTabBar* tabs_ = nullptr;
    QPushButton* btnGroupBreak_ = nullptr;
};

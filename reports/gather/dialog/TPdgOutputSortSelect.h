// TPdgOutputSortSelect: the "advanced" dialog of a report run. Before the
// report gathers its records the user may replace its sort fields and add
// up to eight select conditions of his own; Continue writes them into the
// current definition (sort slots from 2452, the user select at 2469).
//
//   TPdgOutputSortSelect dialog(mainForm);
//   if (!dialog.Execute(exec, name, entry.AdvanceSort, entry.AdvanceSelect))
//       cancel the report;
//
// The field lists come from the report symbol table; "Show All" widens them
// and is kept in List.Print.ShowAll. The form's logic sits in plain methods
// that tests call under the offscreen platform.
#pragma once

#include "foundation/forms/VxDialog.h"
#include "reports/engine/symbols/ReportSymbols.h"

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
struct TReportExecute;

class TPdgOutputSortSelect : public TPVxDialog {
public:
    explicit TPdgOutputSortSelect(QWidget* parent = nullptr);

    // True when the user continued, false when the report is to be cancelled.
    bool Execute(TReportExecute& engine, const std::string& reportName, bool sortAllowed, bool selectAllowed);

    // The steps of Execute and of the buttons, for the form and for tests.
    void Prepare(TReportExecute& engine, const std::string& reportName, bool sortAllowed, bool selectAllowed);
    void FillFieldLists();
    // 0 stored, 1 cancel the report, 2 show again.
    int StoreChoices();
    void ResetSelectRows();
    static void SelectMatchingItem(TSymbolCode token, QComboBox* box);
    // The item text of a symbol in the field lists.
    static std::string FieldItemText(const ReportSymbol& symbol, bool showAll);

    void bttn_continueClick();
    void bbtn_cancelClick();
    void Button1Click();
    void CB_ShowAllMouseUp();
    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    QGroupBox* gbSort = nullptr;
    QGroupBox* gbSelect = nullptr;
    std::array<QComboBox*, 15> ComboBox {};      // ComboBox1 .. ComboBox15 at 0 .. 14
    std::array<QComboBox*, 8> cb_condition {};
    std::array<QLineEdit*, 8> ed_select {};      // ed_select2, ed_select4 .. ed_select16
    std::array<QComboBox*, 8> cb_AndOrEnd {};
    QCheckBox* CB_ShowAll = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* bttn_continue = nullptr;
    QPushButton* bbtn_cancel = nullptr;

private:
    QComboBox* SortBox(int n) const { return ComboBox[static_cast<std::size_t>(8 + n - 1)]; }
    void ClearControls();
    void LoadSortSlots();
    void LoadUserSelect();
    void FocusFirst();

    TReportExecute* engine_ = nullptr;
    bool sortAllowed_ = true;
    bool selectAllowed_ = true;
};

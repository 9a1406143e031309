// TPdgTotalsCrossTabs: asks the totals report for its row kind, column kind
// and date definition. Every Execute starts from the first item of each
// list; "OK" hands back the three choices and the row and column captions.
//
//   TPdgTotalsCrossTabs dialog(mainWindow);
//   TTotalsChoice choice;
//   if (!dialog.Execute(choice)) cancel the report;
#pragma once

#include "foundation/forms/VxDialog.h"
#include "reports/gather/totals/TotalsCrossTabs.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;

class TPdgTotalsCrossTabs : public TPVxDialog {
public:
    explicit TPdgTotalsCrossTabs(QWidget* parent = nullptr);

    // Shows the dialog modally; true on "OK". On "Cancel" the choice is
    // zeros and empty captions.
    bool Execute(TTotalsChoice& choice);
    // The lists back at their first items (the start of every Execute).
    void ResetChoices();
    // What the lists hold now.
    TTotalsChoice CurrentChoice() const;

    void Button1Click();
    void Button2Click();

    QTabWidget* Tabs = nullptr;
    QGroupBox* ReportOptions = nullptr;
    QComboBox* CB_ROW = nullptr;
    QComboBox* CB_COLUMN = nullptr;
    QComboBox* CB_DATE_DEF = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// Installs the dialog as the totals report's question (centred on the
// active window).
void InstallTotalsCrossTabsDialog();

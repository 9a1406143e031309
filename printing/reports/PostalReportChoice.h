// The small dialogs of report printing: the close date of a postage
// statement (TpdgPostalReport, "Postage Statements"), the report set a
// subdivided report prints again (TpdgSetChoices, "Set Choices") and the
// Job ID and Mailing Group ID of the special cancel (TpdgSPCForm,
// "Special PostalOne! Cancel").
#pragma once

#include "base/VxCalendar.h"
#include "foundation/forms/VxDialog.h"

#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPdmList;

// The close dates a statement is offered for, newest first: the "ZX"
// (3541) or "ZY" (3602) close dates paired with the statement rows ("0K",
// "0U"); a statement printed within 14 days, or of a close younger than 14
// days, is offered with "*  -  printed already", an older printed one not
// at all. At most 30 items.
std::vector<std::string> PostalStatementDates(TPdmList& list, bool forms3541, bool forms3602, TDateTime today);

// A close date item of that list chosen: the statement run takes its date
// (and counts the statement as printed when the item says so).
void UseStatementCloseDate(const std::string& item);

// The REPORT_TYPE naming set `number` (1..5) of a report; empty for a
// report without sets.
std::string ReportSetKey(const std::string& reportID, int number);

class TpdgPostalReport : public TPVxDialog {
public:
    explicit TpdgPostalReport(QWidget* owner = nullptr);
    // True when a close date was chosen; it becomes the run's close date
    // (and the statement counts as printed when it was).
    bool Execute(bool forms3541, bool forms3602, bool show);

    QGroupBox* rg_postagereports;
    QRadioButton* items[30];
    QPushButton *btnOK, *btnCancel;

private:
    QButtonGroup* group_;
};

class TpdgSetChoices : public TPVxDialog {
public:
    explicit TpdgSetChoices(QWidget* owner = nullptr);
    // The set key; empty when cancelled or none applies.
    std::string Execute();

    std::string SetReportID;
    QGroupBox* rg_setchoice;
    QRadioButton* sets[5];
    QPushButton *btnContinue, *btnCancel;
};

class TpdgSPCForm : public QDialog {
public:
    explicit TpdgSPCForm(QWidget* owner = nullptr);
    bool Execute(std::string& jobID, std::string& mailingGroupID);

    QLineEdit *Edit1, *Edit2;
    QPushButton *Button1, *Button2;
};

// The program's dialogs, made at first use.
bool ChoosePostalReportCloseDate(bool forms3541, bool forms3602, bool show, QWidget* owner);
std::string ChooseReportSet(const std::string& reportID, QWidget* owner);

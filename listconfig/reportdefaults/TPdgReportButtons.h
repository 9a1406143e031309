// TPdgReportButtons: "Default Report Values" (Tools | Default Report
// Values...). The user picks one of sixteen reports and answers its
// questions once; the answers are saved into the open list's copy of the
// report and are where later runs of it start from.
//
//   TPdgReportButtons dialog(mainForm);
//   dialog.LoadButtons();
#pragma once

#include "foundation/forms/VxDialog.h"

#include <array>
#include <string>

class QGroupBox;
class QPushButton;
class QRadioButton;

// The sixteen reports, in the order of the buttons.
constexpr int kDefaultValueReports = 16;
extern const std::array<const char*, kDefaultValueReports> kDefaultValueReportIDs;

// Loads the report's definition over the list's copy, asks its questions
// in the defaults mode and, when confirmed, saves the answers (and carries
// them to the reports that take them over). False when cancelled.
bool EditReportDefaults(const std::string& alphaReportID);

class TPdgReportButtons : public TPVxDialog {
public:
    explicit TPdgReportButtons(QWidget* parent = nullptr);

    // Fills the captions on first use, then shows the dialog.
    void LoadButtons();
    // The captions from the list's report names ("N/A" for a missing one).
    void LoadCaptions();
    void actReportPickedExecute();
    // Edits the defaults of the checked report; the dialog stays open.
    void actOKExecute();
    void actCancelExecute();

    QGroupBox* gbReports = nullptr;
    std::array<QRadioButton*, kDefaultValueReports> RadioButton {};
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;

private:
    bool captionsLoaded_ = false;
};

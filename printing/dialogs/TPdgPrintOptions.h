// TPdgPrintOptions ("Single Report Print Options"): print one label, bundle
// or page, restart from a label or page, or a range, as the caller allows.
// Page choices become the page-range text of the three print engines.
// TPdgSelectPages ("Choose Pages") is the simpler page form the program
// makes at start and does not otherwise use.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Bits of AllowedChoices.
enum : std::uint16_t {
    pcLabel = 1 << 2,
    pcBundle = 1 << 3,
    pcPage = 1 << 4,
    pcRestartBySubscriber = 1 << 5,
    pcRestartByPage = 1 << 6,
    pcRangeOfSubscribers = 1 << 7,
    pcRangeOfPages = 1 << 8,
};

class TPdgPrintOptions : public TPVxDialog {
public:
    explicit TPdgPrintOptions(QWidget* owner = nullptr);

    std::uint16_t AllowedChoices = 0;
    // 2 post cards, 3 invoices, 4 pages, other values labels.
    int ItemKind = 0;
    // 0 nothing, 2 one label, 3 one bundle, 4 one page, 5 restart from a
    // subscriber, 6 from a page, 7 range of subscribers, 8 of pages.
    std::uint8_t PrintMode = 0;
    int FromNumber = 0;
    int ToNumber = 0;

    void FormActivate() override;
    void actContinueExecute();
    void actCancelExecute();
    void UpdateContinue();
    void ClearOneChoices();
    // The page-range text of a mode and its numbers.
    static std::string PageRangeText(int printMode, int fromNumber, int toNumber);

    QRadioButton *rbOne, *rbLabel, *rbBundle, *rbPage, *rbRestart, *rbRange;
    QLineEdit *edLabel, *edBundle, *edPage, *edRestart, *edFrom, *edTo;
    QLabel *lblLabelHelp, *lblBundleHelp, *lblPageHelp, *lblRestart, *lblRestartHelp, *lblRangeFrom, *lblRangeTo,
        *lblRangeHelp;
    QPushButton *Button1, *Button2;

private:
    void Choose(QRadioButton* choice, QLineEdit* edit);
    bool continueEnabled_ = false;
};

class TPdgSelectPages : public QDialog {
public:
    explicit TPdgSelectPages(QWidget* owner = nullptr);
    void FormActivate();
    void actOKExecute() { done(QDialog::Accepted); }
    void actCancelExecute() { done(QDialog::Rejected); }

    QLineEdit *teFirst, *teLast, *tePageRanges;
};

// The program's one print options form, made at first use.
TPdgPrintOptions& PrintOptionsDialog();

// TPdgCloseContractor: Task | Bill Contractors. Shows the last bill date and
// the end dates of the fixed billing periods that the next issue allows,
// and closes the bill of every contractor for the chosen period.
#pragma once

#include "foundation/forms/VxDialog.h"
#include "listconfig/billing/ContractorBillRules.h"

#include <array>

class IVxStatusProgress;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TPdgCloseContractor : public TPVxDialog {
public:
    explicit TPdgCloseContractor(QWidget* parent = nullptr);

    // Prepares and shows the dialog; true when a bill was closed and saved.
    bool Execute();
    // Steps before showing: false (after the error box) when there is nothing to bill.
    bool Prepare();
    // Bills the chosen period; the dialog closes with OK when saved, Cancel when not.
    void CloseBill();
    void CloseBill(IVxStatusProgress& progress);
    void actCancelExecute();

    // The next issue after `limit` by the list's publication schedule (0 when none).
    static TDateTime NextIssueAfter(TDateTime limit);
    // The last bill date key's date (0 when unset) and its writing.
    static TDateTime LastBillKey();
    static void SetLastBillKey(TDateTime date);

    static constexpr const char* kNothingToBill =
        "No close contractor date or no closed issues with billing information.\n\nClose contractor task cancelled.";
    static constexpr const char* kNoPeriod =
        "Please choose the billing period (one of the dates shown, or Other:) before closing the bill.";

    QLabel* Label4 = nullptr;
    QCheckBox* cb_cbf = nullptr;
    // 1 Week, 2 Weeks, 4 Weeks, Twice Monthly, Monthly, Other (Frequency 1 to 6).
    std::array<QRadioButton*, 6> periodButtons {};
    std::array<QLabel*, 5> dateLabels {};
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* bbtn_CloseBill = nullptr;
    QPushButton* bttn_cancel = nullptr;

    TDateTime LastBillDate() const { return lastBillDate_; }
    const TBillEndDates& EndDates() const { return endDates_; }

private:
    // The chosen period's number (1 to 6) and end date; 0 when none can be billed.
    int ChosenPeriod(TDateTime& end) const;

    TDateTime lastBillDate_ = 0;
    TBillEndDates endDates_;
};

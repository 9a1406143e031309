// TPdgRemoveRate ("Remove Rate?"): a rate that subscribers still hold is
// removed only with a replacement rate of the same type for them, or the
// user turns to editing the rate instead.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TPdmRates;

enum class TRemoveRateChoice { rrcNone, rrcEdit, rrcReplace };

class TPdgRemoveRate : public TPVxDialog {
public:
    TPdgRemoveRate(TPdmRates& data, QWidget* parent = nullptr);

    int RateId = 0;
    std::string RateName;
    int Holders = 0, ActiveHolders = 0;
    TRemoveRateChoice Choice = TRemoveRateChoice::rrcNone;
    int ReplacementRateId = -1;

    void FormShow();
    void UpdateYesAction();
    bool actOKExecute();
    void actCancelExecute();
    void actEditExecute();

    QComboBox* Replacements() const { return lcbRates_; }
    QLabel* AssignedLabel() const { return lblAssigned_; }
    QPushButton* YesButton() const { return btnYes_; }

    static constexpr const char* NoReplacementMessage = "You must select a replacement rate before choosing Yes.";

protected:
    void showEvent(QShowEvent* event) override;

private:
    TPdmRates& data_;
    QGroupBox* gbRate_ = nullptr;
    QLabel *lblAssigned_ = nullptr, *lblAction_ = nullptr;
    QComboBox* lcbRates_ = nullptr;
    QPushButton* btnYes_ = nullptr;
};

// TPdgChooseRate ("Choose a Rate"): which subscribers the expiration-date
// recalculation works on, one subscription rate or all rates. Its result is
// the chosen rate's identifier, 0 for all rates.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

class TPdgChooseRate : public TPVxDialog {
public:
    explicit TPdgChooseRate(QWidget* parent = nullptr);

    // Reads the subscription rates of the open list and returns to
    // all-rates mode (the showing's step).
    void Prepare();
    int Result() const { return result_; }

    // "All rates" checked or cleared by the user.
    void cbAllRatesClick(bool checked);
    // A rate picked in the list.
    void cmbRateChange();
    // Closes with OK unless a single rate is asked for and none chosen.
    void actOKExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AllRatesMode();
    int CurrentKey() const;

    int result_ = 0;
    QCheckBox* cbAllRates_ = nullptr;
    QComboBox* cmbRate_ = nullptr;
    QLabel* lblRate_ = nullptr;
};

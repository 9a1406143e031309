// TVxIncomeService: the income bookkeeping as the main window reaches it
// (IIncomeService): the conversions of a list opening, the due test of
// Calculate Income and the Calculate Income and Estimate Income commands
// with their questions.
#pragma once

#include "session/seams/VxNeighbourServices.h"

class TVxIncomeService : public IIncomeService {
public:
    void ConvertIncome(TvxLogger* logger) override;
    bool IsEarnedIncomeDue() override;
    void CalculateIncome(QWidget* owner, const std::string& userName) override;
    void EstimateIncome(QWidget* owner) override;
};

// The days between the last calculation and today under which Calculate
// Income asks before it runs again.
constexpr int kRecentIncomeRunDays = 22;

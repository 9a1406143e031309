// VxEarnedIncomeTask: Task > Calculate Income. RunEarnedIncomeTask settles
// the dates of the next monthly run (from the income book itself, or from
// a date the user picks), records the run's time span in the list's
// settings, runs the monthly close in the list transaction, runs the
// earned income reports and moves the settings on to the next month.
// IsEarnedIncomeDue tells the main window whether a run is due.
#pragma once

#include "base/VxCalendar.h"
#include "subscribers/income/VxIncomeModel.h"

#include <functional>
#include <string>

class QWidget;

// The texts a run is called with.
struct TEarnedIncomeDates {
    std::string RunDate, Period, Month;
};

// With automatic dates: the month of the newest income row, up to the
// same day of the next month.
TEarnedIncomeDates AutomaticIncomeDates(TDateTime newestIncomeDate);
// A picked run date more than 10 whole days from today (either way).
bool PickedDateTooFar(TDateTime picked, TDateTime today);

// Asks for the run date; false when the user cancelled. The program's is
// the "Pick a Date" dialog; tests install their own.
using TPickRunDate = std::function<bool(TDateTime& picked)>;
TPickRunDate SetRunDatePicker(TPickRunDate picker);

// `date` is handed to the run, which does not use it. The month's rows,
// its archived reports and the next month's dates are committed together.
// Raises when the run, a report or a write fails or the month is refused;
// the list transaction is then rolled back and none of them is written
// (only the time span recorded before the run stays).
void RunEarnedIncomeTask(IncomeContext& context, TDateTime date, QWidget* owner = nullptr);

bool IsEarnedIncomeDue();

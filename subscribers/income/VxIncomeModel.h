// VxIncomeModel: what every income routine shares: the one process-wide
// income context, the settings the routines read, and the month texts.
//
// The income book is TBL_INCOME_TRANSACTION: one row per subscriber and
// month, dated the month's first day, with the opening unearned balance
// (UNEARNED), the month's payments (PAY_TM), refunds (REFUND), what was
// earned (EARNED) and the closing balance (UNEARNEDNM). Payment codes as the
// income code reads them: 1 sets the expiration, 2..30 payments, 31
// extension or restart, 34 service credit days, 35 refund, 37 restart
// marker, 96 special earned-income value, 97 unearned-balance record, 98
// service credit record. Rows with DELETED "T" never count.
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"

#include <memory>
#include <string>
#include <vector>

class TvxLogger;

// The one record passed first to every income routine.
struct IncomeContext {
    TvxLogger* Logger = nullptr;           // set when a list is opened
    bool Unattended = false;               // no message boxes from a run
    TDateTime PartialStart = 0;            // List.Accounting.EarnedIncome.PartialStartDate of the run
    TDateTime StartOfRecords = 0;          // 01/01/1947: the start of a subscriber without a start date
    TDateTime StartDate = 0;               // the current subscriber's start (or StartOfRecords)
    bool PartialStartSet = false;
    bool HasMonthIncome = false;
    bool HasMonthConversion = false;
    bool OneMonthBack = false;             // the set-up starts one month before the last close
    // Payments a run cannot use; exists from a monthly run until the close
    // of issue has read it, or the run found it empty.
    std::unique_ptr<std::vector<std::string>> InvalidPayments;
};

// The program's context, made on first use with StartOfRecords set.
IncomeContext& TheIncomeContext();
// A context as the program starts it: StartOfRecords 01/01/1947, flags false.
void ResetIncomeContext(IncomeContext& context);

// The settings the per-subscriber routines read.
struct TIncomeSettings {
    bool Enabled = false;           // List.Accounting.EarnedIncome.Enabled
    bool EIConverted = false;       // List.Accounting.EarnedIncome.EIConverted
    TDateTime LastCloseDate = 0;    // List.LastCloseIssueDate read as a date; 0 when empty
    bool UseDistricts = false;      // List.Tax.UseDistricts
};
// From the program's configuration; all off without one.
TIncomeSettings ReadIncomeSettings();

// The days in the `months` months before `date`: date − AddMonthsClamped(−months, date), truncated.
int DaysInMonthsBefore(int months, TDateTime date);
// "mm/01/yyyy" of the month of `date`.
std::string MonthStartText(TDateTime date);
// "mm/dd/yyyy" of the last day of the month of `date`.
std::string MonthEndText(TDateTime date);

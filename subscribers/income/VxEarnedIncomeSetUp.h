// VxEarnedIncomeSetUp: opening the income book of a list. For every active
// paying subscriber the set-up estimates the unearned income at the start
// of a month from the subscriber's payments since the month before (or,
// without any, from its rate) and inserts the subscriber's first income
// row with that opening balance and a daily rate. The monthly run then
// carries the balances forward.
//
//   // Tools > Estimate Income: this month, committed by the set-up.
//   int rows = SetUpEarnedIncome(TheIncomeContext(), "Weekly.zcl", true, false, WorkingNow());
#pragma once

#include "base/VxCalendar.h"
#include "subscribers/income/VxIncomeModel.h"

#include <string>

// The first day of the month to set up: that of `date` when it is after
// 01/01/1900, else that of List.LastCloseIssueDate (one month earlier
// with the context's OneMonthBack).
TDateTime IncomeSetUpDate(const IncomeContext& context, TDateTime date);

// Sets up the month of `date` (see IncomeSetUpDate); `label` names the
// list in the progress task. With `ownTransaction` the rows are committed
// at the end (rolled back when a statement fails); without it the caller
// commits. `useListTransaction` works in the list's transaction ibtList
// instead of the income module's ibtUEIncm. Needs the open list (dmList).
// Returns the number of rows inserted.
int SetUpEarnedIncome(IncomeContext& context, const std::string& label, bool ownTransaction,
                      bool useListTransaction, TDateTime date);

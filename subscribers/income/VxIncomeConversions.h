// VxIncomeConversions: the one-time conversions that bring the income book
// of an older list to the form of the earned income method. Each is
// guarded by a flag under List.Accounting.EarnedIncome and does nothing
// once its flag is set; the list opening runs them in this order:
//   ConvertIncomeTransactions (SCDays): the service balance of the two
//       newest income months turned from an amount into days
//   AddEarnedIncomePayments (EIConverted): a code 97 "Amount Conversion"
//       record of each unearned balance and a code 98 "SC Conversion"
//       record of each service balance of the newest month
//   CorrectIncomeConversion (EIConversionFix, EIConversionFix2): the days
//       and amounts of those records recomputed
// Each works in the list's transaction ibtList and ends with a commit that
// keeps it (or a rollback of the same kind when it is cancelled).
#pragma once

#include "subscribers/income/VxIncomeModel.h"

void ConvertIncomeTransactions(IncomeContext& context);
// A payment without a known term cancels the whole conversion: nothing is
// left behind and it is tried again at the next opening.
void AddEarnedIncomePayments(IncomeContext& context);
void CorrectIncomeConversion(IncomeContext& context);

// The three in their order, as the list opening runs them.
void RunIncomeConversions(IncomeContext& context);

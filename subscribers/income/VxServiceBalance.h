// VxServiceBalance: one subscriber's unearned income. GetServiceBalance is
// the balance the subscriber screen shows and the refunds may give back;
// CalculateMonthUnearned the earned-income method's closing balance of one
// month (shared with the monthly run); EstimateUnearnedIncome the estimate
// when the bookkeeping has nothing for the subscriber; UpdateSubscriberIncome
// re-prices the balance as days when the subscriber's rate changed.
//
// All read through PdmUEIncm (which must exist) and the List. settings; ids
// and dates always go to the database as bound parameters. Only the two
// routines that post a payment row write, in the list's transaction ibtList,
// which the caller commits or rolls back.
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"
#include "subscribers/income/VxIncomeModel.h"

#include <cstdint>

class TVxFBQuery;

// Never negative, in whole cents.
Currency GetServiceBalance(IncomeContext& context, std::int32_t addressId);

// The closing unearned balance of the month starting `monthStart` (whole
// cents, never negative; the summed income, unrounded, when a "Promo Rate
// Fix" record of the next month start is met). `dailyRate` and
// `serviceDays` hold their last values on return. `payments` and `aux` are
// free queries on the caller's transaction; their texts are replaced.
Currency CalculateMonthUnearned(IncomeContext& context, std::int32_t addressId, std::int32_t paidDays,
                                Currency openingUnearned, Currency& dailyRate, Currency fallbackDailyRate,
                                TDateTime monthStart, TDateTime cutDate, TDateTime expiration, Currency& serviceDays,
                                TVxFBQuery& payments, TVxFBQuery& aux);

// The expiration a restarted subscriber had at the close of issue of the
// day `ctime` of its restart row, or 0 (`aux` is a free query; its text is replaced).
TDateTime RestartExpiration(TVxFBQuery& aux, std::int32_t id, TDateTime ctime);

// Never negative, in whole cents.
Currency EstimateUnearnedIncome(IncomeContext& context, std::int32_t addressId);

// The subscriber's new expiration date after a rate change; posts the
// "Rate Code Change" record (code 97) unless the balance is 0.
TDateTime UpdateSubscriberIncome(IncomeContext& context, std::int32_t addressId);

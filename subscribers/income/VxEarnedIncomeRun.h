// VxEarnedIncomeRun: the monthly close of the income book. CloseIssueIncome
// completes every earning subscriber's row of one month (earned income,
// payments, refunds, extension values, closing balance, service credit
// days, flags) and creates the next month's rows that carry the closing
// balances. New subscribers get their first month's row, a changed
// delivery type moves the balance to a new row, a special earned-income
// value set on the subscriber is taken out of the balance.
//
// The subscribers, the period's payments, the month's unearned-balance
// records and the month's income rows are read once each, as four cursors
// ordered by ADDRESS_ID and merged. Everything is written in the list's
// transaction ibtList, which the caller starts and commits; the run never
// commits. A month whose next-month rows exist already is refused before
// anything is written, so a second close cannot double the book.
//
//   std::string period = "10/01/2024", month = "10/01/2024";
//   bool corrected = false;
//   int result = CloseIssueIncome(TheIncomeContext(), "11/01/2024", period, month, corrected);
//   // period == "11/01/2024", month == "11/01/2024"; commit ibtList
#pragma once

#include "base/VxException.h"
#include "subscribers/income/VxIncomeModel.h"

#include <cstdint>
#include <string>

// The result: at least one month row of a new subscriber or one next-month
// row was inserted; or none was.
constexpr int kIncomeRowsInserted = 1;
constexpr int kIncomeNothingInserted = -2;

// The month asked for was closed already (its next-month rows exist).
class EIncomeMonthClosed : public EVxException {
public:
    using EVxException::EVxException;
};

// Closes the month holding `month` ("mm/dd/yyyy") up to the day before
// `runDate`; refunds dated `period` count as the period's. On return
// `period` is the run date and `month` the first day of the next month,
// both "mm/dd/yyyy". Needs the open list (dmList) and the income data
// module (PdmUEIncm). Raises EIncomeMonthClosed before writing when the
// month was closed already. Then clears the partial start date
// (List.Accounting.EarnedIncome.PartialStartDate) through the
// configuration service.
int CloseIssueIncome(IncomeContext& context, const std::string& runDate, std::string& period, std::string& month,
                     bool& corrected);
// The same run, leaving the partial start date to the caller: the close of
// issue clears it in its own transaction, so that a close that fails keeps it.
int CloseIncomeMonth(IncomeContext& context, const std::string& runDate, std::string& period, std::string& month,
                     bool& corrected);

// The line of one payment the run cannot use: the id right-aligned in ten
// characters and the reason, "       123   Invalid Payment".
std::string InvalidPaymentLine(std::int64_t addressId, const std::string& reason);
// The line of one subscriber's spurious service credit days taken off.
std::string SpuriousCreditLine(std::int64_t addressId, Currency days);

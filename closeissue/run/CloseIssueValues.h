// Process-wide values of the close that other parts (the steps, the reports,
// the renewal notices) read while it runs.
#pragma once

#include "base/VxCalendar.h"

#include <string>

namespace closeissue {
extern TDateTime CurrentIssueDate;   // 01/01/0001 outside a close
extern TDateTime PreviousCloseDate;
extern std::string NewspaperCloseDate;  // "mm/dd/yyyy", empty: not closed in this run
extern std::string ShopperCloseDate;
extern std::string MailingDate;
extern TDateTime LastIncomeDate;
// Expiration dates of the renewal step: current, new, sample, complimentary, requester.
extern TDateTime ExpirationDates[5];
}  // namespace closeissue

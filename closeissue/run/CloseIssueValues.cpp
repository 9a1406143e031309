// The close's process-wide values (see CloseIssueValues.h).
#include "closeissue/run/CloseIssueValues.h"

namespace closeissue {
TDateTime CurrentIssueDate = EncodeDate(1, 1, 1);
TDateTime PreviousCloseDate = EncodeDate(1, 1, 1);
std::string NewspaperCloseDate;
std::string ShopperCloseDate;
std::string MailingDate;
TDateTime LastIncomeDate = 0;
TDateTime ExpirationDates[5] = {0, 0, 0, 0, 0};
}  // namespace closeissue

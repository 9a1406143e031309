#include "reports/gather/income/EarnedIncome.h"

#include "platform/fb/TVxFBQuery.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"

#include <algorithm>
#include <cctype>

namespace {

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

bool IncomeMonthRange(const std::string& answer, TIncomeMonth& range)
{
    const std::string month = answer.substr(0, 2);
    const std::string year = answer.size() > 3 ? answer.substr(3, 4) : std::string();
    if (month < "01" || month > "12" || year < "1980" || year > "3000")
        return false;
    // The dates are bound, so they must be real numbers ("2'x" passes the
    // text comparison above).
    if (month.size() != 2 || year.size() != 4 || !AllDigits(month) || !AllDigits(year))
        return false;
    const int y = std::stoi(year);
    const int m = std::stoi(month);
    range.First = EncodeDate(y, m, 1);
    range.Last = EncodeDate(y, m, DaysInMonth(y, m));
    return true;
}

void GatherEarnedIncome(std::uint8_t& result)
{
    GatherRun.RecordSource = 34;
    TIncomeMonth range;
    if (!IncomeMonthRange(ReportAnswer(1), range)) {
        GatherInformation("Invalid month and year.\r\n\r\nEarned Income Report Cancelled");
        result = kGatherNothing;
        return;
    }
    const TVxLines lines {
        "Select * ",
        "From TBL_INCOME_TRANSACTION join TBL_ADDRESS on TBL_INCOME_TRANSACTION.ADDRESS_ID = TBL_ADDRESS.ADDRESS_ID",
        "Where (TRANSACTION_DATE >= :FIRST_DATE) and (TRANSACTION_DATE <= :LAST_DATE) ",
        AnswerYes(4) ? "Order by DELIVERY_TYPE_ID, TBL_ADDRESS.ADDRESS_ID, TRANSACTION_DATE "
                     : "Order by TBL_ADDRESS.ADDRESS_ID, TRANSACTION_DATE ",
    };
    TVxFBQuery& query = SetSelectText("ibq_RFile1", lines);
    BindDate(query, "FIRST_DATE", range.First);
    BindDate(query, "LAST_DATE", range.Last);
    WriteGatherDebugFile("eisrt.txt", lines);
    if (result != kGatherCancelled && result != kGatherNothing)
        OpenAndCheckRecords(result, query);
}

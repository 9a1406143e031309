// VxIncomeModel: the income context, the settings and the month texts.
#include "subscribers/income/VxIncomeModel.h"

#include "foundation/config/utConfig.h"
#include "foundation/text/VxDateTime.h"
#include "session/list/VxMainConfig.h"

#include <cmath>

IncomeContext& TheIncomeContext()
{
    static IncomeContext context = [] {
        IncomeContext made;
        ResetIncomeContext(made);
        return made;
    }();
    return context;
}

void ResetIncomeContext(IncomeContext& context)
{
    // Fields not set here, such as Logger, StartDate and InvalidPayments, keep what they hold, so
    // calling this on a context in use does not blank it.
    context.StartOfRecords = EncodeDate(1947, 1, 1);
    context.PartialStartSet = false;
    context.HasMonthIncome = false;
    context.HasMonthConversion = false;
}

TIncomeSettings ReadIncomeSettings()
{
    TIncomeSettings settings;
    if (!ConfigTree) return settings;
    settings.Enabled = GetConfigBool("List.Accounting.EarnedIncome.Enabled");
    settings.EIConverted = GetConfigBool("List.Accounting.EarnedIncome.EIConverted");
    settings.LastCloseDate = StrToDateLenient(GetConfigString("List.LastCloseIssueDate"));
    settings.UseDistricts = GetConfigBool("List.Tax.UseDistricts");
    return settings;
}

int DaysInMonthsBefore(int months, TDateTime date)
{
    // From 04/01/2023 one month back is 03/01/2023, which gives 31.
    return static_cast<int>(std::trunc(date - AddMonthsClamped(-months, date)));
}

std::string MonthStartText(TDateTime date)
{
    const std::string text = PadDateText(DateToStrUS(date));
    // Relies on the padded text having its day at characters 3 and 4: 03/17/2023 becomes 03/ plus
    // 01 plus /2023.
    return text.substr(0, 3) + "01" + text.substr(5, 5);
}

std::string MonthEndText(TDateTime date)
{
    const VxDateParts parts = DecodeDate(date);
    // The month's first day plus its length less one: 02/01/2024 + 29 - 1 is 02/29/2024.
    const TDateTime last = EncodeDate(parts.year, parts.month, 1) + DaysInMonth(parts.year, parts.month) - 1;
    return FormatDateTimeUS("mm/dd/yyyy", last);
}

// The subscriber checks (see VxSubscriberValidation.h).
#include "subscribers/record/VxSubscriberValidation.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"

namespace {

// Turns the entered texts into message lines in a fixed order and joins them for display; an empty
// list means no rule failed. Texts are trimmed before they are parsed, and dates are compared only
// once they have passed the date test, so an invalid date yields its own message and no
// comparison.
bool IsDate(const std::string& text)
{
    return IsValidDateText(Trim(text));
}

TDateTime DateOf(const std::string& text)
{
    return StrToDateLenient(Trim(text));
}

}  // namespace

std::vector<std::string> SubscriberValidationLines(const TSubscriberEntries& e)
{
    std::vector<std::string> lines;
    if (e.TaxDistrictsOn && e.State == "KS") {
        if (Trim(e.TaxDistrict).empty())
            lines.push_back("Tax districts are enabled, but this in-state subscriber\r\ndoes not have a tax district.");
        // The exempt district needs no amount. A blank district with a zero amount gives both tax
        // lines.
        if (!(e.TaxAmount > Currency()) && Trim(e.TaxDistrict) != kTaxExemptDistrict)
            lines.push_back("Tax districts are enabled, but this in-state subscriber\r\ndoes not have a tax amount.");
    }
    if (!Trim(e.BeginDate).empty() && !IsDate(e.BeginDate))
        lines.push_back("The newspaper subscription beginning date is not valid.");
    if (!Trim(e.ExpirationDate).empty() && !IsDate(e.ExpirationDate))
        lines.push_back("The newspaper subscription expiration date is not valid.");

    // A newspaper close date that is filled in wins even if it is not a valid date; the other
    // close date is not tried instead, and the comparisons with the last issue are then skipped.
    const bool newspaper = !Trim(e.LastNPCloseIssueDate).empty();
    const std::string lastText = newspaper ? e.LastNPCloseIssueDate : e.LastCloseIssueDate;
    const bool haveLast = IsDate(lastText);
    const TDateTime last = haveLast ? DateOf(lastText) : 0;
    const std::string lastShown = haveLast ? FormatDateTimeUS("mm/dd/yyyy", last) : Trim(lastText);
    const std::string closeWords = newspaper ? "newspaper close issue date" : "close issue date";

    const bool stopGiven = !Trim(e.StopDate).empty();
    // With a last issue of 06/05, a stop on 06/05 is refused and one on 06/06 passes. A disabled
    // stop date is checked for its form only.
    if (stopGiven && !IsDate(e.StopDate))
        lines.push_back("The delivery stop date is not valid.");
    else if (stopGiven && e.StopDateEnabled && haveLast && DateOf(e.StopDate) <= last)
        lines.push_back("The stop date must be later than your last " + closeWords + " (" + lastShown + ").");

    if (!Trim(e.RestartDate).empty()) {
        if (!IsDate(e.RestartDate)) {
            lines.push_back("The delivery restart date is not valid.");
        } else if (e.RestartDateEnabled) {
            const TDateTime restart = DateOf(e.RestartDate);
            // Unlike the stop date, the restart may fall on the last issue's own day. Against the
            // stop it must be at least one day later: stop 06/10 refuses restart 06/10 and accepts
            // 06/11.
            if (haveLast && restart < last)
                lines.push_back("The restart date may not be earlier than your last " + closeWords + " (" + lastShown +
                                ").");
            else if (stopGiven && IsDate(e.StopDate) && DateOf(e.StopDate) + 1 > restart)
                lines.push_back("The restart date must be later than the stop date.");
        }
    }
    if (!Trim(e.AddressChangeDate).empty() && !IsDate(e.AddressChangeDate))
        lines.push_back("The address change date is not valid.");
    return lines;
}

std::string SubscriberValidationMessage(const std::vector<std::string>& lines)
{
    std::string text = "Incomplete subscriber information:\r\n";
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

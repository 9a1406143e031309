/*
 * Recognises, builds and checks the coverage codes of an insert and words the messages about them.
 * CoverageType goes by length and first letter only, while CoverageProblems tests the characters
 * for the type the user chose, and UnableToSave joins its reasons into one message.
 */
#include "listconfig/tables/InsertCoverage.h"

#include <cctype>
#include <cstdio>

namespace {

bool Digits(const std::string& text, std::size_t count)
{
    if (text.size() != count) return false;
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

// The size test comes first and guards route[0] and the substr. "C012" passes; "C12" and "A012" do
// not.
bool CarrierRoute(const std::string& route)
{
    return route.size() == 4 && std::string("BCGHR").find(route[0]) != std::string::npos &&
           Digits(route.substr(1), 3);
}

}  // namespace

char CoverageType(const std::string& code, const std::string& carrierRoute)
{
    // "All" has three characters too and must be kept from being taken for a 3-digit ZIP.
    if (code.size() == 3 && code != "All") return '3';
    // "12345" gives '5' alone and '9' with a carrier route such as "C001".
    if (code.size() == 5) return carrierRoute.empty() ? '5' : '9';
    if (code.size() == 4 && (code[0] == 'D' || code[0] == 'H' || code[0] == 'R')) return code[0];
    return '0';
}

std::string CoverageCode(char letter, int number)
{
    // Numbers outside 0 to 999 do not fit three digits: 7 with 'D' gives "D007", 1000 gives
    // "D***".
    if (number > 999 || number < 0) return std::string(1, letter) + "***";
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return std::string(1, letter) + digits;
}

std::vector<std::string> CoverageProblems(char type, const std::string& code, const std::string& carrierRoute)
{
    // This is the zero character, meaning no choice, not the type '0' for the whole area, which
    // passes every test below and gives no reasons.
    if (type == 0) return {"You did not choose a route type."};
    std::vector<std::string> reasons;
    if (type == '3' && !Digits(code, 3)) reasons.push_back("You did not provide a 3-digit ZIP.");
    if ((type == '5' || type == '9') && !Digits(code, 5)) reasons.push_back("You did not provide a 5-digit ZIP.");
    if (type == '9' && !CarrierRoute(carrierRoute))
        reasons.push_back("You did not provide a PO route\r\n(B, C, G, H, or R plus 3 digits).");
    // A location code is one letter and three digits, so any other length means that nothing was
    // chosen from the list.
    if (code.size() != 4) {
        if (type == 'D') reasons.push_back("You did not choose a dealer.");
        if (type == 'H') reasons.push_back("You did not choose a home delivery route.");
        if (type == 'R') reasons.push_back("You did not choose a rack.");
    }
    return reasons;
}

std::string UnableToSave(const std::string& what, const std::vector<std::string>& reasons)
{
    std::string text = "Unable to save " + what + ".\r\n";
    // The first reason needs only one line break, because the heading already ends with one; the
    // later ones need two to get their empty line.
    for (std::size_t i = 0; i < reasons.size(); ++i) text += (i > 0 ? "\r\n\r\n" : "\r\n") + reasons[i];
    return text;
}

std::string SublistCaption(int count)
{
    return "This insert applies to " + (count == 0 ? std::string("no") : std::to_string(count)) + " sublist" +
           (count == 1 ? "" : "s");
}

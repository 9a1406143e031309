/*
 * Decides whether a typed entry fits one of the forms its exception table allows, and words the
 * refusal if not. The form is tested before the length, so an entry of a valid form can still be
 * refused for being too long.
 */
#include "listconfig/tables/ExceptionDatum.h"

#include <cctype>
#include <string_view>

namespace {

// The cast matters because isdigit is undefined for negative char values, which accented letters
// can have.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Works out which forms the text has, then lets the flags choose. With zip5, zip5RouteType and
// prefix set, "S12345C" has start 2 and end 6, so "12345" is checked as digits, 'C' is a valid
// suffix, and the size 7 equals 6 + 1.
bool Accepted(const TExceptionTableFlags& flags, const std::string& t)
{
    const bool special = t == "OTHER" || t == "FORGN" || t == "FIRM" || t == GroupBreakDatum;
    const bool prefixed = !t.empty() && std::string_view("SAOM").find(t[0]) != std::string_view::npos;
    // Positions count from 1, as the entry's forms are told.
    const std::size_t start = prefixed ? 2 : 1;
    const bool routeForm = flags.zip5RouteType && t.size() > 5;
    bool digits = false;
    if (t.size() > start) {
        const std::size_t end = routeForm ? start + 4 : t.size();
        digits = end <= t.size();
        for (std::size_t i = start; digits && i <= end; ++i) digits = IsDigit(t[i - 1]);
    }
    // `routeForm` is tested first and implies more than five characters, so back() is never called
    // on an empty text.
    const bool suffix = routeForm && !IsDigit(t.back());
    const bool suffixValid = suffix && std::string_view("BCGHR").find(t.back()) != std::string_view::npos;
    const std::size_t grow = flags.prefix && prefixed ? 1 : 0;
    bool zip3 = false, zip5 = false;
    // A text that begins with a prefix letter counts as a ZIP form only if the table uses
    // prefixes.
    if (!prefixed || flags.prefix) {
        if (suffix) {
            zip5 = digits && t.size() == 6 + grow && suffixValid;
        } else {
            zip3 = digits && t.size() == 3 + grow;
            zip5 = digits && t.size() == 5 + grow;
        }
    }
    return (flags.other && special) || (flags.zip3 && zip3) || (flags.zip5 && zip5);
}

}  // namespace

std::string ExceptionDatumFault(const TExceptionTableFlags& flags, const std::string& text)
{
    if (!Accepted(flags, text)) return "Invalid " + flags.datumName + " value.";
    // Reached by entries such as "S12345C", an accepted form with seven characters.
    if (text.size() > static_cast<std::size_t>(DatumLength))
        return "Invalid " + flags.datumName + " value: an entry holds at most 6 characters, " + text + " has " +
               std::to_string(text.size()) + ".";
    return {};
}

/*
 * Checks a rate's terms as typed text and words the messages about them. Fields are trimmed before
 * they are judged, and Money turns a failed parse into an empty optional. Each caller then decides
 * what unreadable money means: TermValid rejects the term, while TermComposite counts it as zero
 * and still shows a text.
 */
#include "listconfig/tables/RateRules.h"

#include "base/Currency.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<Currency> Money(const std::string& text)
{
    try {
        return Currency::FromString(Trim(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

bool TermBlank(const TTermText& term)
{
    return Trim(term.name).empty() && Trim(term.length).empty() && Trim(term.amount).empty();
}

bool TermValid(const TTermText& term)
{
    if (TermBlank(term) || Trim(term.name).empty() || Trim(term.length).empty() || Trim(term.amount).empty())
        return false;
    const auto amount = Money(term.amount);
    // A blank tax counts as zero, but an unreadable one stays empty and fails the term. The tax
    // must be strictly below the amount: 30.00 with a tax of 30.00 is invalid.
    const auto tax = Trim(term.tax).empty() ? std::optional<Currency>(Currency()) : Money(term.tax);
    return amount && tax && *amount > Currency() && *tax < *amount;
}

bool IsAutopayTermLength(const TAutopayLengths& lengths, int length)
{
    return std::any_of(lengths.begin(), lengths.end(), [length](const auto& row) { return row.second == length; });
}

std::string AutopayLengthsMessage(const TAutopayLengths& lengths)
{
    const int count = static_cast<int>(lengths.size());
    std::string text = "Autopay term lengths must be set to ";
    if (count == 2) text += "either ";
    if (count >= 3) text += "one of ";
    for (const auto& [id, length] : lengths) {
        // Separators depend on the id, not on the position, so the ids must run from 1 to count in
        // list order. Lengths 1, 3 and 6 then read "one of 1, 3, or 6", and two lengths read
        // "either 1 or 3".
        if (id > 1) {
            if (count == 2) {
                text += " or ";
            } else {
                text += ", ";
                if (id == count) text += "or ";
            }
        }
        text += std::to_string(length);
    }
    return text + ".";
}

std::string TermComposite(const std::string& length, const std::string& unitPlural, const std::string& amount,
                          const std::string& tax)
{
    if (Trim(length).empty() || Trim(amount).empty()) return {};
    const auto rate = Money(amount);
    const auto added = Trim(tax).empty() ? std::optional<Currency>(Currency()) : Money(tax);
    const Currency total = (rate ? *rate : Currency()) + (added ? *added : Currency());
    return Trim(length) + " " + unitPlural + " @ $" + total.ToFixed(2);
}

std::string RateAssignedText(const std::string& name, int holders, int active)
{
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // Case is ignored here: "Full Rate" stays as it is, while "Student" becomes "Student rate".
    const bool endsInRate = name.size() > 3 && upper.ends_with("RATE");
    return name + (endsInRate ? "" : " rate") + " is assigned to " + std::to_string(holders) + " subscribers, " +
           std::to_string(active) + " of whom are active.";
}

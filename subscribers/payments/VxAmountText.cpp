// Amounts typed as plain decimal numbers (see VxAmountText.h).
#include "subscribers/payments/VxAmountText.h"

#include "foundation/text/VxStrUtil.h"

namespace {

constexpr std::size_t kMaxWholeDigits = 12;
constexpr std::size_t kMaxDecimals = 4;

bool AllDigits(const std::string& text)
{
    return text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::optional<Currency> ReadAmountText(const std::string& text)
{
    std::string t = Trim(text);
    const bool negative = !t.empty() && t.front() == '-';
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.erase(0, 1);
    const auto point = t.find('.');
    const std::string whole = t.substr(0, point);
    const std::string decimals = point == std::string::npos ? std::string() : t.substr(point + 1);
    if (whole.empty() && decimals.empty()) return std::nullopt;
    if (!AllDigits(whole) || !AllDigits(decimals)) return std::nullopt;
    if (whole.size() > kMaxWholeDigits || decimals.size() > kMaxDecimals) return std::nullopt;
    const Currency amount =
        Currency::FromString((whole.empty() ? "0" : whole) + (decimals.empty() ? "" : "." + decimals));
    return negative ? -amount : amount;
}

std::string AmountTextRefusal(const std::string& text)
{
    return "\"" + Trim(text) + "\" is not an amount. Type the amount as a plain number with a decimal point, "
           "such as 30.00 or -30.00, without commas or currency signs.";
}

/*
 * Builds a postal code from the left, upper-casing letters and admitting a character by the place
 * it would take; validity is then checked against Types.
 */
#include "foundation/forms/TPVxDBZIPEdit.h"

#include <cctype>

TPVxDBZIPEdit::TPVxDBZIPEdit(QWidget* parent) : VxDataAwareEdit(parent)
{
    setMaxLength(11);
    GetValid();
}

namespace {

// Ten characters with "-" sixth, or nine digits: nothing more fits.
bool IsFull(const std::string& zip)
{
    return (zip.size() == 10 && zip[5] == '-') || (zip.size() == 9 && IsAllDigits(zip));
}

}  // namespace

VxDataAwareEdit::Filtered TPVxDBZIPEdit::Filter(const std::string& text)
{
    Filtered result;
    std::string& zip = result.text;
    bool refusing = false;  // a refused letter or digit refuses the ones after it
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const char upper = static_cast<char>(std::toupper(u));
        // The place counts kept characters, so a dropped one does not shift the rest: "a1b 2c3"
        // gives "A1B 2C3", its blank being fourth.
        const size_t position = zip.size() + 1;
        bool keep = false;
        if (c == ' ')
            keep = position == 4;
        else if (c == '-')
            keep = position == 6;
        else if (u < 128 && std::isalnum(u)) {
            // "123456789" is full, so a tenth digit is refused with a beep.
            refusing = refusing || IsFull(zip);
            keep = !refusing;
        }
        if (keep)
            zip += upper;
        else
            result.beep = true;
    }
    return result;
}

bool TPVxDBZIPEdit::IsValidText(const std::string& text) const
{
    return IsValidZip(text, Types) || (Trim(text).empty() && !GetRequired());
}

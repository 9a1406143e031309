/*
 * Reduces typed text to at most two upper-case letters and judges validity by the length left
 * between outer blanks.
 */
#include "foundation/forms/TPVxDBStateEdit.h"

#include <cctype>

TPVxDBStateEdit::TPVxDBStateEdit(QWidget* parent) : VxDataAwareEdit(parent)
{
    setMaxLength(2);
    GetValid();
}

VxDataAwareEdit::Filtered TPVxDBStateEdit::Filter(const std::string& text)
{
    Filtered result;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // A third letter is refused with a beep: "tex" gives "TE". The u < 128 test keeps out
        // letters of the locale.
        if (std::isalpha(u) && u < 128 && result.text.size() < 2)
            result.text += static_cast<char>(std::toupper(u));
        else
            result.beep = true;
    }
    return result;
}

bool TPVxDBStateEdit::IsValidText(const std::string& text) const
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const size_t last = text.find_last_not_of(' ');
    return last - first + 1 == 2;
}

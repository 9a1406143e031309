#include "foundation/forms/TPVxDBPhoneEdit.h"

#include "foundation/text/VxStrUtil.h"

#include <cctype>

TPVxDBPhoneEdit::TPVxDBPhoneEdit(QWidget* parent) : VxDataAwareEdit(parent)
{
    setMaxLength(14);
    GetValid();
}

std::string TPVxDBPhoneEdit::Digits() const
{
    return DigitsOnly(GetText());
}

namespace {

// Positions count from 1: At(s, 4) is the fourth character.
char At(const std::string& s, size_t position)
{
    return position >= 1 && position <= s.size() ? s[position - 1] : '\0';
}

// Whether a separator may follow the text `s` typed so far.
bool SeparatorBelongs(char c, const std::string& s)
{
    const size_t p = s.size() + 1;
    const bool paren = At(s, 1) == '(';
    const bool afterParenBlank = p == 10 && At(s, 5) == ')' && At(s, 6) == ' ';
    switch (c) {
    case '(': return p == 1;
    case ')': return p == 5 && paren;
    case ' ':
        return (p == 6 && At(s, 5) == ')') || (!paren && (p == 4 || (p == 8 && At(s, 4) == ' '))) ||
               (paren && p == 9) || afterParenBlank;
    case '-':
        return (!paren && p == 4) || (p == 8 && At(s, 4) == '-') || (paren && p == 9) || afterParenBlank;
    }
    return false;
}

// Whether a digit can no longer follow the text `s`: a closing bracket is
// due, or the number is already complete.
bool DigitOutOfPlace(const std::string& s)
{
    const size_t n = s.size();
    if (n == 4 && At(s, 1) == '(' && IsAllDigits(s.substr(1)))
        return true;
    if (n == 8 && At(s, 4) == '-' && At(s, 8) != '-')
        return true;
    if (n == 10 && IsAllDigits(s))
        return true;
    // A complete form by its length holds all ten digits; "(555) 123-456"
    // is thirteen characters long yet still lacks one.
    const bool completeForm = n == 12 || (n == 13 && (At(s, 6) == ' ' || At(s, 9) == '-')) ||
                              (n == 14 && At(s, 6) == ' ' && At(s, 10) == '-');
    return completeForm && DigitsOnly(s).size() >= 10;
}

}  // namespace

// Letters and other characters are dropped; separators and digits out of
// place stay but beep (once, when typed: the text before the change is not
// complained about again).
VxDataAwareEdit::Filtered TPVxDBPhoneEdit::Filter(const std::string& text)
{
    const std::string& before = PreviousText();
    size_t unchanged = 0;
    while (unchanged < text.size() && unchanged < before.size() && text[unchanged] == before[unchanged])
        ++unchanged;
    Filtered result;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        const bool typedNow = i >= unchanged;
        if (u < 128 && std::isdigit(u)) {
            result.beep = result.beep || (typedNow && DigitOutOfPlace(result.text));
            result.text += c;
        } else if (c == ' ' || c == '(' || c == ')' || c == '-') {
            result.beep = result.beep || (typedNow && !SeparatorBelongs(c, result.text));
            result.text += c;
        } else {
            result.beep = true;
        }
    }
    return result;
}

bool TPVxDBPhoneEdit::IsValidText(const std::string& text) const
{
    return IsValidPhone(text, GetRequired());
}

std::string TPVxDBPhoneEdit::ShownText(const std::string& fieldText) const
{
    return FormatPhoneNumber(Trim(fieldText), true);
}

void TPVxDBPhoneEdit::ExitControl()
{
    VxDataAwareEdit::ExitControl();
    ReplaceText(FormatPhoneNumber(GetText(), true));
    GetValid();
}

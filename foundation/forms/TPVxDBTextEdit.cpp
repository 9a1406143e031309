/*
 * Decides character by character what a text field accepts. Filter first folds the case, then
 * builds the text from the left and asks Keeps about a character in view of those already kept, so
 * the answer can depend on an earlier point or sign. Alongside the shown text it collects raw_,
 * which lacks the mask character.
 */
#include "foundation/forms/TPVxDBTextEdit.h"

#include <cctype>
#include <cstring>

TPVxDBTextEdit::TPVxDBTextEdit(QWidget* parent) : VxDataAwareEdit(parent)
{
    GetValid();
}

// Whether `c` may follow the characters `kept` so far, by its class.
bool TPVxDBTextEdit::Keeps(char c, const std::string& kept) const
{
    using T = TVxTextType;
    const TVxTextTypes& tt = textType_;
    const auto u = static_cast<unsigned char>(c);
    if (tt.Contains(T::All))
        return true;
    if (u == ' ' || u < 32 || u >= 127)
        return false;
    // strchr would also match the terminating zero, but control characters have been turned away
    // above.
    if (std::strchr("!\"':;,", c) != nullptr)
        return tt.Contains(T::Punctuation);
    if (c == '+' || c == '-') {
        if (tt.Contains(T::Special))
            return true;
        // A purely numeric field takes a sign in first place alone, so "5-" loses its "-".
        // Combined with other classes, Numeric allows it anywhere.
        if (tt == TVxTextTypes{T::Numeric})
            return kept.empty();
        return tt.Contains(T::Numeric);
    }
    if (c == '.')
        return tt.Contains(T::Punctuation) || (tt.Contains(T::Numeric) && kept.find('.') == std::string::npos);
    if (c >= '0' && c <= '9') {
        if (tt.Contains(T::Digit))
            return true;
        if (!tt.Contains(T::Numeric))
            return false;
        // With MaxDecimalPlaces 2, "3.14" takes no further digit, while "314" does. Zero or less
        // means no limit.
        const size_t point = kept.find('.');
        if (MaxDecimalPlaces <= 0 || point == std::string::npos)
            return true;
        size_t decimals = 0;
        for (size_t i = point + 1; i < kept.size(); ++i)
            decimals += std::isdigit(static_cast<unsigned char>(kept[i])) ? 1 : 0;
        return decimals < static_cast<size_t>(MaxDecimalPlaces);
    }
    if (c >= 'A' && c <= 'Z')
        return tt.Contains(T::Alpha) || tt.Contains(T::Upper);
    if (c >= 'a' && c <= 'z')
        return tt.Contains(T::Alpha) || tt.Contains(T::Lower);
    return tt.Contains(T::Special);
}

VxDataAwareEdit::Filtered TPVxDBTextEdit::Filter(const std::string& typed)
{
    std::string text = typed;
    const bool upper = textType_.Contains(TVxTextType::Upper);
    const bool lower = textType_.Contains(TVxTextType::Lower);
    for (char& c : text) {
        // With both Upper and Lower set, the case stays as typed.
        if (upper && !lower)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (lower && !upper)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    Filtered result;
    raw_.clear();
    for (char c : text) {
        // With MaskPosition 4, a mask character is recognised once three characters are kept. It
        // bypasses Keeps, so its class need not be allowed.
        const bool isMask = !MaskCharacter.empty() && c == MaskCharacter[0] &&
                            static_cast<int>(result.text.size()) + 1 == MaskPosition;
        if (isMask) {
            result.text += c;
        } else if (Keeps(c, result.text)) {
            result.text += c;
            raw_ += c;
        } else {
            result.beep = true;
        }
    }
    return result;
}

bool TPVxDBTextEdit::IsValidText(const std::string& text) const
{
    const bool blank = text.find_first_not_of(' ') == std::string::npos;
    if (Validation == nullptr)
        return !blank || !GetRequired();
    // A blank optional text is valid even if the rule rejects it.
    return Validation->Validate(TVxVariant(text)).Valid || (!GetRequired() && blank);
}

void TPVxDBTextEdit::ExitControl()
{
    // The default goes in before the base handles the exit, so the base works with the replaced
    // text.
    if (MustBeValid && GetRequired() && !GetReadOnly() && !GetValid())
        SetText(DefaultValue);
    VxDataAwareEdit::ExitControl();
}

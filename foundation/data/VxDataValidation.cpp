/*
 * Judges one value against the checks whose bits are set in enabled_, which the setters keep in
 * step with the limits they store. Validate starts a fresh result and passes it through the custom
 * check, the length limits, the list and the range, in that order. Failures add their text and bit
 * to the shared result, while an acceptance by the list or the range wipes what was gathered
 * before it. A failed length check keeps the list and the range from being asked. The helpers at
 * the top turn variants into text and put them in order.
 */
#include "foundation/data/VxDataValidation.h"

#include "platform/ui/MessageBox.h"

#include <optional>

namespace {

// Adds to earlier failures instead of replacing them: when the custom check has failed and the
// list then refuses too, both messages stand in one line with a space between, and both bits are
// set.
void Fail(TVxValidationResults& results, std::uint8_t bit, const std::string& message)
{
    if (results.ErrorBits != 0)
        results.Message += ' ';
    results.Message += message;
    results.ErrorBits |= bit;
}

// Clears the bits and text of earlier checks, so one accepting check outweighs a refusal that came
// before it.
void Accept(TVxValidationResults& results)
{
    results.Valid = true;
    results.ErrorBits = 0;
    results.Message.clear();
}

// The value as text; nothing for Null (or a value with no text form).
std::optional<std::string> TextOf(const TVxVariant& value)
{
    if (value.IsNull())
        return std::nullopt;
    // A variant without a text form raises on conversion; that is turned into "no text" here so
    // that callers have a single case to handle.
    try {
        return value.AsString();
    } catch (const EVxException&) {
        return std::nullopt;
    }
}

std::string ShownText(const TVxVariant& value)
{
    return TextOf(value).value_or("(null)");
}

// A bound is set unless it is Null (or was never assigned).
bool IsSet(const TVxVariant& bound)
{
    // Both states count as "no bound": Null is the starting value of the two range members, and
    // Empty is a variant that was never given a value.
    return !bound.IsNull() && !bound.IsEmpty();
}

bool IsNumber(const TVxVariant& value)
{
    return value.IsIntegral() || value.IsFloat() || value.Type() == TVarType::Currency ||
           value.Type() == TVarType::Date;
}

// -1, 0 or 1; nothing when the two cannot be compared: Null only equals
// Null, a text compares with texts only, a Boolean with Booleans, and
// numbers (dates as day counts) with numbers.
std::optional<int> Compare(const TVxVariant& a, const TVxVariant& b)
{
    // Two Nulls compare as equal, so a Null entry in the list matches a Null value; Null against
    // anything else has no order.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull() ? std::optional<int>(0) : std::nullopt;
    const TVarType ta = a.Type();
    const TVarType tb = b.Type();
    if (ta == TVarType::String || tb == TVarType::String) {
        if (ta != tb)
            return std::nullopt;
        // Texts are ordered character by character, not by numeric value, so "10" comes before
        // "9". compare may return any positive or negative number, which the next step folds to 1
        // or -1.
        const int c = a.StringValue().compare(b.StringValue());
        return (c > 0) - (c < 0);
    }
    if (ta == TVarType::Boolean || tb == TVarType::Boolean) {
        if (ta != tb)
            return std::nullopt;
        return static_cast<int>(a.AsBoolean()) - static_cast<int>(b.AsBoolean());
    }
    if (!IsNumber(a) || !IsNumber(b))
        return std::nullopt;
    // Two integers are compared as 64-bit integers because a double cannot tell neighbouring
    // values apart above 2^53.
    if (a.IsIntegral() && b.IsIntegral()) {
        const std::int64_t x = a.IntValue();
        const std::int64_t y = b.IntValue();
        return (x > y) - (x < y);
    }
    const double x = a.AsDouble();
    const double y = b.AsDouble();
    return (x > y) - (x < y);
}

bool Equals(const TVxVariant& a, const TVxVariant& b)
{
    // A pair that cannot be compared counts as different, so the text "5" does not match the
    // number 5.
    const std::optional<int> c = Compare(a, b);
    return c.has_value() && *c == 0;
}

}  // namespace

void TVxDataValidation::Enable(std::uint8_t check, bool on)
{
    // Changes just the bit passed in: with length and range on (10), turning length (2) off leaves
    // 8.
    enabled_ = on ? (enabled_ | check) : (enabled_ & ~check);
}

void TVxDataValidation::SetHighRange(const TVxVariant& value)
{
    highRange_ = value;
    // The range bit depends on both bounds, so setting one of them to Null keeps the check on
    // while the other is still set. SetLowRange follows the same rule.
    Enable(vxCheckRange, IsSet(lowRange_) || IsSet(highRange_));
}

void TVxDataValidation::SetLowRange(const TVxVariant& value)
{
    lowRange_ = value;
    Enable(vxCheckRange, IsSet(lowRange_) || IsSet(highRange_));
}

void TVxDataValidation::SetMinLength(int value)
{
    minLength_ = value;
    // A limit of 0 or less means "no limit"; the check goes off once neither limit is positive.
    Enable(vxCheckLength, minLength_ > 0 || maxLength_ > 0);
}

void TVxDataValidation::SetMaxLength(int value)
{
    maxLength_ = value;
    Enable(vxCheckLength, minLength_ > 0 || maxLength_ > 0);
}

void TVxDataValidation::AddValidValue(const TVxVariant& value)
{
    list_.push_back(value);
    Enable(vxCheckList, true);
}

void TVxDataValidation::SetCustomCheck(TVxCustomCheck check)
{
    customCheck_ = std::move(check);
    Enable(vxCheckCustom, true);
}

// True when the length limits hold (or are not checked).
bool TVxDataValidation::CheckLength(const TVxVariant& value, TVxValidationResults& results) const
{
    if ((enabled_ & vxCheckLength) == 0)
        return true;
    const std::optional<std::string> text = TextOf(value);
    // Null has no text and therefore fails as soon as a length limit is on, even if that is a
    // maximum alone.
    if (!text) {
        Fail(results, vxCheckLength, "The value cannot be checked for length.");
        return false;
    }
    const auto length = static_cast<int>(text->size());
    if (minLength_ >= 1 && length < minLength_) {
        Fail(results, vxCheckLength,
             "The value is too short (min. length is " + std::to_string(minLength_) + ").");
        return false;
    }
    if (maxLength_ > 0 && length > maxLength_) {
        Fail(results, vxCheckLength,
             "The value is too long (max. length is " + std::to_string(maxLength_) + ").");
        return false;
    }
    // Meeting the limits makes a value valid only when length is the sole check. With others
    // enabled, their verdict is still needed, so nothing is accepted here.
    if (enabled_ == vxCheckLength)
        Accept(results);
    return true;
}

void TVxDataValidation::CheckList(const TVxVariant& value, TVxValidationResults& results) const
{
    for (const TVxVariant& entry : list_) {
        if (Equals(entry, value)) {
            Accept(results);
            return;
        }
    }
    // Reached when no entry matched. A value the custom check has already accepted stays valid,
    // since one accepting check is enough.
    if (results.Valid)
        return;
    std::string entries;
    for (size_t i = 0; i < list_.size(); ++i) {
        if (i > 0)
            entries += ", ";
        entries += ShownText(list_[i]);
    }
    Fail(results, vxCheckList, "The value is not in the list of valid values (" + entries + ").");
}

void TVxDataValidation::CheckRange(const TVxVariant& value, TVxValidationResults& results) const
{
    bool tooLow = false;
    bool tooHigh = false;
    // Stays true only if the value could be compared with each bound that is set. Without it, a
    // text tested against numeric bounds would be neither too low nor too high and would pass.
    bool compared = true;
    if (IsSet(lowRange_)) {
        const std::optional<int> c = Compare(value, lowRange_);
        compared = compared && c.has_value();
        tooLow = c.has_value() && *c < 0;
    }
    if (IsSet(highRange_)) {
        const std::optional<int> c = Compare(value, highRange_);
        compared = compared && c.has_value();
        tooHigh = c.has_value() && *c > 0;
    }
    // The bounds themselves are in range. With 1 to 10, the value 10 compares as 0 with the high
    // bound and is accepted, while 12 compares as 1 and is too high.
    if (compared && !tooLow && !tooHigh)
        Accept(results);
    if (results.Valid)
        return;

    if (results.ErrorBits != 0)
        results.Message += ' ';
    const bool bothBounds = IsSet(lowRange_) && IsSet(highRange_);
    // With two bounds, the general message naming both is used unless the form supplied its own
    // text for the side that was missed. Such a text replaces the whole message, including what
    // earlier checks wrote, whereas the built-in texts are appended.
    if (bothBounds && ((tooHigh && TooHighMessage.empty()) || (tooLow && TooLowMessage.empty()))) {
        results.Message += "The value is outside the valid range of " + ShownText(lowRange_) + " to " +
                           ShownText(highRange_) + " (inclusive).";
    } else if (tooLow) {
        if (!TooLowMessage.empty())
            results.Message = TooLowMessage;
        else
            results.Message += "The value must be greater than or equal to " + ShownText(lowRange_) + ".";
    } else if (tooHigh) {
        if (!TooHighMessage.empty())
            results.Message = TooHighMessage;
        else
            results.Message += "The value must be less than or equal to " + ShownText(highRange_) + ".";
    }
    results.ErrorBits |= vxCheckRange;
}

void TVxDataValidation::Validate(const TVxVariant& value, TVxValidationResults& results) const
{
    results = TVxValidationResults{};
    // With no check enabled everything is valid; otherwise the value starts as invalid and a check
    // has to accept it.
    results.Valid = enabled_ == 0;
    const bool emptyText = value.Type() == TVarType::String && value.StringValue().empty();

    if ((enabled_ & vxCheckCustom) && customCheck_) {
        customCheck_(value, results);
        // Assigned rather than added, so bits the custom check may have set itself do not remain
        // after a refusal.
        if (!results.Valid)
            results.ErrorBits = vxCheckCustom;
    }
    const bool lengthHolds = CheckLength(value, results);
    // An empty text is not looked up in the list or compared with the bounds; the custom and
    // length checks still see it.
    if ((enabled_ & vxCheckList) && !emptyText && lengthHolds)
        CheckList(value, results);
    if ((enabled_ & vxCheckRange) && !emptyText && lengthHolds)
        CheckRange(value, results);

    if (PopUp && !results.Valid && !results.Message.empty())
        vxui::MessageDlg(results.Message, vxui::MsgDlgType::mtError, vxui::mbOK);
}

TVxValidationResults TVxDataValidation::Validate(const TVxVariant& value) const
{
    TVxValidationResults results;
    Validate(value, results);
    return results;
}

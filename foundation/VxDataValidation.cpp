/*
 * Checks a value against up to four kinds of rule: a custom function, length limits, a list of
 * valid values and a range. The setters switch the matching bit of enabled_ on or off, and
 * Validate runs the enabled checks in a fixed order on one shared result. A failed length check
 * stops the list and range checks. Otherwise the later checks work as alternatives: one that
 * accepts the value wipes the errors gathered before it, and one that does not match leaves an
 * earlier acceptance alone.
 */
#include "foundation/VxDataValidation.h"

#include "platform/ui/MessageBox.h"

namespace {

// Adds to the result instead of replacing it: messages are joined with a space and bits are
// combined. Valid is not touched, so it keeps what Validate or an earlier check put there.
void Fail(TVxValidationResults& results, std::uint8_t bit, const std::string& message)
{
    if (results.ErrorBits != 0)
        results.Message += ' ';
    results.Message += message;
    results.ErrorBits |= bit;
}

// Also discards the messages and bits of checks that failed earlier in the same run.
void Accept(TVxValidationResults& results)
{
    results.Valid = true;
    results.ErrorBits = 0;
    results.Message.clear();
}

std::string ShownText(const VxVariant& value)
{
    return value.ToText().value_or("(null)");
}

}  // namespace

void TVxDataValidation::Enable(std::uint8_t check, bool on)
{
    enabled_ = on ? (enabled_ | check) : (enabled_ & ~check);
}

void TVxDataValidation::SetHighRange(const VxVariant& value)
{
    highRange_ = value;
    // One bound is enough to switch the check on; setting both back to Null switches it off.
    Enable(vxCheckRange, !lowRange_.IsNull() || !highRange_.IsNull());
}

void TVxDataValidation::SetLowRange(const VxVariant& value)
{
    lowRange_ = value;
    Enable(vxCheckRange, !lowRange_.IsNull() || !highRange_.IsNull());
}

void TVxDataValidation::SetMinLength(int value)
{
    minLength_ = value;
    // Zero or less means no limit, and the check goes off when neither limit is positive.
    Enable(vxCheckLength, minLength_ > 0 || maxLength_ > 0);
}

void TVxDataValidation::SetMaxLength(int value)
{
    maxLength_ = value;
    Enable(vxCheckLength, minLength_ > 0 || maxLength_ > 0);
}

void TVxDataValidation::AddValidValue(const VxVariant& value)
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
bool TVxDataValidation::CheckLength(const VxVariant& value, TVxValidationResults& results) const
{
    // A check that is off counts as held, so the list and range checks can go ahead.
    if ((enabled_ & vxCheckLength) == 0)
        return true;
    const std::optional<std::string> text = value.ToText();
    // A Null has no text and therefore fails here, even when only a maximum is set.
    if (!text) {
        Fail(results, vxCheckLength, "The value cannot be checked for length.");
        return false;
    }
    // Counts the bytes of the text form. The number 1234 has length 4.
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
    // Passing the length check settles the result only when it is the sole check enabled;
    // otherwise the other checks decide.
    if (enabled_ == vxCheckLength)
        Accept(results);
    return true;
}

void TVxDataValidation::CheckList(const VxVariant& value, TVxValidationResults& results) const
{
    for (const VxVariant& entry : list_) {
        if (entry.Equals(value)) {
            Accept(results);
            return;
        }
    }
    // The value is not in the list, but an acceptance by the custom check stands.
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

void TVxDataValidation::CheckRange(const VxVariant& value, TVxValidationResults& results) const
{
    bool tooLow = false;
    bool tooHigh = false;
    // Turns false when a bound and the value cannot be compared, for example a text against a
    // number. Neither flag is set then, yet the value must not pass.
    bool compared = true;
    if (!lowRange_.IsNull()) {
        const std::optional<int> c = value.Compare(lowRange_);
        compared = compared && c.has_value();
        tooLow = c.has_value() && *c < 0;
    }
    if (!highRange_.IsNull()) {
        const std::optional<int> c = value.Compare(highRange_);
        compared = compared && c.has_value();
        tooHigh = c.has_value() && *c > 0;
    }
    // With the list {5} and the range 10 to 20, the value 15 fails the list but is accepted here,
    // which clears the list's message.
    if (compared && !tooLow && !tooHigh)
        Accept(results);
    // With the same rules, 5 is below the range but was already accepted by the list, so it stays
    // valid.
    if (results.Valid)
        return;

    if (results.ErrorBits != 0)
        results.Message += ' ';
    const bool bothBounds = !lowRange_.IsNull() && !highRange_.IsNull();
    // The combined message is used when both bounds exist and the side that failed has no message
    // of its own. For 1 to 10 and the value 12 it names both bounds.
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

void TVxDataValidation::Validate(const VxVariant& value, TVxValidationResults& results) const
{
    results = TVxValidationResults{};
    // With no checks enabled every value is valid. Otherwise the result starts as invalid, and
    // some check has to accept the value.
    results.Valid = enabled_ == 0;
    const bool emptyText = value.IsEmptyText();

    if ((enabled_ & vxCheckCustom) && customCheck_) {
        customCheck_(value, results);
        // Assigned, not combined: bits the custom function set itself are overwritten.
        if (!results.Valid)
            results.ErrorBits = vxCheckCustom;
    }
    const bool lengthHolds = CheckLength(value, results);
    if ((enabled_ & vxCheckList) && !emptyText && lengthHolds)
        CheckList(value, results);
    if ((enabled_ & vxCheckRange) && !emptyText && lengthHolds)
        CheckRange(value, results);

    if (PopUp && !results.Valid && !results.Message.empty())
        vxui::MessageDlg(results.Message, vxui::MsgDlgType::mtError, vxui::mbOK);
}

TVxValidationResults TVxDataValidation::Validate(const VxVariant& value) const
{
    TVxValidationResults results;
    // Goes through the same path, so it can show the message box too.
    Validate(value, results);
    return results;
}

/*
 * Pins down how a validation rule combines its list, range, custom and length checks. Each test
 * builds its own rule, switches checks on through the setters, then reads Valid, ErrorBits and
 * Message from the result of Validate. A value passes when no check is on; a list and a range
 * widen each other, while a failing length keeps the list from being asked. Validate stays silent
 * unless PopUp is set, so the last test, which sets it, answers the message box itself.
 */
#include "foundation/data/VxDataValidation.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

namespace {

bool IsValid(const TVxDataValidation& rule, const TVxVariant& value)
{
    return rule.Validate(value).Valid;
}

}  // namespace

TEST(VxDataValidation, NoCheckEnabledAcceptsAnything)
{
    TVxDataValidation rule;
    EXPECT_TRUE(IsValid(rule, TVxVariant::Null()));
    EXPECT_TRUE(IsValid(rule, "anything"));
}

TEST(VxDataValidation, ListOfValidValuesAndNullInTheList)
{
    TVxDataValidation rule;
    rule.AddValidValue("F");
    rule.AddValidValue("T");
    EXPECT_TRUE(IsValid(rule, "F"));
    EXPECT_TRUE(IsValid(rule, "T"));
    EXPECT_FALSE(IsValid(rule, "X"));
    // Null is a value like the others here: it fails until it is itself added to the list, and the
    // message then shows it as (null).
    EXPECT_FALSE(IsValid(rule, TVxVariant::Null()));
    const TVxValidationResults bad = rule.Validate("X");
    EXPECT_EQ(vxCheckList, bad.ErrorBits);
    EXPECT_EQ("The value is not in the list of valid values (F, T).", bad.Message);

    rule.AddValidValue(TVxVariant::Null());
    EXPECT_TRUE(IsValid(rule, TVxVariant::Null()));
    EXPECT_EQ("The value is not in the list of valid values (F, T, (null)).", rule.Validate("X").Message);
}

TEST(VxDataValidation, RangeThenListWidensIt)
{
    TVxDataValidation rule;
    rule.SetLowRange(991);
    rule.SetHighRange(998);
    // Both bounds belong to the range, and 995.5 passes because it is not limited to whole
    // numbers. The text "995" fails although its digits lie between the bounds.
    const struct { TVxVariant value; bool valid; } cases[] = {
        {TVxVariant::Null(), false}, {990, false}, {999, false},
        {991, true}, {995, true}, {998, true}, {995.5, true}, {"995", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].valid, IsValid(rule, cases[i].value)) << "case " << i;
    EXPECT_EQ("The value is outside the valid range of 991 to 998 (inclusive).", rule.Validate(990).Message);
    EXPECT_EQ(vxCheckRange, rule.Validate(999).ErrorBits);

    // With both checks on, one that accepts is enough: 100 lies below 991 but is listed. 101
    // satisfies neither, so its result carries both bits.
    rule.AddValidValue(TVxVariant::Null());
    rule.AddValidValue(100);
    EXPECT_TRUE(IsValid(rule, TVxVariant::Null()));
    EXPECT_TRUE(IsValid(rule, 100));
    EXPECT_FALSE(IsValid(rule, 99));
    EXPECT_FALSE(IsValid(rule, 101));
    EXPECT_EQ(vxCheckList | vxCheckRange, rule.Validate(101).ErrorBits);
}

TEST(VxDataValidation, RangeMessagesOfOneBoundAndOwnMessages)
{
    TVxDataValidation low;
    low.SetLowRange(10);
    EXPECT_EQ("The value must be greater than or equal to 10.", low.Validate(9).Message);
    low.TooLowMessage = "Too few copies.";
    EXPECT_EQ("Too few copies.", low.Validate(9).Message);

    TVxDataValidation both;
    both.SetLowRange(1);
    both.SetHighRange(5);
    // An own message replaces the standard text on its side only: 6 gives "At most five.", while 0
    // falls back to the text naming both bounds.
    both.TooHighMessage = "At most five.";
    EXPECT_EQ("At most five.", both.Validate(6).Message);
    EXPECT_EQ("The value is outside the valid range of 1 to 5 (inclusive).", both.Validate(0).Message);

    // A null bound removes that bound; with both gone the range check itself is off.
    both.SetLowRange(TVxVariant::Null());
    both.SetHighRange(TVxVariant::Null());
    EXPECT_EQ(0, both.EnabledChecks());
}

TEST(VxDataValidation, CustomCheckOfDatesNotLaterThanNow)
{
    TVxDataValidation rule;
    // The callback decides Valid and Message; the rule adds the vxCheckCustom bit.
    rule.SetCustomCheck([](const TVxVariant& value, TVxValidationResults& r) {
        std::optional<double> day;
        // A failed conversion is swallowed so that day stays empty and the value gets the "not a
        // TDateTime" message instead of an exception leaving Validate.
        try {
            day = value.AsDouble();
        } catch (const EVxException&) {
        }
        if (!day) {
            r.Valid = false;
            r.Message = "The value is not a TDateTime value.";
        } else if (*day > Now()) {
            r.Valid = false;
            r.Message = "The TDateTime value is not less than or equal to Now.";
        } else {
            r.Valid = true;
        }
    });
    EXPECT_FALSE(IsValid(rule, TVxVariant::Null()));
    EXPECT_FALSE(IsValid(rule, "TEST"));
    // Numbers count as days, so 1127160 lies some 3,086 years after day zero in 1899, while 100.0
    // falls in April 1900.
    EXPECT_FALSE(IsValid(rule, 1127160));
    EXPECT_TRUE(IsValid(rule, 100.0));
    EXPECT_TRUE(IsValid(rule, TVxVariant::FromDate(Now())));
    const TVxValidationResults late = rule.Validate(1127160);
    EXPECT_EQ(vxCheckCustom, late.ErrorBits);
    EXPECT_EQ("The TDateTime value is not less than or equal to Now.", late.Message);
}

TEST(VxDataValidation, LengthLimitsAlone)
{
    TVxDataValidation rule;
    rule.SetMaxLength(5);
    for (const char* text : {"", "a", "ab", "abc", "abcd", "abcde"})
        EXPECT_TRUE(IsValid(rule, text)) << text;
    EXPECT_FALSE(IsValid(rule, "abcdef"));
    // Dates and null have no length to measure, so they fail the check; null does not count as an
    // empty text.
    EXPECT_FALSE(IsValid(rule, TVxVariant::FromDate(Now())));
    EXPECT_EQ("The value is too long (max. length is 5).", rule.Validate("abcdef").Message);
    EXPECT_EQ("The value cannot be checked for length.", rule.Validate(TVxVariant::Null()).Message);

    TVxDataValidation shortRule;
    shortRule.SetMinLength(3);
    EXPECT_EQ(vxCheckLength, shortRule.EnabledChecks());
    const TVxValidationResults r = shortRule.Validate("ab");
    EXPECT_FALSE(r.Valid);
    EXPECT_EQ("The value is too short (min. length is 3).", r.Message);
    // A minimum of 0 switches the length check off again.
    shortRule.SetMinLength(0);
    EXPECT_EQ(0, shortRule.EnabledChecks());
}

TEST(VxDataValidation, LengthMustHoldBeforeTheListIsAsked)
{
    TVxDataValidation rule;
    rule.SetMaxLength(2);
    rule.AddValidValue("ABC");
    // "ABC" is listed but has three characters against a limit of two, so only the length bit is
    // reported.
    const TVxValidationResults r = rule.Validate("ABC");
    EXPECT_FALSE(r.Valid);
    EXPECT_EQ(vxCheckLength, r.ErrorBits);
    EXPECT_FALSE(IsValid(rule, "AB"));  // short enough, but not listed
}

TEST(VxDataValidation, FailingLengthDoesNotUndoAnAcceptingCustomCheck)
{
    TVxDataValidation rule;
    rule.SetCustomCheck([](const TVxVariant&, TVxValidationResults& r) { r.Valid = true; });
    rule.SetMaxLength(2);
    // The length failure adds its bit but leaves the Valid that the callback set. A caller must
    // therefore take the verdict from Valid, not from ErrorBits being zero.
    const TVxValidationResults r = rule.Validate("long");
    EXPECT_TRUE(r.Valid);
    EXPECT_EQ(vxCheckLength, r.ErrorBits);
}

TEST(VxDataValidation, PopUpShowsTheMessageInAnErrorBox)
{
    // Declared before the answer object, whose callback holds a reference to it, so it is
    // destroyed after that object.
    std::vector<vxui::MessageBoxRequest> boxes;
    vxui::ScopedMessageBoxAnswer answer([&](const vxui::MessageBoxRequest& r) {
        boxes.push_back(r);
        return vxui::mrOk;
    });
    TVxDataValidation rule;
    rule.SetMaxLength(2);
    rule.Validate("abc");
    EXPECT_TRUE(boxes.empty());
    rule.PopUp = true;
    rule.Validate("ab");
    EXPECT_TRUE(boxes.empty());
    rule.Validate("abc");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(vxui::MsgDlgType::mtError, boxes[0].type);
    EXPECT_EQ(vxui::mbOK, boxes[0].buttons);
    EXPECT_EQ("The value is too long (max. length is 2).", boxes[0].text);
}

/*
 * Tests the general text edit: which characters each text type lets in, how validity is judged and
 * coloured, and when text moves between control and field. Typing changes only the control and
 * puts the record into editing; the field is written when the control is left. Validation rules,
 * MustBeValid and Required together decide whether the text is written, kept out or replaced by a
 * default.
 */
#include "foundation/forms/TPVxDBTextEdit.h"

#include "EditTestForm.h"

#include <gtest/gtest.h>

using T = TVxTextType;

// Several types in one set add up. Upper alone converts "abc" to "ABC", but Upper with Lower
// leaves "aB" as typed. Numeric alone takes a minus only in front and a single decimal point, so
// "1-2" becomes "12" and "1.2.3" becomes "1.23"; adding Digit lets "1-2" through whole.
TEST(TPVxDBTextEdit, TypedCharactersAreKeptByTheirClass)
{
    const struct {
        TVxTextTypes types;
        const char* typed;
        const char* shown;
        bool beeps;
    } cases[] = {
        {{T::All}, "Any text, 1-2!", "Any text, 1-2!", false},
        {{T::Alpha}, "ab 12 CD", "abCD", true},
        {{T::Digit}, "a1-2.3", "123", true},
        {{T::Upper}, "abc1", "ABC", true},
        {{T::Lower}, "ABC", "abc", false},
        {{T::Upper, T::Lower}, "aB", "aB", false},
        {{T::Punctuation}, "a,b;c.", ",;.", true},
        {{T::Special}, "a+b#c-", "+#-", true},
        {{T::Numeric}, "-12.5", "-12.5", false},
        {{T::Numeric}, "1-2", "12", true},
        {{T::Numeric}, "1.2.3", "1.23", true},
        {{T::Numeric, T::Digit}, "1-2", "1-2", false},
    };
    for (const auto& c : cases) {
        EditTestForm<TPVxDBTextEdit> f;
        f.edit->SetTextType(c.types);
        const long beeps = f.Type(c.typed);
        EXPECT_EQ(c.shown, f.edit->GetText()) << c.typed;
        EXPECT_EQ(c.beeps, beeps > 0) << c.typed;
    }
}

TEST(TPVxDBTextEdit, NumericWithTwoDecimalPlacesStopsAtTheThird)
{
    EditTestForm<TPVxDBTextEdit> f;
    f.edit->SetTextType({T::Numeric});
    f.edit->MaxDecimalPlaces = 2;
    // "12.34" already has its two decimals, so only the final 5 is refused, with one beep, and the
    // caret stays at the end, position 5.
    EXPECT_EQ(1, f.Type("12.345"));
    EXPECT_EQ("12.34", f.edit->GetText());
    EXPECT_EQ(5, f.edit->cursorPosition());

    EditTestForm<TPVxDBTextEdit> g;
    g.edit->SetTextType({T::Numeric});
    EXPECT_EQ(0, g.Type("-5"));
    // The caret is behind "-5", where a minus is not allowed, so the text stays as it was.
    EXPECT_EQ(1, g.Type("-"));
    EXPECT_EQ("-5", g.edit->GetText());
}

TEST(TPVxDBTextEdit, MaskCharacterIsKeptOnlyAtItsPosition)
{
    EditTestForm<TPVxDBTextEdit> f;
    f.edit->SetTextType({T::Digit});
    f.edit->MaskCharacter = "/";
    // Positions count from 1: in "12/34" the slash is the third character. RawValue leaves it out,
    // and another slash typed at position 6 is refused.
    f.edit->MaskPosition = 3;
    EXPECT_EQ(0, f.Type("12/34"));
    EXPECT_EQ("12/34", f.edit->GetText());
    EXPECT_EQ("1234", f.edit->RawValue());
    EXPECT_EQ(1, f.Type("/"));
    EXPECT_EQ("12/34", f.edit->GetText());
}

TEST(TPVxDBTextEdit, ValidityByRequiredAndRuleShownByColour)
{
    EditTestForm<TPVxDBTextEdit> f;
    EXPECT_TRUE(f.edit->GetValid());
    f.edit->SetRequired(true);
    EXPECT_FALSE(f.edit->GetValid());
    EXPECT_TRUE(f.ShowsInvalid());
    f.Type("x");
    EXPECT_TRUE(f.ShowsValid());

    TVxDataValidation rule;
    // The one-character text "x" was valid until now and fails the new minimum of three. Typing
    // "yz" makes it "xyz", which just meets it.
    rule.SetMinLength(3);
    f.edit->Validation = &rule;
    EXPECT_FALSE(f.edit->GetValid());
    EXPECT_TRUE(f.ShowsInvalid());
    f.Type("yz");
    EXPECT_TRUE(f.ShowsValid());

    f.edit->SetRequired(false);
    f.edit->SetText("");
    EXPECT_TRUE(f.edit->GetValid());  // blank and not required passes any rule
}

TEST(TPVxDBTextEdit, LeavingWritesTheFieldAndEscapeRestoresIt)
{
    EditTestForm<TPVxDBTextEdit> f;
    f.Bind("NAME", "Smith");
    EXPECT_EQ("Smith", f.edit->GetText());

    f.Type("Jones");  // entering selected all, so typing replaces it
    EXPECT_TRUE(f.data.IsEditing());
    EXPECT_GT(f.data.modifiedCount, 0);
    // The field still has its old value while the user types; only leaving the control writes it.
    EXPECT_EQ("Smith", f.data["NAME"].GetEditText());
    f.Leave();
    EXPECT_EQ("Jones", f.data["NAME"].GetEditText());

    vxui::FocusControl(f.edit);
    f.Type("x");
    // Escape puts the field's text back into the control, so leaving afterwards has nothing new to
    // write.
    vxui::PressKey(f.edit, Qt::Key_Escape);
    EXPECT_EQ("Jones", f.edit->GetText());
    f.Leave();
    EXPECT_EQ("Jones", f.data["NAME"].GetEditText());
}

TEST(TPVxDBTextEdit, MustBeValidKeepsInvalidTextOutOfTheField)
{
    EditTestForm<TPVxDBTextEdit> f;
    f.data.AddField("CODE", "AB");
    TVxDataValidation rule;
    rule.AddValidValue("AB");
    rule.AddValidValue("CD");
    f.edit->Validation = &rule;
    f.edit->MustBeValid = true;
    f.edit->SetDataSource(&f.data);
    f.edit->SetDataField("CODE");

    // "XY" is not among the valid values. Without Required the text stays in the control, marked
    // invalid, and the field keeps "AB".
    f.Type("XY");
    EXPECT_TRUE(f.ShowsInvalid());
    f.Leave();
    EXPECT_EQ("AB", f.data["CODE"].GetEditText());

    // Required as well: the invalid text falls back to the default value.
    f.edit->SetRequired(true);
    // The default is itself one of the rule's valid values, so the text that replaces "QQ" can be
    // written to the field.
    f.edit->DefaultValue = "CD";
    vxui::FocusControl(f.edit);
    f.Type("QQ");
    f.Leave();
    EXPECT_EQ("CD", f.edit->GetText());
    EXPECT_EQ("CD", f.data["CODE"].GetEditText());
}

TEST(TPVxDBTextEdit, FieldChangesReachTheControlTrimmed)
{
    EditTestForm<TPVxDBTextEdit> f;
    f.Bind("CITY", "Boston");
    // The record stores the blanks as given and calls the link's DataChange, so the trimming
    // happens in the control.
    f.data["CITY"].SetEditText("  Salem  ");
    EXPECT_EQ("Salem", f.edit->GetText());
}

TEST(TPVxDBTextEdit, CharacterTheFieldRefusesIsDroppedWithABeep)
{
    EditTestForm<TPVxDBTextEdit> f;
    // The check is set through the reference AddField returns, before binding. The "2" replaces
    // the "1" and the "x" is turned away by the field, not by a text type.
    f.data.AddField("COPIES", "1").validChars = [](char c) { return c >= '0' && c <= '9'; };
    f.edit->SetDataSource(&f.data);
    f.edit->SetDataField("COPIES");
    EXPECT_EQ(1, f.Type("2x"));
    EXPECT_EQ("2", f.edit->GetText());
}

TEST(TPVxDBTextEdit, ReadOnlyEditTakesNoTyping)
{
    EditTestForm<TPVxDBTextEdit> f;
    f.Bind("NAME", "Smith");
    // Unlike the read-only state of a bound edit that is not yet editing, which the first key
    // lifts, this setting holds: typing neither changes the text nor starts editing.
    f.edit->SetReadOnly(true);
    f.Type("abc");
    EXPECT_EQ("Smith", f.edit->GetText());
    EXPECT_FALSE(f.data.IsEditing());
}

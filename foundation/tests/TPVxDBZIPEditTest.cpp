/*
 * Tests the postal code edit for five-digit, ZIP+4 and Canadian codes: which keys it keeps, which
 * finished texts are valid, and when the field is written. Partial codes can be typed, so validity
 * is judged separately from the keys.
 */
#include "foundation/forms/TPVxDBZIPEdit.h"

#include "EditTestForm.h"

#include <gtest/gtest.h>

// Refused keys are dropped with a beep and the rest closes up: in "12-345" the dash comes third,
// not sixth, which leaves "12345". Letters are upper-cased without a beep.
TEST(TPVxDBZIPEdit, TypingKeepsZipFormsOnly)
{
    const struct {
        const char* typed;
        const char* shown;
        bool beeps;
    } cases[] = {
        {"12345-6789", "12345-6789", false},
        {"k1a 0b1", "K1A 0B1", false},
        {"1234567890", "123456789", true},   // no tenth digit
        {"12345-67890", "12345-6789", true},  // nothing after ZIP+4
        {"12-345", "12345", true},            // "-" only sixth
        {"1 2", "12", true},                   // blank only fourth
        {"123#45", "12345", true},
    };
    for (const auto& c : cases) {
        EditTestForm<TPVxDBZIPEdit> f;
        const long beeps = f.Type(c.typed);
        EXPECT_EQ(c.shown, f.edit->GetText()) << c.typed;
        EXPECT_EQ(c.beeps, beeps > 0) << c.typed;
    }
}

TEST(TPVxDBZIPEdit, ValidityFollowsTheAllowedForms)
{
    EditTestForm<TPVxDBZIPEdit> f;
    EXPECT_TRUE(f.ShowsValid());  // empty and not required
    f.edit->SetRequired(true);
    EXPECT_TRUE(f.ShowsInvalid());
    f.Type("1234");
    EXPECT_TRUE(f.ShowsInvalid());
    f.Type("5");
    EXPECT_TRUE(f.ShowsValid());

    // Narrowing the set to five digits makes the two other forms invalid, though both are complete
    // codes.
    f.edit->Types = TVxZipSet{TVxZipLengths::ZIP5};
    f.edit->SetText("12345-6789");
    EXPECT_FALSE(f.edit->GetValid());
    f.edit->SetText("K1A 0B1");
    EXPECT_FALSE(f.edit->GetValid());
}

TEST(TPVxDBZIPEdit, StartsEditingWithTheFirstKeyAndWritesOnLeaving)
{
    EditTestForm<TPVxDBZIPEdit> f;
    f.Bind("ZIP", "02134");
    EXPECT_TRUE(f.edit->isReadOnly());
    // One more than the ten characters of a ZIP+4 code. The test field reports a MaxLength of 0,
    // so the limit is not the field's.
    EXPECT_EQ(11, f.edit->maxLength());
    f.Type("90210-1234");
    EXPECT_TRUE(f.data.IsEditing());
    f.Leave();
    EXPECT_EQ("90210-1234", f.data["ZIP"].GetEditText());
}

TEST(TPVxDBZIPEdit, MustBeValidKeepsAShortZipOutOfTheField)
{
    EditTestForm<TPVxDBZIPEdit> f;
    f.data.AddField("ZIP", "02134");
    f.edit->MustBeValid = true;
    f.edit->SetDataSource(&f.data);
    f.edit->SetDataField("ZIP");
    // Three digits are too short. Required is not set, so no default steps in: the text stays
    // visible as invalid and the field is untouched.
    f.Type("902");
    f.Leave();
    EXPECT_EQ("02134", f.data["ZIP"].GetEditText());
    EXPECT_TRUE(f.ShowsInvalid());
}

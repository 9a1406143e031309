/*
 * Tests how the phone edit treats typing, formatting and storage. Keys are judged as they arrive:
 * some are dropped, others stay but beep. Formatting comes later, when the control is left or the
 * field's value is shown, and the field itself holds bare digits.
 */
#include "foundation/forms/TPVxDBPhoneEdit.h"

#include "EditTestForm.h"

#include <gtest/gtest.h>

TEST(TPVxDBPhoneEdit, UsualFormsTypeWithoutABeep)
{
    for (const char* typed : {"555-1234", "555-123-4567", "(555)123-4567", "(555) 123-4567", "5551234567",
                              "555 123 4567"}) {
        EditTestForm<TPVxDBPhoneEdit> f;
        EXPECT_EQ(0, f.Type(typed)) << typed;
        EXPECT_EQ(typed, f.edit->GetText());
    }
}

// The shown text tells the two kinds of refusal apart. "555-CALL" loses its letters, but "55(5"
// keeps the misplaced bracket and only beeps. In the last case the fifteenth character does not
// fit, because "(555) 123-4567" already fills all 14 places.
TEST(TPVxDBPhoneEdit, LettersAreDroppedMisplacedCharactersStayWithABeep)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"555-CALL", "555-"},              // letters dropped
        {"55(5", "55(5"},                  // "(" belongs first only
        {"(5551", "(5551"},                // ")" due after three digits
        {"555-1234-", "555-1234-"},        // a seven-digit number is complete
        {"55512345678", "55512345678"},    // ten digits are complete
        {"(555) 123-45678", "(555) 123-4567"},  // the control holds 14
    };
    for (const auto& c : cases) {
        EditTestForm<TPVxDBPhoneEdit> f;
        EXPECT_GT(f.Type(c.typed), 0) << c.typed;
        EXPECT_EQ(c.shown, f.edit->GetText()) << c.typed;
    }
}

TEST(TPVxDBPhoneEdit, AMisplacedCharacterBeepsOnceNotAtEveryLaterKey)
{
    EditTestForm<TPVxDBPhoneEdit> f;
    EXPECT_EQ(1, f.Type("5("));
    // The text is now "5(5" and the bracket is still misplaced, but only the key just typed is
    // judged, so there is no beep.
    EXPECT_EQ(0, f.Type("5"));
}

TEST(TPVxDBPhoneEdit, TenDigitsShowFormattedAndStoreBare)
{
    // Runs once over an existing number and once over a Null field. The expected text holds only
    // the typed digits, so the old number must be replaced and not added to.
    for (std::optional<std::string> before : {std::optional<std::string>("6175550000"), std::optional<std::string>()}) {
        EditTestForm<TPVxDBPhoneEdit> f;
        f.Bind("PHONE", before);
        f.Type("5551234567");
        f.Leave();
        EXPECT_EQ("(555) 123-4567", f.edit->GetText());
        EXPECT_EQ("5551234567", f.data["PHONE"].GetEditText());
        EXPECT_EQ("5551234567", f.edit->Digits());
        EXPECT_TRUE(f.ShowsValid());
    }
}

TEST(TPVxDBPhoneEdit, FieldDigitsShowFormattedAndSevenDigitsToo)
{
    EditTestForm<TPVxDBPhoneEdit> f;
    f.Bind("PHONE", "5551234");
    EXPECT_EQ("555-1234", f.edit->GetText());
    f.edit->SetRequired(true);
    // Five digits make neither a seven-digit nor a ten-digit number.
    f.edit->SetText("555-12");
    EXPECT_TRUE(f.ShowsInvalid());
}

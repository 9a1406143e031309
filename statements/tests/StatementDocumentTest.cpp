// The text rules of the statement documents.
#include <gtest/gtest.h>

#include "statements/VxStatementDocument.h"
#include "statements/VxStatementEditions.h"

// Pins the exact text the statement document helpers produce, from escaping and joining strings to
// formatting numbers, datum lines and edition tags. The tests call the helpers directly, without a
// restored sort, so a failure here points to the formatting and not to the totals.
TEST(StatementDocument, EscapingKeepsEverythingButAmpersandAndLessThan) {
    EXPECT_EQ(StatementEscape("A & B < C > D \"E\""), "A &amp; B &lt; C > D \"E\"");
    const std::string longText = std::string(4000, 'x') + "&" + std::string(4000, 'y');
    EXPECT_EQ(StatementEscape(longText), std::string(4000, 'x') + "&amp;" + std::string(4000, 'y'));
}

TEST(StatementDocument, NameAndAddressJoining) {
    EXPECT_EQ(JoinStatementLines({" First ", "", "Third", "  "}), "First~~~~Third");
    EXPECT_EQ(JoinStatementLines({"", "Owner"}), "Owner");
    // The cut takes four characters, the length of the "~~~~" separator, although only two tildes
    // stand at the end: six characters become two.
    EXPECT_EQ(JoinStatementLines({"Line~~"}), "Li");  // a trailing separator-like ending is cut
    EXPECT_EQ(JoinStatementLines({}), "");
}

TEST(StatementDocument, DatumLinesAndNumbers) {
    TVxStatementDocument d;
    d.Quoted("P1listnum", "L 7");
    d.Escaped("t", "a&b");
    // Count leaves a zero out, so "zero" is missing from the expected lines, while CountAlways
    // writes its zero.
    d.Count("zero", 0);
    d.Count("n", 12);
    d.CountAlways("z", 0);
    std::vector<std::string> text;
    d.AppendTo(text, "3541 - 202601");
    EXPECT_EQ(text, (std::vector<std::string>{"3541 - 202601", "<data>", "<datum name=\"P1listnum\">\"L 7\"</datum>",
                                              "<datum name=\"t\">\"a&amp;b\"</datum>", "<datum name=\"n\">12</datum>",
                                              "<datum name=\"z\">0</datum>", "</data>"}));
    EXPECT_EQ(ContainerCountText(2), "    2");
    EXPECT_EQ(FixedText(Currency::FromDouble(12.5), 9, 4), "  12.5000");
    // Exact halves round to even, one rule for every format.
    EXPECT_EQ(FixedText(AmountOf(12.125), 5, 2), "12.12");
    // Halfway between 12.13 and 12.14 the even last digit is 4, so this half goes up where 12.125
    // went down.
    EXPECT_EQ(FixedText(AmountOf(12.135), 5, 2), "12.14");
    // A negative count prints as an unsigned 32-bit number, so -1 gives 2^32 - 1.
    EXPECT_EQ(CountText(-1), "4294967295");
}

TEST(StatementDocument, EditionTags) {
    EXPECT_EQ(EditionTag("3541", 22, 22, 36), "3541 - 201701");
    EXPECT_EQ(EditionTag("3541", 27, 22, 36), "3541 - 202108");
    // Both bounds are inclusive, and a price version outside them gives an empty tag: 37 is past
    // 36 here, yet valid for the 3600 range that ends at 37.
    EXPECT_EQ(EditionTag("3541", 37, 22, 36), "");
    EXPECT_EQ(EditionTag("3600", 33, 34, 37), "");
    EXPECT_EQ(EditionTag("3600", 37, 34, 37), "3600 - 202607");
}

// Content lines and content identifiers of container labels and placards.
#include <gtest/gtest.h>

#include "presort/core/VxPostalTables.h"
#include "presort/core/tests/SharedTables.h"

namespace {

// Checks the content line and identifier that GetRateLevel picks from class, publication, shape,
// kind, family and level. The answer comes back through two output arguments, which the tests seed
// with values of their own to see whether they were written. Where a table exists, even an empty
// row overwrites both; where none does, both must stay as the caller set them.
struct ContentCase {
    const char *Cls, *Publication, *Shape, *Kind, *Family;
    std::int32_t Level;
    bool Irregular, Pallet;
    std::int32_t Code;
    const char* Text;
};

// The irregular flag chooses between rows of the same level, 590 with it and 670 without. The
// pallet flag keeps the text but sets the identifier to 0.
TEST(ContentLines, LabelsAndPlacardsByClassKindFamilyAndLevel) {
    const TVxPostalTables tables(SharedTables::Path());
    const ContentCase cases[] = {
        {"F", "", "L", "A", "", 15, false, false, 245, "FCM LTRS AADC BC"},
        {"F", "", "L", "M", "", 15, false, false, 258, "FCM LTRS AADC MACH"},
        {"F", "", "L", "P", "", 17, false, false, 268, "FCM LTRS MANUAL WKG"},
        {"F", "", "L", "A", "", 10, false, false, 241, "FCM LTRS BC 5D SCHEME"},
        {"F", "", "L", "A", "", 14, false, false, 243, "FCM LTRS BC SCHEME"},
        {"F", "", "L", "M", "", 11, false, false, 0, ""},  // an empty row
        {"P", "P", "F", "A", "N", 16, false, false, 381, "PER FLTS WKG W FCM"},
        {"P", "N", "F", "A", "N", 16, false, false, 481, "NEWS FLTS WKG W FCM"},
        {"P", "P", "F", "A", "N", 12, false, false, 379, "PER FLTS 3D NON BC "},  // its trailing blank kept
        {"P", "P", "F", "A", "", 3, false, false, 385, "PER FLTS CR"},
        {"P", "P", "F", "A", "A", 19, false, false, 707, "PER FLTS 5D FSS SCH BC"},
        {"S", "", "F", "P", "C", 2, false, false, 600, "MKT MKTG WSH1"},
        {"S", "", "F", "P", "", 11, true, false, 590, "MKT IRREG 5D"},
        {"S", "", "F", "P", "", 11, false, false, 670, "MKT MACH 5D"},
        {"S", "", "L", "A", "N", 15, false, false, 545, "MKT LTR AADC BC"},
        {"S", "", "F", "A", "M", 17, false, false, 532, "MKT FLTS BC/NBC WKG"},
        {"F", "", "L", "A", "A", 15, false, true, 0, "FCM LTRS AADC BC"},  // a placard: no identifier
        {"P", "P", "F", "A", "", 25, false, false, 387, "PER FLTS WSS"},     // levels past 19: the first row
    };
    for (const ContentCase& c : cases) {
        // Seeds that no case expects, so an untouched output cannot pass for the empty row's 0 and
        // "".
        std::int32_t code = -5;
        std::string text = "unset";
        // The two outputs sit between the level and the two flags, unlike the field order of
        // ContentCase.
        tables.GetRateLevel(c.Cls, c.Publication, c.Shape, c.Kind, c.Family, c.Level, code, text, c.Irregular, c.Pallet);
        EXPECT_EQ(code, c.Code) << c.Cls << c.Shape << c.Kind << c.Family << c.Level;
        EXPECT_EQ(text, c.Text) << c.Cls << c.Shape << c.Kind << c.Family << c.Level;
    }
}

TEST(ContentLines, CombinationsWithoutATableLeaveTheCallersValues) {
    const TVxPostalTables tables(SharedTables::Path());
    const char* combos[][4] = {{"F", "", "F", "P"}, {"F", "", "L", "N"}, {"P", "X", "F", "A"}, {"S", "", "L", "X"}, {"X", "", "F", "A"}};
    for (const auto& c : combos) {
        std::int32_t code = 77;
        std::string text = "KEPT";
        // Family A at level 15 has a row for F, L and A in the test above, so the missing result
        // is due to the other four keys.
        tables.GetRateLevel(c[0], c[1], c[2], c[3], "A", 15, code, text, false, false);
        EXPECT_EQ(code, 77) << c[0] << c[2] << c[3];
        EXPECT_EQ(text, "KEPT");
    }
}

}  // namespace

// Container labels and pallet placards.
#include <gtest/gtest.h>

#include "presort/containers/VxLabelHelpers.h"
#include "presort/core/VxPostalTables.h"
#include "presort/labels/tests/LabelTable.h"

namespace {

// The content identifier the tables give a Periodicals container.
std::string Cin(LabelTable& t, const char* family, int level) {
    // The number is looked up rather than written into the tests, so the expected label codes
    // follow the tables. The text is filled by the same call but not needed here.
    std::int32_t code = 0;
    std::string text;
    t.Ctx.PostalTables->GetRateLevel("P", "P", "F", " ", family, level, code, text, false, false);
    return ContentIdText(code);
}

TEST(PeriodicalsContainerLabels, RouteSackWithTubsForAllLevels) {
    LabelTable t;
    t.Flags().TubsForAllLevels = true;
    TVxPostalSortTableRec& r = t.Record("12345", "C001", 3, 3);
    t.Finish();
    // Each record gets its own turn, and the package line is set before the container label, the
    // order kept throughout these tests.
    TVxPeriodicalsRun& run = t.Turn(r);
    SetPackageLine(run, r);
    SetContainerLabel(run, r);
    EXPECT_EQ(r.ContainerRateLevel.View(), "CRD");
    EXPECT_EQ(r.LabelZip.View(), "12345");
    // ZIP, content identifier and the suffix "01" follow each other without blanks.
    EXPECT_EQ(r.LabelCode.View(), "12345" + Cin(t, "C", 3) + "01");
    // The content line shows route C001 with a blank after its letter, while the label text below
    // keeps it whole and pads it to ten characters.
    EXPECT_TRUE(r.LabelContent.Str().ends_with(" C 001")) << r.LabelContent.Str();
    EXPECT_EQ(r.LabelText.View(), "C001      ");
}

TEST(PeriodicalsContainerLabels, LevelsAndBarcodeDigits) {
    LabelTable t;
    TVxPostalSortTableRec& threeDigit = t.Record("12345", "C001", 3, 8);
    TVxPostalSortTableRec& bad = t.Record("12345", "", 6, 19);
    TVxPostalSortTableRec& none = t.Record("12345", "", 6, 14);
    TVxPostalSortTableRec& firm = t.Record("12345", "", 6, 11);
    firm.FirmFlag = true;
    // A marker value: if container level 14 wrote any label code, the check for "kept" would fail.
    none.LabelCode = "kept";
    t.Finish();
    for (TVxPostalSortTableRec* r : {&threeDigit, &bad, &none, &firm}) {
        TVxPeriodicalsRun& run = t.Turn(*r);
        SetPackageLine(run, *r);
        SetContainerLabel(run, *r);
    }
    EXPECT_EQ(threeDigit.LabelZip.View(), "123");
    // A 3-digit container fills its ZIP part to five digits, 123 to 12300, though LabelZip stays
    // "123".
    EXPECT_TRUE(threeDigit.LabelCode.Str().starts_with("12300")) << threeDigit.LabelCode.Str();
    // The comparison is exact, so the lower-case "d" of level 19 matters.
    EXPECT_EQ(bad.ContainerRateLevel.View(), "BAd");
    EXPECT_EQ(bad.LabelText.View(), "N/A");
    EXPECT_EQ(none.LabelCode.View(), "kept");
    EXPECT_EQ(firm.LabelZip.View(), "12345");
    EXPECT_EQ(firm.LabelText.View(), "12345     ");
}

TEST(PeriodicalsContainerLabels, MetroLabelsFillAShortCodeWithZeros) {
    LabelTable t;
    TVxPostalSortTableRec& metro = t.Record("12345", "", 6, 21);
    t.Finish();
    // A metro destination whose code has three digits.
    const TVxPostalTables& tables = *t.Ctx.PostalTables;
    // Takes the first match from destination 1 on, so the test does not depend on a fixed table
    // position.
    for (std::int32_t n = 1; n < static_cast<std::int32_t>(tables.DestinationCount()); ++n)
        if (vxrt::Trim(tables.GetDestinationPart2(n)).size() == 3) {
            metro.ZipBlockValue = n;
            break;
        }
    // Stops the test when the tables hold no three-digit code, since the check for zeros would
    // then mean nothing.
    ASSERT_GT(metro.ZipBlockValue, 0);
    TVxPeriodicalsRun& run = t.Turn(metro);
    SetPackageLine(run, metro);
    SetContainerLabel(run, metro);
    EXPECT_EQ(metro.ContainerRateLevel.View(), "MET ");
    // Positions 3 and 4, counted from zero, are the two zeros that bring a three-digit code to
    // five.
    EXPECT_EQ(metro.LabelCode.Str().substr(3, 2), "00") << metro.LabelCode.Str();
}

TEST(PeriodicalsPlacards, PalletLevelCodes) {
    struct Case {
        bool automation, machinable;
        const char* level;
    } cases[] = {{false, false, "ADC"}, {true, false, "AADC"}, {false, true, "AADC"}};
    // Either the record's automation flag or the sort's Machinable flag is enough to turn "ADC"
    // into "AADC".
    for (const Case& c : cases) {
        LabelTable t;
        t.Flags().Machinable = c.machinable;
        TVxPostalSortTableRec& r = t.Record("12345", "", 9, 15);
        r.PalletNumber = 1;
        r.PalletLevel = 15;
        r.AutomationFlag = c.automation;
        t.Finish();
        SetPalletPlacard(t.Turn(r), r);
        EXPECT_EQ(r.PalletRateLevel.View(), c.level);
    }
    LabelTable t;
    TVxPostalSortTableRec& threeDigit = t.Record("12345", "", 8, 12);
    threeDigit.PalletNumber = 1;
    threeDigit.PalletLevel = 12;
    // Pallet level 10 is expected to leave the rate level empty, unlike the 3-digit pallet in the
    // same table.
    TVxPostalSortTableRec& scheme = t.Record("12345", "", 5, 10);
    scheme.PalletNumber = 2;
    scheme.PalletLevel = 10;
    t.Finish();
    SetPalletPlacard(t.Turn(threeDigit), threeDigit);
    SetPalletPlacard(t.Turn(scheme), scheme);
    EXPECT_EQ(threeDigit.PalletRateLevel.View(), "3DG");
    EXPECT_EQ(threeDigit.PalletZip.View(), "123");
    EXPECT_TRUE(scheme.PalletRateLevel.Empty());
}

}  // namespace

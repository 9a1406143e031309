// Rate codes, package level texts, entry and county texts.
#include <gtest/gtest.h>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/labels/tests/LabelTable.h"

namespace {

struct RateCase {
    const char* name;
    int package, container, type, sublevel;
    bool automation, basic, firm;
    const char* before;  // in-county code the record came with
    const char* in;
    const char* out;
};

TEST(PeriodicalsRates, InAndOutsideCountyCodes) {
    const RateCase cases[] = {
        {"pallet record by package level though not barcoded", 6, 11, 5, 0, false, false, false, "", "5D", "5D"},
        {"ADC package barcoded", 9, 15, 0, 0, true, false, false, "", "BB", "AB"},
        {"ADC package not barcoded", 9, 15, 0, 0, false, false, false, "", "BS", "AD"},
        {"OMX package", 10, 16, 0, 0, true, false, false, "", "BB", "MB"},
        {"mixed ADC package", 11, 17, 0, 0, false, false, false, "", "BS", "MD"},
        {"basic 5-digit barcoded", 6, 11, 0, 0, true, true, false, "", "BB", "MB"},
        {"basic 5-digit not barcoded", 6, 11, 0, 0, false, true, false, "", "BS", "MD"},
        {"5-digit scheme ignores the basic flag", 5, 10, 0, 0, true, true, false, "", "5B", "5B"},
        {"FSS sublevel 1 in an FSS container", 4, 22, 0, 1, true, false, false, "", "CR", "WS"},
        {"FSS without automation in a 3-digit sack", 4, 12, 0, 0, false, false, false, "", "3D", "3D"},
        {"FSS without automation on a 3-digit pallet", 4, 12, 5, 0, false, false, false, "", "5D", "5D"},
        {"container level 20 keeps the earlier code", 6, 20, 0, 0, false, false, false, "XY", "XY", "5D"},
        {"5-digit container, ADC package keeps the earlier code", 9, 11, 0, 0, false, false, false, "XY", "5D", "AD"},
        {"merged 5-digit container, ADC package", 9, 7, 0, 0, false, false, false, "XY", "XY", "AD"},
        {"foreign firm package", 12, 18, 0, 0, false, false, true, "", "FRN", "FRN"},
        {"firm package", 6, 11, 0, 0, false, false, true, "", "5D", "FB"},
        {"level 0", 0, 0, 0, 0, false, false, false, "", "BAD", "BAD"},
    };
    for (const RateCase& c : cases) {
        LabelTable t;
        t.Flags().Machinable = true;
        TVxPostalSortTableRec& r = t.Record("10001", "", c.package, c.container);
        r.ContainerType = static_cast<std::uint8_t>(c.type);
        r.SecondPackageLevel = static_cast<std::uint8_t>(c.sublevel);
        r.AutomationFlag = c.automation;
        r.BasicRateFlag = c.basic;
        r.FirmFlag = c.firm;
        r.RateCode = c.before;
        t.Finish();
        TVxPeriodicalsRun& run = t.Turn(r);
        SetInCountyRateCode(run, r);
        SetOutCountyRateCode(run, r);
        SetFirmCodeAndLevelTexts(run, r);
        EXPECT_EQ(r.RateCode.View(), c.in) << c.name;
        EXPECT_EQ(r.OutCountyRateCode.View(), c.out) << c.name;
        if (c.firm) {
            EXPECT_EQ(r.RateLevel.View(), "FIRM") << c.name;
        }
    }
}

TEST(PeriodicalsRates, PackageLevelTextsAndBoxSection) {
    LabelTable t;
    const char* texts[] = {"BAD", "CRD", "CRD", "CRD", "FSS ", "5DGS", "5DG", "3DGS", "3DG", "ADC", "OMX", "MADC", "BAD"};
    for (int level = 0; level <= 12; ++level) {
        TVxPostalSortTableRec r;
        r.PackageLevel = static_cast<std::uint8_t>(level);
        SetFirmCodeAndLevelTexts(t.Turn(r), r);
        EXPECT_EQ(r.RateLevel.View(), texts[level]) << level;
    }
    t.Flags().PostnetOnEcrLetters = true;
    TVxPostalSortTableRec& box = t.Record("10001", "B001", 3, 6);
    box.RateCode = "5D";
    t.Finish();
    SetB001BoxFlag(t.Turn(box), box);
    EXPECT_TRUE(box.B001BoxFlag);
    box.BarcodedFlag = true;
    SetB001BoxFlag(t.Turn(box), box);
    EXPECT_FALSE(box.B001BoxFlag);
}

TEST(PeriodicalsTexts, EntryAndCountyTexts) {
    LabelTable t;
    TVxPostalSortTableRec& closing = t.Record("ZZZZA", "", 6, 11);
    TVxPostalSortTableRec& fss = t.Record("10001", "", 4, 22, 1, 1);
    TVxPostalSortTableRec& mixedAdc = t.Record(SharedTables::Zip(0), "C001", 11, 17);
    TVxPostalSortTableRec& foreign = t.Record("10001", "", 12, 18, 1, 1);
    t.Finish();

    SetEntryTexts(t.Turn(closing), closing);
    EXPECT_EQ(closing.InCountyZoneText.View(), "IC");
    EXPECT_EQ(closing.ZoneText.View(), "9");

    // FSS entry in an FSS container: "ICD", basic in-county rate makes it "IC"; outside county "SCF".
    fss.EntryCode = 8;
    fss.RateCode = "BS";
    SetEntryTexts(t.Turn(fss), fss);
    EXPECT_EQ(fss.InCountyZoneText.View(), "IC");
    EXPECT_EQ(fss.ZoneText.View(), "SCF");
    SetFirmCodeAndLevelTexts(t.Turn(fss), fss);
    EXPECT_EQ(fss.LabelZoneText.View(), "MIX");

    // A routed record at the entry office is "DDU", but never with a mixed ADC rate.
    mixedAdc.OutCountyRateCode = "MD";
    SetEntryTexts(t.Turn(mixedAdc), mixedAdc);
    EXPECT_EQ(mixedAdc.ZoneText.View(), "1/2");
    SetFirmCodeAndLevelTexts(t.Turn(mixedAdc), mixedAdc);
    EXPECT_EQ(mixedAdc.LabelZoneText.View(), "1/2");

    SetFirmCodeAndLevelTexts(t.Turn(foreign), foreign);
    EXPECT_EQ(foreign.LabelZoneText.View(), "FRGN");
}

TEST(PeriodicalsTexts, ScfZipMovesTheRecordToScfEntry) {
    LabelTable t;
    t.Engine.AddOptionLine("[SCF Zips]");
    t.Engine.AddOptionLine("100");
    t.Ctx.OptionsList->PrepareSackOrder();
    TVxPostalSortTableRec& r = t.Record("10077", "", 6, 11);
    t.Finish();
    SetEntryTexts(t.Turn(r), r);
    EXPECT_EQ(r.EntryCode, 5);
    EXPECT_EQ(r.ZoneText.View(), "SCF");
}

TEST(PeriodicalsTexts, PackagesMixingCountyTextsShowMixUpToTheEndMarker) {
    LabelTable t;
    for (const char* text : {"IC", "IC", "3", "5", "5"}) t.Record("10001", "", 6, 11).LabelZoneText = text;
    t[1].PackageNumber = t[0].PackageNumber;
    t[2].PackageNumber = t[0].PackageNumber;
    t[4].PackageNumber = t[3].PackageNumber;
    t[4].LabelZoneText = "4";
    t.Finish();
    MarkMixedCountyPackages(t.Ctx);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(t[i].LabelZoneText.View(), "Mix") << i;
    EXPECT_NE(t[5].LabelZoneText.View(), "Mix");
}

}  // namespace

// First-Class Mail containers: the sack limits of a section, which sacking
// steps run, and traying of letters by section kind and price version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxAutomationTrays.h"
#include "presort/containers/VxFirstClassSacks.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Sacks and trays First-Class tables built in memory, then checks the levels given to the records
// and the step names reported. The constructor sets class, weights and limits and hooks up the
// progress callback, so reported texts collect in Steps in the order they arrive. A test adjusts
// flags and adds records, then calls Sack or Tray, which closes the table and runs the maker, so
// records must be added before that. Kinds chooses the section record and has to be called before
// Tray when a test needs section flags.
struct FirstClassTable : BundleTestTable {
    std::vector<std::string> Steps;

    explicit FirstClassTable(char shape) : BundleTestTable('F', shape) {
        Rules().MailClass = 0;
        Rules().PackageMinimum = 9;
        Flags().PieceWeight = 0.5;
        Flags().MaxSackWeight = 70;
        Flags().MaxPiecesPerTub = 100;  // First-Class sacks need 72 pieces of it
        // The callback is a plain function with a user pointer, so the lambda captures nothing and
        // gets the address of Steps instead. That address is tied to this object, which therefore
        // must not be copied or moved while the callback is set.
        Ctx.PSCommon->SetSortProgressCallback(
            [](void* steps, const char* text) { static_cast<std::vector<std::string>*>(steps)->push_back(text); }, &Steps);
    }
    Rec& Package(std::size_t zip, int pieces, std::uint8_t level) {
        Rec& r = Add(SharedTables::Zip(zip), "", pieces);
        r.PackageLevel = level;
        // The record number serves as package number, so each call makes a package of its own.
        r.PackageNumber = r.OriginalPackageNumber = r.RecordNumber;
        r.PackagePieceTotal = pieces;
        return r;
    }
    bool Reported(const std::string& text) const {
        for (const std::string& s : Steps)
            if (s == text) return true;
        return false;
    }
    void Sack() {
        End();
        std::int32_t number = 1;
        MakeFirstClassSacks(Ctx, 0, 1, number);
    }
    TVxPostalSectionRecord& Kinds() {
        // Ensure(1) matches the section number 1 that Tray passes to the maker, so flags set on
        // the returned record belong to the section being trayed.
        Ctx.SectionList->Current = &Ctx.SectionList->Ensure(1);
        return *Ctx.SectionList->Current;
    }
    void Tray() {
        End();
        // These limits are written after the test's own set-up, so a test that sets them before
        // calling Tray loses its values.
        Flags().MaxPiecesPerPackage = 150;
        Flags().MaxPiecesPerShortTray = 250;
        Flags().MaxPiecesPerTray = 500;
        Rules().TrayFillFactor = 0.85;
        // Without this a test that never called Kinds would run with no current section; it gets a
        // record with no kind flag set by the test.
        if (!Ctx.SectionList->Current) Kinds();
        std::int32_t number = 1;
        MakeFirstClassTrays(Ctx, 0, 1, number);
    }
};

struct LimitCase {
    double RideAlong;
    std::int32_t Sack, Pallet;
};

TEST(FirstClassSacks, LimitsCountPiecesOfThePieceAndItsRideAlong) {
    // Limits are weight over piece weight, rounded down: 70 / 0.5 = 140 and 2200 / 0.5 = 4400. A
    // ride-along of 0.1 makes the piece 0.6, which gives 116.67, so 116, and 3666.67, so 3666.
    for (const LimitCase& c : {LimitCase{0, 140, 4400}, LimitCase{0.1, 116, 3666}}) {
        FirstClassTable t('F');
        t.Flags().UseRideAlong = c.RideAlong != 0;
        t.Flags().RideAlongWeight = c.RideAlong;
        // An unusual tub limit, so that the check at the end can tell a restored value from one
        // the run worked out.
        t.Flags().MaxPiecesPerTub = 77;
        t.Package(3, 5, 6);
        t.Sack();
        EXPECT_EQ(t.Flags().MaxPiecesPerSack, c.Sack);
        EXPECT_EQ(t.Flags().MaxPiecesPerPallet, c.Pallet);
        EXPECT_EQ(t.Flags().MaxPalletWeight, Currency::FromInt(2200));
        EXPECT_EQ(t.Flags().MaxSackWeightCurrency, Currency::FromInt(70));
        EXPECT_TRUE(t.Flags().TubsForAllLevels);
        EXPECT_EQ(t.Flags().MaxPiecesPerTub, 77);  // put back at the end
    }
}

TEST(FirstClassSacks, OnlyStepsThatFindRecordsReportAndTheForeignStepRunsWithoutPallets) {
    for (const bool placards : {false, true}) {
        FirstClassTable t('F');
        t.Flags().MakePalletPlacards = placards;
        t.Package(3, 80, 6).OmxNumber = 1;
        // Package level 12 makes the record foreign here; its ZIP comes from the same shared table
        // as the domestic one.
        t.Package(4, 80, 12);  // foreign
        t.Sack();
        SCOPED_TRACE(placards);
        EXPECT_TRUE(t.Reported("5 Digit Sacking  FC"));
        EXPECT_TRUE(t.Reported("Foreign Sacking  PF"));
        EXPECT_FALSE(t.Reported("3 Digit Sacking  FC"));
        EXPECT_FALSE(t.Reported("Mixed ADC Sacking  PF"));
        // The pallet step reports only with placards on, while the foreign sacks above are made in
        // both cases.
        EXPECT_EQ(t.Reported("5 Digit Trays Pallets  FC"), placards);
        EXPECT_EQ(t[0].ContainerLevel, 11);
        EXPECT_EQ(t[0].ContainerType, 4);  // every First-Class sack is a tub
        EXPECT_EQ(t[1].ContainerLevel, 18);
    }
}

TEST(FirstClassSacks, TheDmm920OptionSendsThreeDigitPackagesToAdcSacks) {
    for (const bool dmm920 : {false, true}) {
        FirstClassTable t('F');
        t.Flags().UseDmm920Option = dmm920;
        t.Package(3, 80, 8);
        t.Sack();
        SCOPED_TRACE(dmm920);
        EXPECT_EQ(t.Reported("3 Digit Sacking  FC"), !dmm920);
        // The same 3-digit package lands in an ADC sack, level 15, with the option on and in a
        // 3-digit sack, level 12, with it off.
        EXPECT_EQ(t[0].ContainerLevel, dmm920 ? 15 : 12);
    }
}

TEST(FirstClassTrays, ASectionOfNoKindGetsStraightZipTrays) {
    FirstClassTable t('L');
    t.Flags().MakePalletPlacards = true;
    t.Add(SharedTables::Zip(3), "", 20);
    t.Add(SharedTables::Zip(5), "", 30);
    t.Tray();
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(t[k].ContainerLevel, 19);
        // Placards are on, yet these trays go on no pallet, and the straight ZIP step is the last
        // to report.
        EXPECT_EQ(t[k].PalletNumber, 0);
    }
    EXPECT_EQ(t.Steps.back(), "Straight Zip Traying  AMSL");
}

TEST(FirstClassTrays, AutomationPiecesNoAutomationTrayTookAreTrayedAsMachinable) {
    FirstClassTable t('L');
    t.Kinds().MachinableSection = true;  // no automation section: its automation trays do not run
    Rec& r = t.Add(SharedTables::Zip(3), "", 100);
    r.AutomationFlag = true;
    t.Tray();
    // The cleared flag shows that the piece was handed over to the machinable trays; had it stayed
    // set, the record would still count as automation mail.
    EXPECT_FALSE(t[0].AutomationFlag);
    EXPECT_NE(t[0].ContainerNumber, 0);
    // Either level is accepted, as the test is about the piece being trayed at all and not about
    // the level it reaches.
    EXPECT_TRUE(t[0].ContainerLevel == 15 || t[0].ContainerLevel == 17);
    EXPECT_FALSE(t.Reported("3 Digit Traying  NASL"));  // Marketing Mail's machinable 3-digit trays only
}

TEST(FirstClassTrays, AutomationTraysOfAnAutomationSectionKeepTheFlag) {
    FirstClassTable t('L');
    t.Kinds().AutoSection = true;
    t.Add(SharedTables::Zip(3), "", 200).AutomationFlag = true;
    t.Tray();
    EXPECT_TRUE(t[0].AutomationFlag);
    EXPECT_EQ(t[0].ContainerLevel, 11);
    // The 5-digit step reports first, so it is the first step to find records, and it takes the
    // 200 pieces at level 11.
    EXPECT_EQ(t.Steps.front(), "5 Digit Traying  AMSL");
}

// Two small non-machinable groups of one ADC, in two 3-digit areas: the
// ADC package tray maker joins them into an ADC package before the AADC
// step; from price version 37 on it does not run and the mixed ADC maker
// takes them.
TEST(FirstClassTrays, PriceVersion37SkipsTheAdcPackageTrays) {
    struct Case {
        std::int32_t priceVersion;
        std::uint8_t packageLevel;
    } cases[] = {{36, 9}, {37, 11}};
    for (const Case& c : cases) {
        FirstClassTable t('L');
        t.Rules().PriceVersion = c.priceVersion;
        t.Kinds().NonMachinableSection = true;
        // Eight pieces alone do not pass the package minimum of 9, but the 16 of both groups under
        // one ADC do. Version 36 therefore makes an ADC package, level 9, and version 37 leaves
        // them to the mixed ADC maker, level 11.
        for (std::size_t zip : {3, 60}) t.Add(SharedTables::Zip(zip), "", 8).AdcNumber = 4;
        t.Tray();
        for (int k = 0; k < 2; ++k) EXPECT_EQ(t[k].PackageLevel, c.packageLevel) << c.priceVersion;
        EXPECT_EQ(t[0].PackageNumber, t[1].PackageNumber) << c.priceVersion;
        EXPECT_EQ(t[0].ContainerLevel, 17) << c.priceVersion;  // too few pieces for an ADC tray either way
    }
}

TEST(FirstClassTrays, AMixedAdcRunAboveThePackageMinimumIsAnAdcRun) {
    for (const int pieces : {9, 10}) {
        FirstClassTable t('L');
        Rec& r = t.Add(SharedTables::Zip(3), "", pieces);
        r.AdcNumber = 4;
        t.End();
        t.Records().back()->AdcNumber = 4;  // the end marker is no part of the run
        auto& work = t.Ctx.PSCommon->WorkList;
        // The step is called by itself here, so the work list is filled by hand, end marker
        // included.
        for (auto& rec : t.Records()) work.push_back(rec.get());
        PrepareMixedAdcTrays(t.Ctx);
        // The minimum itself is not enough: 9 pieces stay mixed ADC, level 11, and 10 become an
        // ADC package, level 9.
        EXPECT_EQ(t[0].PackageLevel, pieces > 9 ? 9 : 11) << pieces;
        EXPECT_EQ(t.Records().back()->PackageLevel, 0);
    }
}

}  // namespace

// Periodicals containers: section limits, bundle pallets, sacks, pallets
// of sacks and foreign sacks.
#include <gtest/gtest.h>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxPeriodicalsContainers.h"
#include "presort/core/VxOptionTables.h"

namespace {

using Rec = TVxPostalSortTableRec;

// With one-pound pieces, a piece count in these tests is also a weight in pounds unless a test
// sets another weight. Both counters start at 1 and go into each Make call, so two sections can be
// made on one table.
struct PeriodicalsTable : BundleTestTable {
    std::int32_t Containers = 1, Pallets = 1;

    // One-pound pieces: 70 to a sack, pallets of 250 to 2,200 pieces.
    PeriodicalsTable() {
        Rules().MailClass = 1;
        Flags().PieceWeight = 1.0;
        Flags().MaxSackWeight = 70;
        Flags().Automation = true;
    }
    // A package of `pieces` copies at the package level.
    Rec& Package(std::size_t zip, int pieces, std::uint8_t level, std::int32_t list = 1) {
        // Levels 1 to 3 get route C001 and the levels above them an empty route. The package
        // number is copied from the record number, so each call stands for one whole package.
        Rec& r = Add(SharedTables::Zip(zip), level <= 3 ? "C001" : "", pieces, 0, list);
        r.PackageLevel = level;
        r.PackageNumber = r.RecordNumber;
        return r;
    }
    void Make(std::size_t start = 0, std::int32_t section = 1) {
        MakePeriodicalsContainers(Ctx, start, section, Containers, Pallets);
    }
    // Each bracketed heading stands before its ZIPs, and the lines are prepared once, after the
    // last. Pointers taken with c_str in the argument list stay valid until the call ends.
    void Options(std::initializer_list<const char*> lines) {
        for (const char* line : lines) Engine.AddOptionLine(line);
        Ctx.OptionsList->PrepareSackOrder();
    }
    // A package refers to the record by carrying the same number in EntryRecordNumber. The list
    // number is read from the flags at this moment, and the record is handed over to the options
    // list.
    void EntryRecord(std::int32_t number, double pieceWeight, bool autoPallet = false) {
        auto e = std::make_unique<TVxEPOSWeights>();
        e->RecordType = otApoeRecord;
        e->ListNumber = Flags().ListNumber;
        e->EntryNumber = number;
        e->PieceWeight = pieceWeight;
        e->AutoPalletCount = autoPallet;
        Ctx.OptionsList->FillRecord(otApoeRecord, std::move(e));
        Ctx.OptionsList->PrepareSackOrder();
    }
};

// RideAlong does double duty: zero also turns UseRideAlong off. FiveHundred picks the 500-pound
// minimum over the 250-pound one; Max and Min are the expected pieces per pallet.
struct LimitCase {
    double Weight, RideAlong;
    bool FiveHundred;
    std::int32_t Max, Min;
};

TEST(PeriodicalsLimits, CountsAreTruncatedQuotientsOfThePieceWeight) {
    // Each row divides 2,200 and 250 (or 500) pounds by the piece weight plus any ride-along. For
    // 0.25 + 0.125 = 0.375 that is 5866.67 and 666.67, cut to 5866 and 666.
    const LimitCase cases[] = {
        {0.125, 0, false, 17600, 2000}, {0.125, 0, true, 17600, 4000}, {0.3, 0, false, 7333, 833},
        {0.25, 0.125, false, 5866, 666},
        // 0.1 is held a little above a tenth: the maximum truncates below 22,000, the minimum does not.
        {0.1, 0, false, 21999, 2500},
    };
    for (const LimitCase& c : cases) {
        PeriodicalsTable t;
        t.Flags().PieceWeight = c.Weight;
        t.Flags().UseRideAlong = c.RideAlong != 0;
        t.Flags().RideAlongWeight = c.RideAlong;
        t.Flags().Pallet500LbMinimum = c.FiveHundred;
        t.Package(3, 5, 6);
        t.End();
        SetPeriodicalsLimits(t.Ctx, 0);
        EXPECT_EQ(t.Flags().MaxPiecesPerPallet, c.Max) << c.Weight;
        EXPECT_EQ(t.Flags().MinPiecesPerPallet, c.Min) << c.Weight;
        EXPECT_EQ(t.Flags().MaxPalletWeight, Currency::FromInt(2200));
        EXPECT_EQ(t.Flags().MinPalletWeight, Currency::FromInt(c.FiveHundred ? 500 : 250));
    }
}

TEST(PeriodicalsLimits, AnEntryRecordsSectionCountsItsMinimumWithoutTheRideAlong) {
    PeriodicalsTable t;
    t.Flags().PieceWeight = 0.25;
    t.Flags().UseRideAlong = true;
    t.Flags().RideAlongWeight = 0.125;
    t.Flags().Pallet500LbMinimum = true;
    t.EntryRecord(4, 0.5);
    t.Package(3, 5, 6).EntryRecordNumber = 4;
    t.End();
    SetPeriodicalsLimits(t.Ctx, 0);
    // 500 / 0.25 = 2000 uses the mailing's piece weight alone. With the ride-along it would be 500
    // / 0.375 = 1333, and with the entry record's 0.5 it would be 1000. The maximum does count the
    // ride-along: 2200 / 0.375.
    EXPECT_EQ(t.Flags().MinPiecesPerPallet, 2000);
    EXPECT_EQ(t.Flags().MaxPiecesPerPallet, 5866);  // the entry record counts no pallets of its own
}

TEST(PeriodicalsLimits, AWeightlessEntryRecordCountsTheOverridesByTheMailingsPieceWeight) {
    PeriodicalsTable t;
    t.Flags().PieceWeight = 0.5;
    t.Flags().MaxPalletWeightOverride = 1000;
    t.Flags().MinPalletWeightOverride = 300;
    t.EntryRecord(4, 0.0);
    t.Package(3, 5, 6).EntryRecordNumber = 4;
    t.End();
    SetPeriodicalsLimits(t.Ctx, 0);
    // The entry record's weight of zero cannot be a divisor, so the mailing's 0.5 is used: 1000 /
    // 0.5 = 2000 and 300 / 0.5 = 600.
    EXPECT_EQ(t.Flags().MaxPiecesPerPallet, 2000);
    EXPECT_EQ(t.Flags().MinPiecesPerPallet, 600);
    EXPECT_EQ(t.Flags().MaxPalletWeight, Currency::FromInt(1000));
}

TEST(PeriodicalsContainers, FiveDigitSacksNeedSeventyTwoPiecesUnderAutomationElseTwentyFour) {
    for (const bool automation : {true, false}) {
        PeriodicalsTable t;
        t.Flags().Automation = automation;
        // 50 lies between the minimums of 24 and 72, so one count shows both outcomes.
        t.Package(3, 50, 6);
        t.End();
        t.Make();
        // Too few for an automation 5-digit sack: the package rides in a mixed ADC sack, which needs one piece.
        EXPECT_EQ(t[0].ContainerLevel, automation ? 17 : 11) << automation;
        EXPECT_NE(t[0].ContainerNumber, 0);
    }
}

TEST(PeriodicalsContainers, ForeignPackagesGetSacksOfOnePiece) {
    PeriodicalsTable t;
    Rec& foreign = t.Package(3, 1, 12);
    foreign.Zip = "Z0001";
    t.End();
    t.Make();
    EXPECT_EQ(t[0].ContainerLevel, 18);
    EXPECT_EQ(t[0].ContainerNumber, 1);
}

TEST(PeriodicalsContainers, ThreeDigitPackagesGoIntoMergeSacksUnderTheDmm920Option) {
    for (const bool dmm920 : {false, true}) {
        PeriodicalsTable t;
        t.Flags().Automation = false;
        t.Flags().UseDmm920Option = dmm920;
        t.Package(3, 30, 8);
        t.End();
        t.Make();
        EXPECT_EQ(t[0].ContainerLevel, dmm920 ? 9 : 12) << dmm920;
    }
}

TEST(PeriodicalsContainers, AThreeDigitPackageOfAnScfZipGoesIntoAFiveDigitSack) {
    PeriodicalsTable t;
    t.Flags().Automation = false;
    Rec& r = t.Package(3, 30, 8);
    t.Options({"[SCF Zips]", SharedTables::Zip(3).c_str()});
    t.End();
    t.Make();
    EXPECT_EQ(r.ContainerLevel, 11);
}

TEST(PeriodicalsContainers, ARoutePackageOfASkippedZipGoesIntoAMergeSack) {
    PeriodicalsTable t;
    t.Package(3, 30, 3);
    // An additional entry office whose sacks get no label.
    t.Options({"[Additional Post Office of Entries]", SharedTables::Zip(3).c_str(), "[Skip Sack label table]",
               SharedTables::Zip(3).c_str()});
    t.End();
    t.Make();
    EXPECT_EQ(t[0].ContainerLevel, 7);
}

TEST(PeriodicalsContainers, BundlePalletsTakeTheHeavyZipsAndSacksTheRest) {
    PeriodicalsTable t;
    t.Flags().UsePallets = true;
    // 300 pounds pass the 250-pound pallet minimum. 40 pounds do not, and under automation 40
    // pieces are also short of the 72 for a 5-digit sack, so that package ends in a mixed ADC
    // sack.
    t.Package(3, 300, 6);
    t.Package(5, 40, 6);
    t.End();
    t.Make();
    EXPECT_EQ(t[0].ContainerLevel, 11);
    EXPECT_EQ(t[0].ContainerType, 5);  // a pallet
    EXPECT_EQ(t[1].ContainerLevel, 17);
    EXPECT_NE(t[1].ContainerType, 5);
}

TEST(PeriodicalsContainers, PlaceholderZipsNeverGoOnPostalRoutePallets) {
    PeriodicalsTable t;
    t.Flags().UsePallets = true;
    t.Flags().Machinable = false;
    // 300 pounds are enough for a pallet, so weight cannot be what keeps this package off levels 5
    // and 7.
    Rec& r = t.Package(3, 300, 3);
    r.FiveDigitSchemeGroup = 1;
    r.Zip = "XXXXX";
    t.End();
    t.Make();
    EXPECT_NE(r.ContainerLevel, 5);
    EXPECT_NE(r.ContainerLevel, 7);
}

TEST(PeriodicalsContainers, SpecialPalletsTakeOnlyOverridesTaggedForPallets) {
    for (const char* tag : {"P", "C", "S", "O"}) {
        PeriodicalsTable t;
        t.Flags().SpecialPallets = true;
        t.Ctx.PostalTables->ClearOverrides();
        // An override list of its own tag: "C" sacks, "S" sacks and trays, "O" pallets of sacks.
        t.Ctx.PostalTables->AddOverride(tag, "DDU", SharedTables::Zip(3), "DDU", "PLANT", "D");
        t.Package(3, 300, 6);
        t.End();
        t.Make();
        EXPECT_EQ(t[0].ContainerType == 5, std::string(tag) == "P") << tag;
        // The overrides are removed again so that they do not reach the next round. EXPECT_EQ does
        // not leave the test on failure, so this line runs even then.
        t.Ctx.PostalTables->ClearOverrides();
    }
}

TEST(PeriodicalsContainers, TheQuarterTonPassMakesAdcPalletsBesideAnAdcPalletElseScfPallets) {
    for (const bool adcPallet : {false, true}) {
        PeriodicalsTable t;
        t.Flags().UsePallets = true;
        t.Flags().Pallet500LbMinimum = true;
        t.Package(3, 150, 6);
        t.Package(4, 150, 6);
        if (adcPallet) {
            // The container fields are set by hand, so the record enters Make already on a pallet;
            // 99 keeps well clear of numbers counted from 1. Added last, it leaves the two
            // packages under test at t[0] and t[1].
            Rec& made = t.Package(5, 600, 9);  // an ADC pallet the section already has
            made.ContainerNumber = 99;
            made.ContainerLevel = 15;
            made.ContainerType = 5;
        }
        t.End();
        t.Make();
        // 300 pieces reach no 500-pound pallet; at 250 pounds they make one.
        EXPECT_EQ(t[0].ContainerLevel, adcPallet ? 15 : 13) << adcPallet;
        EXPECT_EQ(t[0].ContainerType, 5);
        EXPECT_EQ(t[1].ContainerNumber, t[0].ContainerNumber);
        EXPECT_EQ(t.Flags().MinPiecesPerPallet, 250);  // left in force for the section
    }
}

TEST(PeriodicalsContainers, PalletsOfSacksOnlyWithPlacards) {
    for (const bool placards : {false, true}) {
        PeriodicalsTable t;
        t.Flags().Automation = false;
        t.Flags().MakePalletPlacards = placards;
        // Five sacks of 70 pounds make 350 pounds, above the 250 a pallet needs, so only the
        // placard flag decides whether PalletNumber is set.
        for (std::size_t zip = 3; zip < 8; ++zip) t.Package(zip, 70, 6);
        t.End();
        t.Make();
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(t[i].ContainerLevel, 11) << i;
            EXPECT_EQ(t[i].PalletNumber != 0, placards) << i;
        }
    }
}

TEST(PeriodicalsContainers, EverySectionsFirstRecordCanGoOnItsPallet) {
    PeriodicalsTable t;
    t.Flags().MakePalletPlacards = true;
    for (std::int32_t list = 1; list <= 2; ++list)
        for (std::size_t zip = 3; zip < 8; ++zip) t.Package(zip, 70, 6, list);
    t.End();
    t.Make(0, 1);
    // Each list added five records, so the second section starts at index 5. Both calls use the
    // same pallet counter, and the sections must not share a pallet number.
    t.Make(5, 2);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_NE(t[i].PalletNumber, 0) << i;
        EXPECT_NE(t[i].PalletNumber, 999999) << i;
    }
    EXPECT_NE(t[5].PalletNumber, t[4].PalletNumber);
}

}  // namespace

// Marketing Mail flats containers of one section: limits from the piece
// weight, the 250-pound pass of ASF pallets, and the sacking steps each
// kind of section runs.
#include <gtest/gtest.h>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxMarketingContainers.h"

namespace {

using Rec = TVxPostalSortTableRec;

TEST(MarketingContainers, LimitsFromThePieceWeight) {
    struct Case {
        double weight;
        bool tenPounds;
        std::int32_t maxSack, floor, minPallet;
    };
    // 15 / 0.125 = 120 exactly: a sack of 120 qualifies, so the floor is 119.
    for (const Case c : {Case{0.125, false, 560, 119, 2000}, Case{0.0625, false, 1120, 124, 4000}, Case{2.0, false, 35, 7, 125},
                         Case{0.3, false, 233, 49, 833}, Case{0.5, true, 140, 19, 500}}) {
        TVxSortFlags flags;
        flags.PieceWeight = c.weight;
        flags.TenPoundSackFloor = c.tenPounds;
        SetMarketingContainerLimits(flags);
        EXPECT_EQ(flags.MaxPiecesPerSack, c.maxSack) << c.weight;
        EXPECT_EQ(flags.SackPieceFloor, c.floor) << c.weight;
        EXPECT_EQ(flags.MinPiecesPerPallet, c.minPallet) << c.weight;
        EXPECT_EQ(flags.MaxPiecesPerPallet, static_cast<std::int32_t>(2200 / c.weight)) << c.weight;
    }
    TVxSortFlags heavy;
    heavy.PieceWeight = 1.0;
    heavy.Pallet500LbMinimum = true;
    heavy.MaxPiecesPerSackOverride = 10;
    heavy.MaxPiecesPerPackage = 15;
    SetMarketingContainerLimits(heavy);
    EXPECT_EQ(heavy.MinPiecesPerPallet, 500);
    EXPECT_EQ(heavy.MaxPiecesPerSack, 29);  // a maximum below the floor of 14 is raised to floor + package maximum
    heavy.LowerSackFloorToMax = true;
    SetMarketingContainerLimits(heavy);
    EXPECT_EQ(heavy.SackPieceFloor, 0);  // or the floor comes down: 10 - 15 is below 2, so 10 - 10
}

struct SectionTable : BundleTestTable {
    SectionTable() : BundleTestTable('S') {
        Rules().MailClass = 2;
        Rules().PriceVersion = 1;
        Flags().PieceWeight = 0.25;
        Flags().TubsOption = Flags().TubsForAllLevels = false;
        Flags().UsePallets = false;
        Flags().Machinable = Flags().Automation = false;
        Flags().MaxPiecesPerPackage = 15;
        Ctx.SectionList->Current = &Ctx.SectionList->Ensure(1);
    }
    TVxPostalSectionRecord& Kinds() { return *Ctx.SectionList->Current; }
    Rec& Package(int pieces, std::uint8_t level, const std::string& zip = SharedTables::Zip(3)) {
        Rec& r = Add(zip, "", pieces);
        r.PackageNumber = static_cast<std::int32_t>(Records().size()) * 10;
        r.PackageLevel = level;
        r.PackagePieceTotal = pieces;
        r.PieceWeight = Flags().PieceWeight;
        return r;
    }
    void Make() {
        End();
        std::int32_t counter = 1;
        MakeMarketingContainers(Ctx, 0, 1, counter);
    }
};

TEST(MarketingContainers, TheSectionsKindsChooseTheSackingSteps) {
    struct Case {
        bool automation, nonMachinable;
        std::uint8_t level;
    };
    // A 5-digit package: 5-digit sacks in the main chain, ADC sacks for a non-machinable section, straight ZIP sacks otherwise.
    for (const Case c : {Case{true, false, 11}, Case{false, true, 15}, Case{false, false, 19}}) {
        SectionTable t;
        t.Kinds().AutoSection = c.automation;
        t.Kinds().NonMachinableSection = c.nonMachinable;
        t.Package(200, 6);
        t.Make();
        EXPECT_EQ(t[0].ContainerLevel, c.level);
        EXPECT_NE(t[0].ContainerNumber, 0);
    }
    SectionTable routeOnly;
    routeOnly.Kinds().PostalRouteSection = true;
    routeOnly.Package(200, 6);
    routeOnly.Make();
    EXPECT_EQ(routeOnly[0].ContainerNumber, 0);  // no route package, and no straight ZIP sacks for a section with a kind
}

TEST(MarketingContainers, ThreeDigitSacksOnlyUpToSixOuncesUnlessAutomationOrMachinable) {
    struct Case {
        double weight;
        bool automation, machinable;
        std::uint8_t level;
    };
    for (const Case c : {Case{0.375, false, false, 12}, Case{0.4, false, false, 15}, Case{0.4, true, false, 12},
                         Case{0.4, false, true, 12}}) {
        SectionTable t;
        t.Rules().SixOunceBreak = 0.375;
        t.Flags().PieceWeight = c.weight;
        t.Flags().Automation = c.automation;
        t.Flags().Machinable = c.machinable;
        t.Kinds().AutoSection = true;
        t.Package(150, 8);
        t.Make();
        EXPECT_EQ(t[0].ContainerLevel, c.level) << c.weight << c.automation << c.machinable;
    }
}

// A ZIP of another ASF than the fixture's usual one.
std::string ZipOfOtherAsf(const TVxPresortContext& ctx) {
    const std::string asf = ctx.PostalTables->LookupZip3A(SharedTables::Zip(3));
    for (std::size_t i = 4;; ++i)
        if (ctx.PostalTables->LookupZip3A(SharedTables::Zip(i)) != asf) return SharedTables::Zip(i);
}

TEST(MarketingContainers, PalletsMadeAtFiveHundredPoundsAreMadeAgainAtTwoHundredFifty) {
    for (const bool found : {true, false}) {
        SectionTable t;
        t.Flags().PieceWeight = 1.0;
        t.Flags().UsePallets = t.Flags().Pallet500LbMinimum = true;
        // ADC packages skip the SCF pallets; an ASF pallet of 600 lb is made at 500 lb, one of 300 lb only at 250 lb.
        // Without any ASF pallet, 300 lb of 3-digit packages make an SCF pallet at 250 lb.
        if (found) {
            t.Package(600, 9);
            t.Package(300, 9, ZipOfOtherAsf(t.Ctx));
        } else {
            t.Package(300, 8);
        }
        t.Make();
        SCOPED_TRACE(found);
        for (std::size_t k = 0; k + 1 < t.Records().size(); ++k) {
            EXPECT_EQ(t[k].ContainerLevel, found ? 15 : 13);
            EXPECT_EQ(t[k].ContainerType, 5);
        }
        if (found) {
            EXPECT_NE(t[0].ContainerNumber, t[1].ContainerNumber);
        }
    }
}

}  // namespace

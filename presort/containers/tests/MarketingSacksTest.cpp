// Marketing Mail sacks and tubs of one level: the floor and its waivers,
// whole groups, postal route levels, the balanced short last sack, straight
// ZIP numbering, tubs cut inside packages, and totals past 16 bits.
#include <gtest/gtest.h>

#include <map>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxLevelPallets.h"
#include "presort/containers/VxMarketingSacks.h"

namespace {

using Rec = TVxPostalSortTableRec;
using Contents = std::map<std::int32_t, std::int64_t>;

struct MarketingTable : BundleTestTable {
    MarketingTable() : BundleTestTable('S') {
        Rules().MailClass = 2;
        Flags().MaxPiecesPerSack = 300;
        Flags().SackPieceFloor = 124;
        Flags().AepnopsSections = true;  // no automation-compatibility test unless a case asks for it
        Flags().TubsOption = Flags().TubsForAllLevels = false;
    }
    Rec& Package(int pieces, int number, std::uint8_t level = 6, const std::string& zip = SharedTables::Zip(3)) {
        Rec& r = Add(zip, "", pieces);
        r.PackageNumber = number;
        r.PackageLevel = level;
        r.PackagePieceTotal = pieces;
        r.SortKey = "G";
        return r;
    }
    // Containers of `level`, the split records moved into the table; the next container number.
    std::int32_t Sacks(std::uint8_t level) {
        auto& work = Ctx.PSCommon->WorkList;
        work.clear();
        for (auto& r : Records()) work.push_back(r.get());
        std::int32_t number = 1;
        MakeMarketingSacks(Ctx, level, number);
        ReinsertSplitRecords(Ctx);
        work.clear();
        return number;
    }
    Contents Sacked() {
        Contents sacks;
        for (const auto& r : Records())
            if (!IsEndMarker(*r) && r->ContainerLevel != 0) sacks[r->ContainerNumber] += r->Pieces;
        return sacks;
    }
};

TEST(MarketingSacks, AGroupMustPassTheFloor) {
    for (const int total : {124, 125}) {
        MarketingTable t;
        t.Package(total - 24, 1);
        t.Package(24, 2);
        t.End();
        t.Sacks(11);
        SCOPED_TRACE(total);
        EXPECT_EQ(t.Sacked(), total == 124 ? Contents() : Contents({{1, 125}}));
        EXPECT_EQ(t.Flags().SackPieceFloor, 124);  // put back after the group
    }
}

TEST(MarketingSacks, AZipWithoutSackLabelGoesIntoOneSackHoweverLarge) {
    MarketingTable t;
    t.Engine.AddOptionLine("[Skip Sack label table]");
    t.Engine.AddOptionLine(SharedTables::Zip(0).c_str());
    t.Ctx.OptionsList->PrepareIfNeeded();
    t.Flags().SkipTableEntryOffices = true;
    for (int k = 1; k <= 5; ++k) t.Package(100, k, 6, SharedTables::Zip(0));
    t.End();
    t.Sacks(7);
    EXPECT_EQ(t.Sacked(), (Contents{{1, 500}}));
}

TEST(MarketingSacks, LevelFiveWantsAnAutomationCompatibleRecord) {
    for (const bool compatible : {false, true}) {
        MarketingTable t;
        t.Flags().AepnopsSections = false;
        t.Package(200, 1).AutomationCompatible = compatible;
        t.End();
        t.Sacks(5);
        EXPECT_EQ(t[0].ContainerNumber, compatible ? 1 : 0);
        EXPECT_EQ(t[0].ContainerLevel, compatible ? 5 : 0);
    }
}

TEST(MarketingSacks, PostalRouteSacksTakeTheLevelsOfTheirPackages) {
    MarketingTable t;
    t.Package(50, 1, 1);
    t.Package(50, 2, 2);
    t.Package(50, 3, 3);
    t.End();
    t.Sacks(20);
    EXPECT_EQ(t.Sacked(), (Contents{{1, 150}}));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t[k].ContainerLevel, k + 1);
}

TEST(MarketingSacks, AShortLastSackTakesPackagesFromTheOneBefore) {
    MarketingTable t;
    for (int k = 1; k <= 8; ++k) t.Package(75, k);
    t.Package(40, 9);
    t.End();
    t.Sacks(11);
    // 300 / 300 / 40: two packages of the second sack move until the third holds more than 124.
    EXPECT_EQ(t.Sacked(), (Contents{{1, 300}, {2, 150}, {3, 190}}));
}

TEST(MarketingSacks, StraightZipSacksNumberEveryRecord) {
    for (const std::uint8_t level : {18, 19}) {
        MarketingTable t;
        t.Flags().SackPieceFloor = 10;
        t.Flags().MaxPiecesPerSack = 99;
        t.Package(95, 1);
        t.Package(95, 2);
        t.Package(5, 3);
        t.End();
        t.Sacks(level);
        SCOPED_TRACE(static_cast<int>(level));
        EXPECT_EQ(t[2].ContainerNumber, level == 19 ? 3 : 0);
        EXPECT_EQ(t[2].ContainerLevel, level == 19 ? 19 : 0);
        EXPECT_EQ(t[1].ContainerNumber, 2);
    }
}

TEST(MarketingSacks, ATubCutInsideAPackageRenumbersOnlyThatPackage) {
    struct Case {
        int packageMinimum;
        bool shortRest;  // the rest is too small to stand as a package of its own
    };
    for (const Case c : {Case{10, true}, Case{3, false}}) {
        MarketingTable t;
        t.Flags().TubsOption = true;
        t.Flags().MaxPiecesPerTub = 50;
        t.Flags().SackPieceFloor = 20;
        t.Rules().PackageMinimum = c.packageMinimum;
        t.Package(40, 10, 8);
        t.Package(15, 20, 8);
        t.Package(30, 30, 8);
        t.End();
        t.Sacks(12);
        SCOPED_TRACE(c.packageMinimum);
        EXPECT_EQ(t.Sacked(), (Contents{{1, 50}, {2, 35}}));
        EXPECT_EQ(t[0].PackagePieceTotal, 40);  // a package of an earlier tub keeps its total
        EXPECT_EQ(t[0].ContainerType, 4);
        EXPECT_EQ(t[1].Pieces, 10);
        const Rec& rest = t[3];  // the split's rest, moved before the end marker
        EXPECT_EQ(rest.Pieces, 5);
        EXPECT_EQ(rest.PackageNumber, 21);
        EXPECT_EQ(rest.ShortPackageOk, c.shortRest);
        EXPECT_EQ(t[1].PackagePieceTotal, c.shortRest ? 15 : 10);
    }
}

TEST(MarketingSacks, LargeGroupsSumExactly) {
    MarketingTable t;
    t.Flags().MaxPiecesPerSack = 100000;
    for (int k = 1; k <= 3500; ++k) t.Package(20, k, 11);
    t.End();
    t.Sacks(17);
    EXPECT_EQ(t.Sacked(), (Contents{{1, 70000}}));
}

}  // namespace

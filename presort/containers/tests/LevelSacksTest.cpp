// Sacks and tubs of one level: minimums, one or several sacks, the short
// last sack, tub boundaries inside packages, and the 64-bit totals.
#include <gtest/gtest.h>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxLevelPallets.h"
#include "presort/containers/VxLevelSacks.h"

namespace {

using Rec = TVxPostalSortTableRec;

struct SackTable : BundleTestTable {
    explicit SackTable(char mailClass = 'P') : BundleTestTable(mailClass) {
        Rules().MailClass = mailClass == 'F' ? 0 : 1;
        Flags().MaxPiecesPerSack = 100;
        Flags().MinPiecesPerSack = 24;
    }
    Rec& Package(int pieces, int number) {
        Rec& r = Add(SharedTables::Zip(3), "", pieces);
        r.PackageNumber = number;
        r.PackageLevel = 8;
        r.PackagePieceTotal = pieces;
        r.SortKey = "G";
        return r;
    }
    // Sacks at `level`, the split records moved into the table; the sack numbers used.
    int Sacks(std::uint8_t level) {
        auto& work = Ctx.PSCommon->WorkList;
        work.clear();
        for (auto& r : Records()) work.push_back(r.get());
        std::int32_t number = 1;
        MakeLevelSacks(Ctx, level, number);
        ReinsertSplitRecords(Ctx);
        work.clear();
        return number - 1;
    }
    std::map<std::int32_t, std::int64_t> Contents() {
        std::map<std::int32_t, std::int64_t> sacks;
        for (const auto& r : Records())
            if (!IsEndMarker(*r) && r->ContainerLevel != 0) sacks[r->ContainerNumber] += PieceCount(*r);
        return sacks;
    }
};

TEST(LevelSacks, FirstClassMinimumFollowsTheMaximum) {
    for (const bool half : {false, true}) {
        SackTable t('F');
        t.Flags().HalfSackMinimum = half;
        t.Package(10, 1);
        t.End();
        t.Sacks(12);
        EXPECT_EQ(t.Flags().MinPiecesPerSack, half ? 36 : 72);
        EXPECT_EQ(t[0].ContainerLevel, 0);  // 10 pieces are below it
    }
    EXPECT_EQ(RoundUpToInteger(71.11), 72);
    EXPECT_EQ(RoundUpToInteger(85.0), 85);
}

TEST(LevelSacks, AGroupOfTheCapacityMakesOneSackOneMoreSeveral) {
    for (const int extra : {0, 1}) {
        SackTable t;
        t.Package(50, 1);
        t.Package(49 + extra, 2);
        t.Package(1, 3);
        t.End();
        t.Sacks(12);
        const auto sacks = t.Contents();
        SCOPED_TRACE(extra);
        if (extra == 0) EXPECT_EQ(sacks, (std::map<std::int32_t, std::int64_t>{{1, 100}}));
        else EXPECT_EQ(t[2].ContainerLevel, 0);  // the second sack of 1 copy is below the minimum
        EXPECT_EQ(t[0].ContainerLevel, 12);
    }
}

TEST(LevelSacks, AShortLastSackIsMergedOrRebalanced) {
    struct Case {
        std::vector<int> packages;
        std::map<std::int32_t, std::int64_t> sacks;
    };
    // 99 + 2: the 2 copies join the first sack, even above the maximum.
    // 96 + 20: the short last sack takes packages until it holds more than the minimum.
    for (const Case& c : {Case{{24, 24, 24, 24, 3, 2}, {{1, 101}}}, Case{{24, 24, 24, 24, 20}, {{1, 72}, {2, 44}}}}) {
        SackTable t;
        t.Flags().IsPeriodicals = true;
        t.Flags().MinLastSackCopies = 5;
        t.Flags().MinPiecesPerSack = 30;
        for (std::size_t k = 0; k < c.packages.size(); ++k) t.Package(c.packages[k], static_cast<int>(k + 1));
        t.End();
        t.Sacks(12);
        EXPECT_EQ(t.Contents(), c.sacks);
    }
}

TEST(LevelSacks, APackageCutAtATubBoundaryTakesTheNextNumber) {
    SackTable t;
    t.Flags().TubsOption = true;
    t.Flags().MaxPiecesPerTub = 50;
    t.Rules().PackageMinimum = 10;
    t.Package(40, 10);
    t.Package(15, 20);
    t.Package(30, 30);
    t.End();
    t.Sacks(12);
    // 40 + 10 of the second package fill the first tub; its last 5 are a short package of their own.
    EXPECT_EQ(t.Contents(), (std::map<std::int32_t, std::int64_t>{{1, 50}, {2, 35}}));
    bool shortRest = false;
    for (const auto& r : t.Records())
        if (r->PackageNumber == 21) shortRest = r->ShortPackageOk && PieceCount(*r) == 5;
    EXPECT_TRUE(shortRest);
    EXPECT_EQ(t[0].ContainerType, 4);
}

TEST(LevelSacks, SpecialDestinationsNeedOnePieceAndLargeGroupsSumExactly) {
    SackTable t;
    t.Ctx.SortTable->UseSpecialDestinations = true;
    t.Package(1, 1);
    t.End();
    t.Sacks(12);
    EXPECT_EQ(t[0].ContainerLevel, 12);

    SackTable large;
    large.Flags().MaxPiecesPerSack = 100000;
    for (int k = 1; k <= 7; ++k) large.Package(10000, k);
    large.End();
    large.Sacks(17);
    EXPECT_EQ(large.Contents(), (std::map<std::int32_t, std::int64_t>{{1, 70000}}));
}

TEST(LevelSacks, WeightLimitsUnderThePalletPass) {
    // 0.5 lb pieces, a 20 lb sack, a minimum of 24 pieces (12 lb).
    struct Case {
        std::vector<int> packages;
        std::map<std::int32_t, std::int64_t> sacks;
    };
    for (const Case& c : {Case{{20, 10}, {{1, 30}}}, Case{{30, 20}, {{1, 30}}}, Case{{10}, {}}}) {
        SackTable t;
        t.Rules().PalletPass = true;
        t.Flags().MaxSackWeightCurrency = Currency::FromInt(20);
        for (std::size_t k = 0; k < c.packages.size(); ++k) t.Package(c.packages[k], static_cast<int>(k + 1)).PieceWeight = 0.5;
        t.End();
        t.Sacks(12);
        EXPECT_EQ(t.Contents(), c.sacks);
        EXPECT_EQ(t[0].ContainerType, 0);
    }
}

}  // namespace

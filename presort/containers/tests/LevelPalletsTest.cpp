// Pallets of one level: minimums by level, several pallets and balancing.
#include <gtest/gtest.h>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxLevelPallets.h"

namespace {

using Rec = TVxPostalSortTableRec;

struct PalletTable : BundleTestTable {
    PalletTable() {
        Flags().MaxPiecesPerPallet = 1000;
        Flags().MinPiecesPerPallet = 500;
    }
    // One package of `pieces` copies in the group "G".
    Rec& Package(int pieces, int number) {
        Rec& r = Add(SharedTables::Zip(3), "", pieces);
        r.PackageNumber = number;
        r.PackageLevel = 8;
        r.SortKey = "G";
        return r;
    }
    int Pallets(std::uint8_t level) {
        auto& work = Ctx.PSCommon->WorkList;
        work.clear();
        for (auto& r : Records()) work.push_back(r.get());
        std::int32_t number = 1;
        MakeLevelPallets(Ctx, level, number);
        return number - 1;
    }
};

TEST(LevelPallets, HomeScfThreeDigitPalletsNeedFortyPercentUnlessPresorted) {
    for (const bool presorted : {false, true}) {
        PalletTable t;
        t.Rules().PreSorted = presorted;
        t.Package(200, 1).HomeScfFlag = true;
        t.End();
        EXPECT_EQ(t.Pallets(12), presorted ? 0 : 1);
        EXPECT_EQ(t[0].ContainerLevel, presorted ? 0 : 12);
        EXPECT_EQ(t[0].ContainerType, presorted ? 0 : 5);
    }
}

TEST(LevelPallets, AGroupOverTheMaximumMakesBalancedPallets) {
    PalletTable t;
    for (int k = 1; k <= 4; ++k) t.Package(300, k);
    t.Package(100, 5);
    t.End();
    // 900 + 400 at first; the short last pallet takes a package from the one before.
    EXPECT_EQ(t.Pallets(12), 2);
    const std::int32_t numbers[] = {1, 1, 2, 2, 2};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(t[k].ContainerNumber, numbers[k]) << k;
}

TEST(LevelPallets, MixedAdcPalletsNeedOnePiece) {
    PalletTable t;
    t.Package(1, 1).PackageLevel = 11;
    t.End();
    EXPECT_EQ(t.Pallets(17), 1);
    EXPECT_EQ(t[0].ContainerLevel, 17);
}

// A pallet exception of the group's destination ("D" + its ZIP at the
// 5-digit and FSS levels) lowers the minimum to the special one.
TEST(LevelPallets, AnExceptionOfTheDestinationTakesTheSpecialMinimum) {
    for (const std::uint8_t level : {11, 22, 23}) {
        for (const bool exception : {false, true}) {
            PalletTable t;
            t.Flags().SpecialPalletMinPieces = 150;
            if (exception) t.PalletException("D" + SharedTables::Zip(3));
            t.Package(200, 1);
            t.End();
            EXPECT_EQ(t.Pallets(level), exception ? 1 : 0) << static_cast<int>(level) << (exception ? " exception" : "");
        }
    }
}

TEST(LevelPallets, SackPalletsKeepTheSacksAndGainAPallet) {
    PalletTable t;
    t.Rules().PeriodicalPalletRun = false;
    for (int k = 1; k <= 2; ++k) {
        Rec& sack = t.Package(300, k);
        sack.ContainerNumber = 10 + k;
        sack.ContainerLevel = 12;
    }
    t.End();
    EXPECT_EQ(t.Pallets(12), 1);
    EXPECT_EQ(t[0].ContainerNumber, 11);
    EXPECT_EQ(t[0].PalletNumber, 1);
    EXPECT_EQ(t[1].PalletLevel, 12);
}

}  // namespace

// Pallets of trays and tubs: too few containers make none, one pallet, the
// several-pallets path and its minimum, and the levels exempt from the count.
#include <gtest/gtest.h>

#include <set>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxPalletsOfContainers.h"

namespace {

using Rec = TVxPostalSortTableRec;

struct ContainerTable : BundleTestTable {
    explicit ContainerTable(bool letters) : BundleTestTable('S', letters ? 'L' : 'F') {
        Rules().MailClass = 2;
        Flags().PieceWeight = 0.1;  // 22,000 pieces within 2,200 lb
        Flags().MinPiecesPerPallet = 5;
    }
    // `count` containers of `type`, 10 pieces each.
    void Containers(int count, std::uint8_t type, bool homeScf = false) {
        for (int k = 0; k < count; ++k) {
            Rec& r = Add(SharedTables::Zip(3), "", 10);
            r.ContainerNumber = static_cast<std::int32_t>(Records().size());
            r.ContainerType = type;
            r.HomeScfFlag = homeScf;
            r.SortKey = "G";
        }
    }
    // Pallets of `level`: the distinct pallet numbers of records on a pallet.
    std::set<std::int32_t> Pallets(std::uint8_t level) {
        End();
        auto& work = Ctx.PSCommon->WorkList;
        work.clear();
        for (auto& r : Records()) work.push_back(r.get());
        std::int32_t number = 1;
        MakePalletsOfContainers(Ctx, level, number);
        work.clear();
        std::set<std::int32_t> pallets;
        for (const auto& r : Records())
            if (!IsEndMarker(*r) && r->PalletLevel == level) pallets.insert(r->PalletNumber);
        return pallets;
    }
};

TEST(PalletsOfContainers, TubsAndTraysNeedEnoughContainers) {
    struct Case {
        bool letters;
        int count;
        std::uint8_t type;
        std::int32_t minimum;
        std::size_t pallets;
    };
    for (const Case c : {Case{false, 23, 4, 5, 0}, Case{false, 24, 4, 5, 1},      // flat tubs
                         Case{true, 71, 1, 5, 0}, Case{true, 72, 1, 5, 1},         // one-foot equivalents
                         Case{true, 144, 1, 5, 1}, Case{true, 144, 1, 2000, 0},    // 144: the several-pallets path and its minimum
                         Case{true, 145, 1, 5, 2}, Case{true, 36, 2, 5, 1},        // two-foot trays count twice
                         Case{true, 47, 3, 5, 0}, Case{true, 48, 3, 5, 1}}) {      // EMM trays
        ContainerTable t(c.letters);
        t.Flags().MinPiecesPerPallet = c.minimum;
        t.Containers(c.count, c.type);
        EXPECT_EQ(t.Pallets(11).size(), c.pallets) << c.count << " of type " << static_cast<int>(c.type);
        EXPECT_EQ(t.Flags().MinPiecesPerPallet, c.minimum);
    }
}

TEST(PalletsOfContainers, HomeScfAndMixedAdcPalletsHoweverFew) {
    for (const std::uint8_t level : {13, 17}) {
        ContainerTable t(false);
        t.Containers(2, 4, true);
        EXPECT_EQ(t.Pallets(level).size(), 1u) << static_cast<int>(level);
    }
    ContainerTable other(false);
    other.Containers(2, 4, false);
    EXPECT_TRUE(other.Pallets(13).empty());
}

// A pallet exception of the group's destination ("D" + its ZIP at the
// 5-digit and FSS levels) lets a pallet below the minimum qualify: 145
// one-foot trays fill 144 on one pallet and the last tray's 10 pieces on
// another.
TEST(PalletsOfContainers, AnExceptionOfTheDestinationTakesAnyPallet) {
    for (const std::uint8_t level : {11, 22, 23}) {
        for (const bool exception : {false, true}) {
            ContainerTable t(true);
            t.Flags().MinPiecesPerPallet = 100;
            if (exception) t.PalletException("D" + SharedTables::Zip(3));
            t.Containers(145, 1);
            EXPECT_EQ(t.Pallets(level).size(), exception ? 2u : 1u) << static_cast<int>(level) << (exception ? " exception" : "");
        }
    }
}

TEST(PalletsOfContainers, SacksAreLimitedByWeightAlone) {
    ContainerTable t(false);
    t.Flags().PieceWeight = 2.0;  // 1,100 pieces within 2,200 lb
    t.Containers(200, 0);         // 2,000 pieces in sacks
    EXPECT_EQ(t.Pallets(11).size(), 2u);
}

}  // namespace

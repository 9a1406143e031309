// Package tray makers and trays of one level: cutting at tray boundaries,
// the minimum and its continuation, automation and list boundaries, the
// rounding helpers, tray limits, one tray or several, EMM trays.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxLevelPallets.h"
#include "presort/containers/VxLevelSacks.h"
#include "presort/containers/VxLevelTrays.h"
#include "presort/containers/VxTrayMakers.h"

namespace {

using Rec = TVxPostalSortTableRec;

// The expected numbers below rest on the limits set here: 150 pieces to a package, 250 to a short
// tray, 500 to a tray, and a fill factor of 0.85.
struct TrayTable : BundleTestTable {
    TrayTable() : BundleTestTable('S', 'L') {
        Rules().MailClass = 2;
        Rules().TrayFillFactor = 0.85;
        Rules().PackageMinimum = 9;
        Flags().MaxPiecesPerPackage = 150;
        Flags().MaxPiecesPerShortTray = 250;
        Flags().MaxPiecesPerTray = 500;
        Flags().UseEmmTrays = false;
        Ctx.SectionList->Current = &Ctx.SectionList->Ensure(1);
    }
    Rec& Letters(int pieces, std::int32_t list = 1, const std::string& zip = SharedTables::Zip(3)) {
        Rec& r = Add(zip, "", pieces, 0, list);
        r.SortKey = "G";
        return r;
    }
    // Pieces per package number, in table order of first appearance, of the records before the end marker.
    std::vector<std::int64_t> Packages() {
        std::vector<std::int64_t> sums;
        std::map<std::int32_t, std::size_t> at;
        for (const auto& r : Records()) {
            // Counting stops at the end marker. Records with number 0 belong to no package, so
            // they are left out rather than summed together as one.
            if (IsEndMarker(*r)) break;
            if (r->PackageNumber == 0) continue;
            if (!at.count(r->PackageNumber)) {
                at[r->PackageNumber] = sums.size();
                sums.push_back(0);
            }
            sums[at[r->PackageNumber]] += r->Pieces;
        }
        return sums;
    }
    // Trays of the whole table at `level` in `mode`; the pieces of each tray by container number.
    std::map<std::int32_t, std::int64_t> Trays(std::uint8_t level, int mode) {
        auto& work = Ctx.PSCommon->WorkList;
        work.clear();
        for (auto& r : Records()) work.push_back(r.get());
        std::int32_t number = 1;
        MakeLevelTrays(Ctx, level, number, mode);
        // The rest of a split record is outside the table until it is put back here. Summing the
        // trays earlier would lose it: for 600 pieces only the first 500 would show.
        ReinsertSplitRecords(Ctx);
        work.clear();
        std::map<std::int32_t, std::int64_t> trays;
        for (const auto& r : Records())
            if (!IsEndMarker(*r) && r->ContainerNumber != 0) trays[r->ContainerNumber] += r->Pieces;
        return trays;
    }
};

TEST(Trays, RoundingHelpers) {
    EXPECT_EQ(RoundUpToInteger(85.0), 85);
    EXPECT_EQ(RoundUpToInteger(85.2), 86);
    EXPECT_EQ(RoundToInteger(2.5), 3);
    EXPECT_EQ(RoundToInteger(2.49), 2);
}

TEST(Trays, FiveDigitTraysCutAtEveryTrayBoundary) {
    TrayTable t;
    // With 150 to a tray the second record is cut into 50 and 50, which gives 100 + 50, 50 + 100,
    // and then 100.
    for (int k = 0; k < 4; ++k) t.Letters(100);
    t.End();
    Make5DigitTrays(t.Ctx);
    EXPECT_EQ(t.PieceCounts(), (std::vector<std::int32_t>{100, 50, 50, 100, 100}));
    EXPECT_EQ(t.Packages(), (std::vector<std::int64_t>{150, 150, 100}));
    EXPECT_EQ(t[0].PackageLevel, 6);
}

TEST(Trays, ASmallTrayIsNumberedOnlyWhenItContinuesItsGroup) {
    struct Case {
        std::vector<int> records;
        std::vector<std::int64_t> trays;
    };
    // 8 and 5 pieces are below the package minimum of 9 and get no number. 155 is cut at 150, and
    // its rest of 5 gets one because it continues the group.
    for (const Case& c : {Case{{8}, {}}, Case{{155}, {150, 5}}, Case{{5}, {}}}) {
        TrayTable t;
        for (int pieces : c.records) t.Letters(pieces);
        t.End();
        Make5DigitTrays(t.Ctx);
        EXPECT_EQ(t.Packages(), c.trays);
    }
}

TEST(Trays, AutomationRecordsAndOtherListsGetTraysOfTheirOwn) {
    TrayTable t;
    t.Letters(100, 1);
    t.Letters(100, 1).AutomationFlag = true;
    // 100 + 40 would fit into one tray of 150, so the two separate sums show that list 2 starts
    // its own.
    t.Letters(40, 2);
    t.End();
    Make3DigitTrays(t.Ctx);
    EXPECT_EQ(t.Packages(), (std::vector<std::int64_t>{100, 40}));
    for (const auto& r : t.Records())
        if (r->AutomationFlag) {
            EXPECT_EQ(r->PackageNumber, 0);
        }

    TrayTable mixed;
    mixed.Letters(100, 1);
    mixed.Letters(100, 1).AutomationFlag = true;
    mixed.End();
    MakeMixedAadcTrays(mixed.Ctx);
    // Were the automation record taken in, the 200 pieces would give 150 and 50.
    EXPECT_EQ(mixed.Packages(), (std::vector<std::int64_t>{100}));
}

TEST(Trays, LimitsFollowTheFillFactorAndTheLevel) {
    TrayTable t;
    struct Case {
        std::uint8_t level;
        int mode;
        std::int32_t b1, l1;
    };
    // 0.85 * 250 = 212.5 rounds up to 213, 0.85 * 500 gives 425, and 251 is one more than a short
    // tray holds.
    for (const Case c : {Case{11, tmAutomation, 150, 425}, Case{11, tmMachinable, 213, 425}, Case{15, tmMachinable, 150, 425},
                         Case{12, tmMachinable, 213, 251}, Case{17, tmAutomation, 213, 425}}) {
        const TVxTrayLimits l = GetTrayLimits(t.Ctx, c.level, c.mode);
        EXPECT_EQ(l.B1, c.b1) << static_cast<int>(c.level) << "/" << c.mode;
        EXPECT_EQ(l.L1, c.l1) << static_cast<int>(c.level) << "/" << c.mode;
        EXPECT_EQ(l.A, 250);
    }
    // The flag stays set on t, so this comes after the loop. A is then 500, and B1 rises to 0.85 *
    // 500 = 425.
    t.Flags().UseEmmTrays = true;
    const TVxTrayLimits emm = GetTrayLimits(t.Ctx, 11, tmAutomation);
    EXPECT_EQ(emm.A, 500);
    EXPECT_EQ(emm.B1, 425);
}

TEST(Trays, AnAutomationGroupNeedsOneHundredFiftyPieces) {
    for (const int pieces : {149, 150}) {
        TrayTable t;
        t.Letters(pieces).AutomationFlag = true;
        t.End();
        const auto trays = t.Trays(11, tmAutomation);
        EXPECT_EQ(trays.size(), pieces == 150 ? 1u : 0u);
        if (pieces == 150) {
            EXPECT_EQ(t[0].ContainerType, 1);
        }
    }
}

TEST(Trays, SeveralTraysSplitAtTheBoundaryAndFullRecordsStayInTheirTray) {
    TrayTable t;
    // The first 500 pieces stay in the record, and the rest of 100 becomes t[1]. It gets a tray
    // although a group of 100 alone would miss the minimum of 150.
    t.Letters(600);
    t.End();
    EXPECT_EQ(t.Trays(11, tmAutomation), (std::map<std::int32_t, std::int64_t>{{1, 500}, {2, 100}}));
    EXPECT_EQ(t[0].ContainerType, 2);
    EXPECT_EQ(t[1].ContainerType, 1);

    TrayTable exact;
    // The second record begins right at the boundary of 500, so it opens tray 2 whole and nothing
    // is split.
    exact.Letters(500);
    exact.Letters(500);
    exact.End();
    EXPECT_EQ(exact.Trays(11, tmAutomation), (std::map<std::int32_t, std::int64_t>{{1, 500}, {2, 500}}));
}

TEST(Trays, ARouteTrayOfOneZipIsAFiveDigitRouteTray) {
    for (const bool twoZips : {false, true}) {
        TrayTable t;
        // Add is called directly since Letters leaves the route empty. Level 8 is asked for in
        // both rounds, but with one ZIP the records come out at level 6.
        t.Add(SharedTables::Zip(3), "C001", 20).SortKey = "G";
        t.Add(SharedTables::Zip(twoZips ? 4 : 3), "C002", 20).SortKey = "G";
        t.End();
        EXPECT_EQ(t.Trays(8, tmPostalRoute).size(), 1u);
        EXPECT_EQ(t[0].ContainerLevel, twoZips ? 8 : 6);
    }
}

TEST(Trays, EmmTraysAreTypeThree) {
    TrayTable t;
    t.Flags().UseEmmTrays = true;
    // 450 lies between the EMM limits of 425 and 500, so it makes exactly one tray.
    t.Letters(450);
    t.End();
    EXPECT_EQ(t.Trays(11, tmAutomation).size(), 1u);
    EXPECT_EQ(t[0].ContainerType, 3);
}

}  // namespace

// Print order, combined lists, renumbering and regrouping, and the driver.
#include <gtest/gtest.h>

#include <filesystem>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxCombinedLists.h"
#include "presort/containers/VxContainerDriver.h"
#include "presort/containers/VxContainerNumbering.h"
#include "presort/containers/VxPrintOrder.h"
#include "testsupport/VxTempFolder.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Puts sort tables through print ordering, list combining, renumbering and regrouping, and then
// through the whole container driver, and compares the records in table order. Indexes are
// positions, so after a step that sorts, splits or joins records the same index can mean another
// record. Where the order itself is the result, Zips reads it out, with the end marker showing as
// LASTZ. References taken from Add stay good while more records are added, as the table holds its
// records by pointer.
std::vector<std::string> Zips(BundleTestTable& t) {
    std::vector<std::string> zips;
    for (const auto& r : t.Records()) zips.push_back(r->Zip.Str());
    return zips;
}

TEST(PrintOrder, DefaultKeysGoByListPalletContainerKindAndLevel) {
    BundleTestTable t;
    t.Add("50000", "", 1, 0, 2).ContainerNumber = 1;  // a later list
    Rec& loose = t.Add("40000", "", 1);                 // no pallet
    loose.ContainerNumber = 1;
    Rec& onPallet = t.Add("30000", "", 1);
    onPallet.PalletNumber = 2;
    onPallet.ContainerNumber = 5;
    onPallet.ContainerLevel = 11;
    Rec& pallet = t.Add("20000", "", 1);
    pallet.PalletNumber = 2;
    // Type 5 is the pallet's own record, which comes ahead of the containers on it although its
    // number 9 is higher than their 5 and 7.
    pallet.ContainerType = 5;
    pallet.ContainerNumber = 9;
    Rec& routeLevel = t.Add("10000", "", 1);
    routeLevel.PalletNumber = 2;
    // Number 7 at level 3 goes before number 5 at level 11, so the level is compared ahead of the
    // container number.
    routeLevel.ContainerNumber = 7;
    routeLevel.ContainerLevel = 3;
    t.End();
    SortByPrintOrder(t.Ctx);
    EXPECT_EQ(Zips(t), (std::vector<std::string>{"20000", "10000", "30000", "40000", "50000", "LASTZ"}));
}

TEST(PrintOrder, EndMarkerAndLevelPrefixAndLongListNumbers) {
    BundleTestTable t;
    Rec& unlevelled = t.Add("10000", "", 1);
    Rec& levelled = t.Add("20000", "", 1);
    levelled.ContainerLevel = 11;
    t.Add("30000", "", 1, 0, 123456);
    t.End();
    // Letters sort after digits in ASCII, so this key puts the end marker behind keys that open
    // with a list number such as 00001.
    EXPECT_EQ(BuildPrintOrderKey(t.Ctx, t[3]), "AAAAAAzzzzzzzzzzzzzzzzzzz");
    // List numbers are padded to five digits, but a longer one is written in full and not cut,
    // which makes the key one character wider.
    EXPECT_EQ(BuildPrintOrderKey(t.Ctx, t[2]).substr(0, 7), "123456 ");
    EXPECT_EQ(BuildPrintOrderKey(t.Ctx, unlevelled).substr(0, 6), "00001 ");
    t.Rules().PrintKeyLevelPrefix = true;
    SortByPrintOrder(t.Ctx);
    // With the level prefix the end marker is not last: the levelled record goes before it and the
    // two records without a level come after it. Code that takes the last record for the marker
    // cannot rely on that in this mode.
    EXPECT_EQ(Zips(t), (std::vector<std::string>{"20000", "LASTZ", "10000", "30000"}));
    t.Rules().PrintKeyLevelPrefix = false;
    t.Rules().PrintKeyByPallet = true;
    // The sort above moved the records: index 1 is now the end marker and index 0 the levelled
    // record, which has no pallet. By pallet, the marker's ZZZZZY comes just before the ZZZZZZ of
    // records without a pallet.
    EXPECT_EQ(BuildPrintOrderKey(t.Ctx, t[1]).substr(0, 7), "ZZZZZY ");
    EXPECT_EQ(BuildPrintOrderKey(t.Ctx, t[0]).substr(0, 7), "ZZZZZZ ");
}

TEST(CombinedLists, SharesAddUpToTheWholeContainer) {
    struct Case {
        std::vector<int> pieces;
        std::vector<std::int64_t> shares;
    };
    // A whole container is 10000. One piece of three would be 3333 and is kept as 3300; the last
    // list takes what is left, 10000 - 3300 - 3300 = 3400, so that no share is lost to rounding.
    for (const Case& c : {Case{{1, 2}, {3300, 6700}}, Case{{1, 1, 1}, {3300, 3300, 3400}}}) {
        BundleTestTable t;
        for (std::size_t k = 0; k < c.pieces.size(); ++k)
            t.Add("10001", "", c.pieces[k], 0, static_cast<std::int32_t>(k + 1)).ContainerNumber = 1;
        t.End();
        AssignContainerListShares(t.Ctx);
        for (std::size_t k = 0; k < c.pieces.size(); ++k) EXPECT_EQ(t[k].ListShare, c.shares[k]) << k;
    }
    // Letters count like spreadsheet columns, right-aligned in two places: 26 is the last single
    // letter, 27 starts AA, and 53 = 2 * 26 + 1 gives BA.
    EXPECT_EQ(ListLettersOf(1), " A");
    EXPECT_EQ(ListLettersOf(26), " Z");
    EXPECT_EQ(ListLettersOf(27), "AA");
    EXPECT_EQ(ListLettersOf(53), "BA");
}

TEST(CombinedLists, ListsOfOneEntryShareANumber) {
    BundleTestTable t;
    t.Add("10001", "", 1, 0, 1).EntryZip = "10001";
    t.Add("10002", "", 1, 0, 2).EntryZip = "10001";
    t.Add("10003", "", 1, 0, 3).EntryZip = "20001";
    t.End();
    AssignCombinedListNumbers(t.Ctx);
    EXPECT_EQ(t[0].CombinedListNumber, t[1].CombinedListNumber);
    // The test fixes just the step of one between entries and leaves the starting number open.
    EXPECT_EQ(t[2].CombinedListNumber, t[0].CombinedListNumber + 1);
    EXPECT_EQ(t[0].Zip.View(), "10001");  // build order again
}

TEST(ContainerNumbers, LabelsRunWithoutGapsAndNonContainersCountDown) {
    BundleTestTable t;
    Rec& foreign = t.Add("ZZZZZ", "", 1);
    foreign.ContainerLevel = 18;
    foreign.ContainerNumber = 40;
    t.Add("10001", "", 1).ContainerNumber = 50;
    t.Add("10001", "", 1).ContainerNumber = 50;
    // A different package number inside container 50 makes two packages there, so packages and
    // containers count apart from here on.
    t[2].PackageNumber = 7;
    t.Add("10002", "", 1).ContainerNumber = 60;
    Rec& foreign2 = t.Add("ZZZZY", "", 1);
    foreign2.ContainerLevel = 18;
    foreign2.ContainerNumber = 70;
    t.Add("10003", "", 1).ContainerNumber = 80;
    t.End();
    ReassignContainerNumbers(t.Ctx);
    // Foreign containers take -1 and -2 from a count of their own, so the printed labels still run
    // 1, 2, 3. ContainerNumber counts both kinds in one run, and PackageNumber runs on across
    // containers instead of starting again.
    const std::int32_t labels[] = {-1, 1, 1, 2, -2, 3};
    const std::int32_t containers[] = {1, 2, 2, 3, 4, 5};
    const std::int32_t packages[] = {1, 2, 3, 4, 5, 6};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(t[k].ContainerLabelNumber, labels[k]) << k;
        EXPECT_EQ(t[k].ContainerNumber, containers[k]) << k;
        EXPECT_EQ(t[k].PackageNumber, packages[k]) << k;
    }
}

TEST(ContainerNumbers, PalletPackagesAreFormedAnewAtTenPounds) {
    BundleTestTable t('S');
    t.Flags().MaxPiecesPerPackage = 15;
    for (int package : {1, 2}) {
        Rec& r = t.Add(SharedTables::Zip(3), "", 15);  // not the entry office
        r.ContainerType = 5;
        r.ContainerNumber = 1;
        r.PackageLevel = 6;
        r.PackageNumber = package;
        r.PieceWeight = 0.5;
    }
    t.End();
    RebundleOnPallets(t.Ctx);
    // Twenty pieces of 0.5 pounds make 10 pounds, so the first package takes 15 and 5 more, and
    // the second record is split to leave 10 for package 2. The limit of 15 pieces per package
    // does not hold the first one back.
    EXPECT_EQ(t.PieceCounts(), (std::vector<std::int32_t>{15, 5, 10}));
    EXPECT_EQ(t[0].PackageNumber, 1);
    EXPECT_EQ(t[1].PackageNumber, 1);
    EXPECT_EQ(t[2].PackageNumber, 2);
}

TEST(ContainerNumbers, OneFootTraysPairUpComparedAsTheyWere) {
    BundleTestTable t('S', 'L');
    auto tray = [&](int number, const char* route) {
        Rec& r = t.Add("10001", route, 10);
        r.ContainerNumber = number;
        r.ContainerType = 1;
        r.ContainerLevel = 6;
        return &r;
    };
    tray(1, "C001");
    tray(2, "C002");
    tray(2, "C003");
    tray(3, "C003");
    t.End();
    // Tray 3 is compared with tray 2 as it stood before tray 2 went into tray 1. That lets the
    // joins chain, and all three end up as container 1.
    MergeOneFootTrays(t.Ctx);
    ASSERT_EQ(t.Records().size(), 4u);  // C's first record joined B's last
    EXPECT_EQ(t[0].ContainerNumber, 1);
    EXPECT_EQ(t[1].ContainerNumber, 1);
    EXPECT_EQ(t[2].ContainerNumber, 1);
    // The two C003 records of 10 pieces from trays 2 and 3 become one of 20, which leaves three
    // records and the end marker.
    EXPECT_EQ(t[2].Pieces, 20);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t[k].ContainerType, 2);
}

TEST(ContainerNumbers, PresortedSacksAreRegroupedAtTheSackLimit) {
    BundleTestTable t('S');
    t.Flags().MaxPiecesPerSack = 100;
    for (int pieces : {120, 80, 50}) {
        Rec& r = t.Add("10001", "", pieces);
        r.ContainerLevel = 17;
        r.ContainerNumber = 1;
        r.PackageLevel = 11;
        r.PackageNumber = 1;
        r.GroupFlag = true;
    }
    t.End();
    RegroupPresortedSacks(t.Ctx);
    std::map<std::int32_t, std::int32_t> sacks;
    // Records are split at the limit, so pieces are summed per container instead of being checked
    // by index. The 120 gives 100 and 20, the 20 fills up with the 80, and the 50 stays alone.
    for (const auto& r : t.Records())
        if (!IsEndMarker(*r)) sacks[r->ContainerNumber] += r->Pieces;
    EXPECT_EQ(sacks, (std::map<std::int32_t, std::int32_t>{{1, 100}, {2, 100}, {3, 50}}));
}

TEST(ContainerDriver, RouteRecordsOfFirstClassLettersAtThePackageMinimumLoseTheirRoute) {
    BundleTestTable t('F', 'L');
    t.Rules().MailClass = 0;
    t.Rules().PackageMinimum = 10;
    t.Add("10001", "C001", 10);
    t.Add("10001", "C002", 11);
    t.End();
    MakeContainers(t.Ctx);
    std::map<std::string, std::string> routes;
    // Records are looked up by piece count, so the test does not depend on the order the driver
    // leaves them in.
    for (const auto& r : t.Records()) routes[std::to_string(r->Pieces)] = r->CarrierRoute.Str();
    // The route goes at exactly the minimum of 10 and stays at 11. A removed route is four blanks,
    // not an empty text.
    EXPECT_EQ(routes["10"], "    ");
    EXPECT_EQ(routes["11"], "C002");
    EXPECT_EQ(t.Records().back()->RecordNumber, TVxPostalSortTable::EndMarker().RecordNumber);
}

TEST(ContainerDriver, TheTableIsDumpedOnlyWhenADumpFolderIsSet) {
    VxTempFolder temp;
    // The run without a folder has to come first: both share one temporary folder, and a file from
    // the other run would still be lying there.
    for (const bool dump : {false, true}) {
        BundleTestTable t;
        t.Add("10001", "", 3);
        t.End();
        if (dump) t.Ctx.SortTable->DumpFolder = temp.Path();
        MakeContainers(t.Ctx);
        EXPECT_EQ(std::filesystem::exists(std::filesystem::path(temp.Path()) / "stlst15a.txt"), dump);
    }
}

TEST(ContainerDriver, OnlyTheEndMarkerRunsNoMaker) {
    BundleTestTable t;
    t.End();
    MakeContainers(t.Ctx);
    ASSERT_EQ(t.Records().size(), 1u);
    EXPECT_TRUE(IsEndMarker(t[0]));
}

}  // namespace

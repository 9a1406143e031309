// Route bundles, package levels and package finishing on small laid-out tables.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "presort/bundles/VxPackageSortOrders.h"
#include "presort/bundles/VxPackages.h"
#include "presort/bundles/tests/BundleTestTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Gives the package numbers in the table's present order. The end marker is left out because its
// own number, 999999, would otherwise end each list.
std::vector<std::int32_t> PackageNumbers(BundleTestTable& t) {
    std::vector<std::int32_t> numbers;
    for (const auto& r : t.Records())
        if (!IsEndMarker(*r)) numbers.push_back(r->PackageNumber);
    return numbers;
}

// The sort comes first so that records of one destination lie next to each other when the maker
// looks for runs. The order passed in must therefore fit the level.
void Level(BundleTestTable& t, int level, const TVxSortOrder& order) {
    SortTable(t.Ctx, order);
    TVxPackageMaker(t.Ctx).MakeLevelPackages(level);
}

TEST(PackageLevels, FiveDigitRunQualifiesAboveTheMinimum) {
    struct Case {
        char mailClass;
        int pieces, minPackagePieces;
        bool packaged;
    };
    const Case cases[] = {
        {'P', 9, 0, false}, {'P', 10, 0, true},   // package minimum 9
        {'F', 14, 15, false}, {'F', 15, 15, true}, // First-Class flats: MinPackagePieces
    };
    for (const Case& c : cases) {
        BundleTestTable t(c.mailClass);
        t.Rules().PackageMinimum = 9;
        t.Flags().MinPackagePieces = c.minPackagePieces;
        // High enough that no case is split, so t[0] stands for the whole run.
        t.Flags().MaxPiecesPerPackage = 100;
        t.Add(SharedTables::Zip(5), "", c.pieces);
        t.End();
        Level(t, 6, CompareFiveDigit);
        // Level and number must both be set; a record with only one of them does not count as
        // packaged.
        EXPECT_EQ(t[0].PackageLevel == 6 && t[0].PackageNumber != 0, c.packaged) << c.mailClass << " " << c.pieces;
    }
}

TEST(PackageLevels, RunAboveTheMaximumIsSplitIntoPackages) {
    BundleTestTable t('S');
    t.Rules().PackageMinimum = 10;
    t.Flags().MinPackagePieces = 1;
    t.Flags().MaxPiecesPerPackage = 10;
    t.Add(SharedTables::Zip(5), "", 25);
    t.End();
    Level(t, 6, CompareFiveDigit);
    // The minimum applies to the run of 25, not to each part, so the last part may hold 5 pieces
    // although the minimum is 10.
    EXPECT_EQ(t.PieceCounts(), (std::vector<std::int32_t>{10, 10, 5}));
    const std::vector<std::int32_t> numbers = PackageNumbers(t);
    EXPECT_TRUE(numbers[0] < numbers[1] && numbers[1] < numbers[2]);
    EXPECT_TRUE(t[1].ShortPackageOk);  // package minimum 10 >= 10
    EXPECT_TRUE(t[2].ShortPackageOk);
    // The first part starts at address 0 and holds 10, so the next ones start at 10 and 20. Each
    // part must go on exactly where the one before it ends, or addresses would be lost or used
    // twice.
    EXPECT_EQ(t[1].FirstAddressIndex, 10);
    EXPECT_EQ(t[2].FirstAddressIndex, 20);
}

// All three lists have 12 pieces for the same ZIP, so only the entry record can make the
// difference: a maximum of 4 gives 4, 4, 4, a maximum of 6 gives 6, 6, and the third list falls
// back to 100 and stays whole.
TEST(PackageLevels, ListsAreCutAtTheirOwnEntryRecordMaximum) {
    BundleTestTable t('P');
    t.Rules().PackageMinimum = 1;
    t.Flags().MaxPiecesPerPackage = 100;
    // Adds an entry record to the options list, which takes ownership. Sort records find it
    // through EntryRecordNumber, so the numbers given here and below must match.
    auto entry = [&](std::int32_t number, std::int32_t bundleCount, bool autoCount, double weight) {
        auto e = std::make_unique<TVxEPOSWeights>();
        e->RecordType = otApoeRecord;
        e->ListNumber = t.Flags().ListNumber;
        e->EntryNumber = number;
        e->BundleCount = bundleCount;
        e->AutoBundleCount = autoCount;
        e->PieceWeight = weight;
        t.Ctx.OptionsList->FillRecord(otApoeRecord, std::move(e));
    };
    entry(1, 4, false, 0.5);
    entry(2, 6, false, 0.5);
    entry(3, 0, true, 0.0);  // no piece weight: the sorting flags' maximum stands
    t.Ctx.OptionsList->PrepareSackOrder();
    t.Add(SharedTables::Zip(5), "", 12, 0, 1).EntryRecordNumber = 1;
    t.Add(SharedTables::Zip(5), "", 12, 0, 2).EntryRecordNumber = 2;
    t.Add(SharedTables::Zip(5), "", 12, 0, 3).EntryRecordNumber = 3;
    t.End();
    Level(t, 6, CompareFiveDigit);
    EXPECT_EQ(t.PieceCounts(), (std::vector<std::int32_t>{4, 4, 4, 6, 6, 12}));
    Rec weightless;
    // This record is not in the table; its entry number is enough to look up the maximum.
    weightless.EntryRecordNumber = 3;
    // With a sack weight set, a maximum by weight would be 70 divided by the piece weight, which
    // is 0 for entry 3.
    t.Flags().MaxSackWeight = 70;
    EXPECT_EQ(TVxPackageMaker(t.Ctx).RouteBundleMaximum(weightless), 100);  // no division by 0
}

// The three firm records share a ZIP and would fit into one package, 9 pieces against a maximum of
// 100. Only the firm rule keeps them apart.
TEST(PackageLevels, PeriodicalsFirmRecordsTakeAPackageEach) {
    BundleTestTable t('P');
    t.Rules().PackageMinimum = 1;
    t.Flags().MaxPiecesPerPackage = 100;
    for (int firm = 1; firm <= 3; ++firm) {
        Rec& r = t.Add(SharedTables::Zip(5), "", 3);
        r.FirmFlag = true;
        r.FirmNumber = firm;
    }
    t.End();
    Level(t, 6, CompareFiveDigit);
    const std::vector<std::int32_t> numbers = PackageNumbers(t);
    EXPECT_TRUE(numbers[0] != numbers[1] && numbers[1] != numbers[2] && numbers[0] != numbers[2]);
}

// The same table is packaged under versions 36 and 37, so the price version alone decides whether
// levels 9 and 10 appear.
TEST(PackageLevels, PriceVersion37MakesNoAdcOrOmxPackages) {
    for (std::uint8_t version : {36, 37}) {
        BundleTestTable t('P');
        t.Rules().PriceVersion = version;
        // Periodicals need more than the minimum of 5: neither area gets there with 3 pieces, but
        // the two together have 6.
        t.Rules().PackageMinimum = 5;
        t.Flags().MaxPiecesPerPackage = 100;
        t.Flags().L201Option = true;
        // Two 3-digit areas of one ADC, each too small for a 3-digit package.
        const SyntheticPostalTables& tables = SharedTables::Get().Tables;
        // The first prefix stays fixed while the second moves on until both belong to the same
        // ADC.
        std::size_t first = 1, second = 2;
        while (tables.AdcOfPrefix[second] != tables.AdcOfPrefix[first]) ++second;
        t.Add(std::to_string(tables.Prefixes[first]) + "01", "", 3).AdcNumber = 7;
        t.Add(std::to_string(tables.Prefixes[second]) + "01", "", 3).AdcNumber = 7;
        t.End();
        // Runs the whole Periodicals sequence rather than one level, so the finer levels get their
        // chance at these records first.
        TVxPackageMaker(t.Ctx).MakePeriodicalsPackages();
        bool adc = false;
        // Level 9 or level 10 will do, since the test asks only whether the pieces were joined
        // beyond the 3-digit level.
        for (const auto& r : t.Records()) adc = adc || r->PackageLevel == 9 || r->PackageLevel == 10;
        EXPECT_EQ(adc, version < 37) << int(version);
    }
}

// The package minimum is 5 and must be exceeded. No scheme ZIP can do that alone, with 3, 3, 2 and
// 4 pieces, but each scheme has 6 in total. So every scheme package here proves that two ZIPs were
// joined.
TEST(PackageLevels, SchemeLevelsAndRenumbering) {
    BundleTestTable t('P');
    t.Rules().PackageMinimum = 5;
    t.Flags().MaxPiecesPerPackage = 100;
    t.Flags().Afsm100Flats = t.Flags().Afsm100FiveDigitScheme = t.Flags().Afsm100ThreeDigitScheme = true;
    // Two ZIPs of one 5-digit scheme (3 + 3 pieces), then two of one 3-digit scheme (2 + 4).
    t.Add(SharedTables::Zip(5), "", 3).FiveDigitSchemeNumber = 4;
    t.Add(SharedTables::Zip(6), "", 3).FiveDigitSchemeNumber = 4;
    t.Add(SharedTables::Zip(7), "", 2).ThreeDigitSchemeNumber = 2;
    t.Add(SharedTables::Zip(8), "", 4).ThreeDigitSchemeNumber = 2;
    t.Add(SharedTables::Zip(9), "", 7);  // a 5-digit package of its own
    t.End();
    // The counter belongs to the shared state and need not start at 0, so the expected numbers are
    // worked out from its value before the first package.
    const std::int32_t start = t.Ctx.PSCommon->PackageCounter;
    TVxPackageMaker maker(t.Ctx);
    // Each level needs the table in its own order, so a sort precedes every call to
    // MakeLevelPackages.
    SortTable(t.Ctx, CompareFiveDigitScheme);
    maker.MakeLevelPackages(5);
    SortTable(t.Ctx, CompareFiveDigit);
    maker.MakeLevelPackages(6);
    // Renumbering covers the packages of levels 5 and 6 and comes before level 7, whose package
    // must then get a number above start + 2.
    maker.Renumber(start);
    SortTable(t.Ctx, CompareThreeDigitScheme);
    maker.MakeLevelPackages(7);
    // The sorts move records about, so a position in the table no longer tells which record it is;
    // the ZIP does, as each is used once.
    std::map<std::string, std::pair<int, std::int32_t>> byZip;  // level and package of each ZIP
    for (const auto& r : t.Records())
        if (!IsEndMarker(*r)) byZip[r->Zip.Str()] = {r->PackageLevel, r->PackageNumber};
    EXPECT_EQ(byZip[SharedTables::Zip(5)].first, 5);
    EXPECT_EQ(byZip[SharedTables::Zip(5)].second, byZip[SharedTables::Zip(6)].second);
    EXPECT_EQ(byZip[SharedTables::Zip(9)].first, 6);
    EXPECT_EQ(byZip[SharedTables::Zip(7)].first, 7);
    EXPECT_EQ(byZip[SharedTables::Zip(7)].second, byZip[SharedTables::Zip(8)].second);
    // Renumbered from the sequence's start in destination order: the scheme package
    // (scheme code) and the 5-digit package take start + 1 and start + 2 in some order.
    std::set<std::int32_t> renumbered = {byZip[SharedTables::Zip(5)].second, byZip[SharedTables::Zip(9)].second};
    EXPECT_EQ(renumbered, (std::set<std::int32_t>{start + 1, start + 2}));
    EXPECT_GT(byZip[SharedTables::Zip(7)].second, start + 2);
}

// Two single pieces with different ZIPs are packaged at level 11, while the foreign record between
// them and the end marker must keep package number 0.
TEST(PackageLevels, MixedAdcTakesEveryRemainingDomesticRecord) {
    BundleTestTable t('P');
    t.Flags().MaxPiecesPerPackage = 100;
    t.Add(SharedTables::Zip(5), "", 1);
    t.Add(SharedTables::Zip(100), "", 1);
    t.Add("ZZZZV", "", 1, 0, 32767);
    t.End();
    SortTable(t.Ctx, CompareMixedAdc);
    TVxPackageMaker(t.Ctx).MakeLevelPackages(11);
    int mixed = 0;
    for (const auto& r : t.Records()) {
        if (r->Zip == "ZZZZV") {
            EXPECT_EQ(r->PackageNumber, 0);
        }
        if (r->PackageLevel == 11) ++mixed;
    }
    EXPECT_EQ(mixed, 2);  // minimum 0: a single piece makes a package
}

TEST(PackageLevels, OmxLevelTakesRecordsWithAnOmxDestination) {
    BundleTestTable t('P');
    t.Flags().MaxPiecesPerPackage = 100;
    const std::int32_t omx = 12;
    // The test means something only if the tables hold a destination for this number; a blank one
    // would make these records look like the ZIP without an OMX.
    ASSERT_FALSE(vxrt::Trim(t.Ctx.PostalTables->GetDestinationPart2(omx)).empty());
    t.Add(SharedTables::Zip(150), "", 1).OmxNumber = omx;
    t.Add(SharedTables::Zip(160), "", 2).OmxNumber = omx;
    t.Add(SharedTables::Zip(5), "", 1);  // no OMX destination: "00000"
    t.End();
    SortTable(t.Ctx, CompareOmx);
    TVxPackageMaker(t.Ctx).MakeLevelPackages(10);
    std::set<std::int32_t> packages;
    for (const auto& r : t.Records()) {
        if (IsEndMarker(*r)) continue;
        // This checks both directions: records with the OMX number reach level 10, and the other
        // domestic record must not.
        EXPECT_EQ(r->PackageLevel == 10, r->OmxNumber == omx) << r->Zip.View();
        if (r->OmxNumber == omx) packages.insert(r->PackageNumber);
    }
    // The two OMX records have different ZIPs, 1 and 2 pieces, and still share one package.
    EXPECT_EQ(packages.size(), 1u);
}

TEST(RouteBundles, RouteGroupsBecomeBundlesOrLoseTheirRoute) {
    struct Case {
        const char* name;
        bool useEcrRates;
        int pieces;
        int maxPieces, minimum;
        std::vector<std::int32_t> counts;
        bool bundled;
    };
    // A group that is too small, 3 pieces against a minimum of 9, loses its route so that later
    // levels can take it by ZIP. Without ECR rates nothing is bundled but the route stays. 250
    // pieces at a maximum of 100 become 100, 100 and 50.
    const Case cases[] = {
        {"no ECR rates", false, 12, 100, 9, {12}, false},
        {"short group", true, 3, 100, 9, {3}, false},
        {"12 pieces", true, 12, 100, 9, {12}, true},
        {"250 at 100", true, 250, 100, 50, {100, 100, 50}, true},
    };
    for (const Case& c : cases) {
        BundleTestTable t('S');
        t.Rules().PackageMinimum = c.minimum;
        t.Flags().UseEcrRates = c.useEcrRates;
        t.Flags().MaxPiecesPerPackage = c.maxPieces;
        t.Add(SharedTables::Zip(7), "C001", c.pieces);
        t.End();
        TVxPackageMaker(t.Ctx).MakePostalRouteBundles();
        EXPECT_EQ(t.PieceCounts(), c.counts) << c.name;
        // Without ECR rates the end marker sorts first.
        const std::size_t at = c.useEcrRates ? 0 : 1;
        for (std::size_t i = at; i < at + c.counts.size(); ++i) {
            EXPECT_EQ(t[i].PackageLevel == 3 && t[i].PackageNumber != 0, c.bundled) << c.name;
            // The condition covers both reasons for keeping a route: the group was bundled, or ECR
            // rates are off. Only the short group ends up with a blank one.
            EXPECT_EQ(t[i].CarrierRoute.View(), c.bundled || !c.useEcrRates ? "C001" : "") << c.name;
        }
        // Only the 250-piece case has three parts, so the checks on the split are limited to it.
        if (c.counts.size() == 3) {
            EXPECT_TRUE(t[0].PackageNumber < t[1].PackageNumber && t[1].PackageNumber < t[2].PackageNumber);
            EXPECT_FALSE(t[1].ShortPackageOk);  // 100 pieces above the minimum 50
            EXPECT_TRUE(t[2].ShortPackageOk);   // 50 pieces within it
            EXPECT_EQ(t[2].FirstAddressIndex, 200);
        }
    }
}

// The override is a weight, not a count: 40 / (0.5 + 0.25) = 53.3 gives 53 pieces. The ride-along
// weight is included although UseRideAlong is off; without it the answer would be 80. The sack
// weight of 70 would give 93, and the piece maximum is 500.
TEST(RouteBundles, DduBundleSizeOverrideSetsThePeriodicalsMaximum) {
    BundleTestTable t('P');
    TVxSortFlags& f = t.Flags();
    f.DduBundleSizeOverride = 40;
    f.PieceWeight = 0.5;
    f.RideAlongWeight = 0.25;
    f.MaxSackWeight = 70;
    f.UseRideAlong = false;
    f.TubsForAllLevels = false;
    f.MaxPiecesPerPackage = 500;
    Rec q;
    EXPECT_EQ(TVxPackageMaker(t.Ctx).RouteBundleMaximum(q), 53);
}

// The sequenced record reaches level 2 on its own while the other on the same route stays at 0.
// The route total still counts both: 130 + 5 = 135.
TEST(RouteBundles, HighDensityWithoutDeliveryStatistics) {
    BundleTestTable t('P');
    t.Add(SharedTables::Zip(7), "C999", 130).SequenceType = 1;
    t.Add(SharedTables::Zip(7), "C999", 5).SequenceType = 2;
    t.End();
    TVxPackageMaker(t.Ctx).AssignWsAndHdToRouteBundles();
    EXPECT_EQ(t[0].PackageLevel, 2);
    EXPECT_EQ(t[1].PackageLevel, 0);  // not walk-sequenced
    EXPECT_EQ(t[0].RoutePieceTotal, 135);
}

TEST(PackageFinishing, SmallPackagesMergeIntoTheSameDestinationOnly) {
    struct Case {
        const char* name;
        std::string secondZip;
        int small;
        bool balance;
        std::vector<std::int32_t> counts, numbers;
    };
    const std::string zip = SharedTables::Zip(5), other = SharedTables::Zip(6);
    // A package is small only below SmallPackageSize: 3 pieces merge, 5 do not. Balancing shares
    // out 23 pieces as 12 and 11, so the big record is cut into 12 and 8, and the 8 join the 3 in
    // package 2.
    const Case cases[] = {
        {"same ZIP", zip, 3, false, {20, 3}, {1, 1}},
        {"other ZIP", other, 3, false, {20, 3}, {1, 2}},
        {"five pieces", zip, 5, false, {20, 5}, {1, 2}},
        {"balanced", zip, 3, true, {12, 8, 3}, {1, 2, 2}},
    };
    for (const Case& c : cases) {
        BundleTestTable t('P');
        t.Flags().SmallPackageSize = 5;
        t.Flags().BalanceMergedPackages = c.balance;
        Rec& big = t.Add(zip, "", 20);
        // Numbers and levels are set by hand, so the merge is tested without the steps that
        // normally make packages.
        big.PackageNumber = 1, big.PackageLevel = 6;
        Rec& small = t.Add(c.secondZip, "", c.small);
        small.PackageNumber = 2, small.PackageLevel = 6;
        t.End();
        TVxPackageMaker(t.Ctx).MergeSmallPackages();
        // A plain merge changes only the package number; the two records remain separate, so the
        // counts stay 20 and 3.
        EXPECT_EQ(t.PieceCounts(), c.counts) << c.name;
        EXPECT_EQ(PackageNumbers(t), c.numbers) << c.name;
    }
}

// The first record fills a package to the maximum of 20, so the 10 pieces of the second have to
// open another. Both get level 12.
TEST(PackageFinishing, ForeignPiecesArePackagedAtTheMaximum) {
    BundleTestTable t('P');
    t.Flags().MaxPiecesPerPackage = 20;
    t.Add("ZZZZV", "", 20, 0, 32767);
    t.Add("ZZZZV", "", 10, 0, 32767);
    t.End();
    TVxPackageMaker(t.Ctx).MakeForeignPackages();
    EXPECT_EQ(t[0].PackageLevel, 12);
    EXPECT_EQ(t[1].PackageLevel, 12);
    EXPECT_NE(t[0].PackageNumber, t[1].PackageNumber);
}

TEST(PackageFinishing, LowestRecordNumbersNumberPackagesInCollectOrder) {
    BundleTestTable t('P');
    // The old numbers are out of order and have gaps, so a step that left them alone or numbered
    // by position would fail.
    const std::int32_t old[] = {7, 7, 3, 9};
    for (std::int32_t number : old) t.Add(SharedTables::Zip(5), "", 2).PackageNumber = number;
    t.End();
    TVxPackageMaker maker(t.Ctx);
    maker.CollectPackages();
    maker.AssignLowestPackageRecNumber();
    // The packages are collected by old number: 3 becomes 1, the two records of 7 become 2, and 9
    // becomes 3.
    EXPECT_EQ(PackageNumbers(t), (std::vector<std::int32_t>{1, 2, 2, 3}));
    // PackageOrderNumber is the lowest record number in the package, counted from 1 as the records
    // were added. Package 7 held records 1 and 2, so both get 1.
    EXPECT_EQ(t[0].PackageOrderNumber, 3);  // record 3 held package 3
    EXPECT_EQ(t[1].PackageOrderNumber, 1);
    EXPECT_EQ(t[2].PackageOrderNumber, 1);
    EXPECT_TRUE(IsEndMarker(t[4]));
}

// Runs the steps one after another on a table with no mail. None of them may add a record or give
// the end marker a package number of its own.
TEST(PackageFinishing, OnlyTheEndMarkerNeedsNoWork) {
    BundleTestTable t('P');
    t.End();
    TVxPackageMaker maker(t.Ctx);
    maker.MakePostalRouteBundles();
    maker.AssignWsAndHdToRouteBundles();
    maker.MakePeriodicalsPackages();
    maker.MergeSmallPackages();
    ASSERT_EQ(t.Records().size(), 1u);
    EXPECT_EQ(t[0].PackageNumber, 999999);
}

}  // namespace

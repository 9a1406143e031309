// Closing steps: package totals, sack order and entry, container ids, the
// in-county non-subscriber limit, and the pre-sorted path.
#include <gtest/gtest.h>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxClosingSteps.h"
#include "presort/containers/VxContainerSteps.h"

namespace {

// Runs the closing steps over small hand-built sort tables: a test adds records, closes the table
// with End, calls one step on the context and reads the records back by index. The end marker sits
// at the last index, and several tests check that a step leaves it as it was. SackOrderTable feeds
// its option lines and prepares the sack order in the constructor, so the lookup stands before a
// step runs. Its records start with sack order 7, so a 7 left afterwards would show that no table
// line was applied.
struct SackOrderTable : BundleTestTable {
    explicit SackOrderTable(const std::vector<std::string>& lines) {
        Engine.AddOptionLine("[Sack Order Table]");
        for (const std::string& line : lines) Engine.AddOptionLine(line.c_str());
        Ctx.OptionsList->PrepareSackOrder();
    }
    TVxPostalSortTableRec& Container(const std::string& zip, const std::string& route, int level, int number) {
        TVxPostalSortTableRec& r = Add(zip, route, 3);
        r.ContainerLevel = static_cast<std::uint8_t>(level);
        r.ContainerNumber = number;
        r.SackOrderCode = 7;
        return r;
    }
};

TEST(ClosingSteps, PackageTotalsCountEveryPeriodicalsCopyAndSkipTheEndMarker) {
    BundleTestTable t;
    t.Add("10001", "", 3, 2).PackageNumber = 1;
    t.Add("10001", "", 4).PackageNumber = 1;
    t.Add("10002", "", 5).PackageNumber = 2;
    t.End();
    // Index 3 is the end marker; the planted 77 would be overwritten if the step summed over it.
    t[3].PackagePieceTotal = 77;
    SumGroupPieces(t.Ctx);
    // Package 1 holds 3 pieces and 2 out-county copies in its first record and 4 pieces in its
    // second, 9 together, and both records carry the whole sum.
    EXPECT_EQ(t[0].PackagePieceTotal, 9);
    EXPECT_EQ(t[1].PackagePieceTotal, 9);
    EXPECT_EQ(t[2].PackagePieceTotal, 5);
    EXPECT_EQ(t[3].PackagePieceTotal, 77);
}

TEST(ClosingSteps, SackOrderFollowsTheTableKeys) {
    // Orders above 255 fit; "FRGN" is taken for foreign ZIPs even when a key matches;
    // a route key matches route containers only; the last section of the options ends the scans.
    SackOrderTable t({"12345C300", "12345 301", "ZZZZZ 302", "OTHER 400", "FRGN  500"});
    // The route line gives C001 at level 3 its 300, while the same ZIP at level 11 passes over
    // that line and takes 301. 54321 has no key of its own and falls to OTHER, 400.
    t.Container("12345", "C001", 3, 1);
    t.Container("12345", "", 11, 2);
    t.Container("ZZZZZ", "", 18, 3);
    t.Container("54321", "", 11, 4);
    t.End();
    AssignSackOrderAndEntry(t.Ctx);
    EXPECT_EQ(t[0].SackOrderCode, 300);
    EXPECT_EQ(t[1].SackOrderCode, 301);
    EXPECT_EQ(t[2].SackOrderCode, 500);
    EXPECT_EQ(t[2].SackOrderNumber, 0);
    EXPECT_EQ(t[3].SackOrderCode, 400);
}

TEST(ClosingSteps, NoSackOrderTableChangesNothingAndAnUnknownEntryIsPassedOver) {
    BundleTestTable plain;
    plain.Add("12345", "", 3).SackOrderCode = 7;
    plain.End();
    AssignSackOrderAndEntry(plain.Ctx);
    EXPECT_EQ(plain[0].SackOrderCode, 7);

    // The line carries order 10 and a trailing 9. The 9 is stored as SackOrderNumber, but it names
    // no known entry, so EntryCode keeps its 3.
    SackOrderTable t({"12345 010    9"});
    t.Container("12345", "", 11, 1).EntryCode = 3;
    t.End();
    AssignSackOrderAndEntry(t.Ctx);
    EXPECT_EQ(t[0].SackOrderCode, 10);
    EXPECT_EQ(t[0].SackOrderNumber, 9);
    EXPECT_EQ(t[0].EntryCode, 3);
}

TEST(ClosingSteps, ContainerIdsArePerEntryZipRepeatableAndSkipTheEndMarker) {
    BundleTestTable t;
    // The first two records differ in ZIP and list yet share an entry ZIP, so they must get the
    // same id; the third has another entry ZIP.
    t.Add("10001", "", 2, 0, 1).ListEntryZip = "10001";
    t.Add("10002", "", 2, 0, 2).ListEntryZip = "10001";
    t.Add("20002", "", 2, 0, 3).ListEntryZip = "20001";
    t.End();
    // A fixed clock, handed on to the second table below, keeps time out of the comparison, so
    // equal entry ZIPs must give equal ids across tables.
    t.Ctx.PSCommon->Clock = [] { return EncodeDateTime(2026, 7, 15, 9, 30, 0, 0); };
    AssignContainerIds(t.Ctx);
    EXPECT_EQ(t[0].ContainerId.Length(), 25u);
    EXPECT_EQ(t[0].ContainerId.View(), t[1].ContainerId.View());
    EXPECT_NE(t[0].ContainerId.View(), t[2].ContainerId.View());
    EXPECT_EQ(t[2].Zip.View(), "20002");  // the table keeps its order
    EXPECT_EQ(t[3].ListEntryZip.View(), "99999");
    EXPECT_TRUE(t[3].ContainerId.Empty());

    BundleTestTable again;
    again.Add("10001", "", 2, 0, 1).ListEntryZip = "10001";
    again.End();
    again.Ctx.PSCommon->Clock = t.Ctx.PSCommon->Clock;
    AssignContainerIds(again.Ctx);
    EXPECT_EQ(again[0].ContainerId.View(), t[0].ContainerId.View());
    // A table that has ids keeps them.
    again.Ctx.PSCommon->Clock = [] { return EncodeDateTime(2027, 1, 1, 0, 0, 0, 0); };
    // The clock now stands in another year, so an unchanged id shows that the filled one was not
    // built again.
    AssignContainerIds(again.Ctx);
    EXPECT_EQ(again[0].ContainerId.View(), t[0].ContainerId.View());
}

TEST(ClosingSteps, NonSubscriberCopiesMoveOutsideTheCountyAboveHalfTheSubscribers) {
    struct Case {
        int subscribers, others;
        bool moves;
    };
    // The limit is half of 10 subscriber copies, 5. With 4 + 2 = 6 non-subscriber copies the
    // excess is 1, yet the whole record of 4 moves; 3 + 2 = 5 just meets the limit and nothing
    // moves.
    for (const Case c : {Case{10, 4, true}, Case{10, 3, false}}) {  // N = 6 and 5 with the last record
        BundleTestTable t;
        t.Add("10001", "", c.subscribers).RateCode = "CR";
        TVxPostalSortTableRec& ws = t.Add("10002", "", c.others, 1, 1, 'N');
        ws.RateCode = "WS";
        ws.OtherPieces = c.others;
        // One copy is out of county from the start, so moved copies must be added to it: 1 + 4 =
        // 5.
        ws.OutCountyOtherPieces = 1;
        t.Add("10003", "", 2, 0, 1, 'N').RateCode = "WS";
        t[2].OtherPieces = 2;
        t.End();
        LimitInCountyNonSubscriberCopies(t.Ctx);
        SCOPED_TRACE(c.others);
        EXPECT_EQ(t[1].OtherPieces, c.moves ? 0 : c.others);
        EXPECT_EQ(t[1].OutCountyOtherPieces, c.moves ? 1 + c.others : 1);
        EXPECT_EQ(t[1].OutCountyPieces, c.moves ? 1 + c.others : 1);
        EXPECT_EQ(t[1].Pieces, c.moves ? 0 : c.others);
        EXPECT_EQ(t[2].OtherPieces, 2);  // the excess was used up by the first record
        // Only the record's own addresses leave the county.
        const auto& addresses = t.Ctx.AddressList->Items;
        int inCounty = 0;
        for (std::size_t k = 0; k < addresses.size(); ++k) inCounty += addresses[k].InCounty;
        // 10 + 0 + 2 = 12 addresses stay in the county after a move, 10 + 3 + 2 = 15 without one.
        // The address that began outside is in neither sum.
        EXPECT_EQ(inCounty, c.subscribers + (c.moves ? 0 : c.others) + 2);
    }
}

TEST(ClosingSteps, PresortedMailingsGetOneFiveDigitContainerPerZip) {
    BundleTestTable t;
    t.Add("12345", "", 2);
    t.Add("12345", "", 1);
    t.Add("12346", "", 1);
    t.Add("ZZZZZ", "", 1);
    t.End();
    RunPresortedSteps(t.Ctx);
    // Both 12345 records share number 1, and the number goes up with each new ZIP. The foreign
    // record is numbered in the same run and differs in its container level, 18 instead of 11.
    const int numbers[] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i].ContainerNumber, numbers[i]);
        EXPECT_EQ(t[i].PackageNumber, numbers[i]);
        EXPECT_EQ(t[i].PackageLevel, 6);
        EXPECT_EQ(t[i].ContainerLevel, i == 3 ? 18 : 11);
    }
    EXPECT_EQ(t[4].ContainerNumber, TVxPostalSortTable::EndMarker().ContainerNumber);
}

}  // namespace

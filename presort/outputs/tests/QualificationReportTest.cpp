// The USPS qualification report: the dispatch and its reader over sorted
// fixtures, and each class's body over small tables built per case.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "presort/bundles/VxListSections.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxFixedText.h"
#include "presort/outputs/VxQualificationReport.h"
#include "presort/outputs/tests/FixtureSort.h"

namespace {

using Rec = TVxPostalSortTableRec;
using Lines = std::vector<std::string>;

// A table built per case: records of list 1 unless set, then the end record.
struct HandTable {
    // Owns the records, while Table holds plain pointers to them in report order. Each record has
    // its own heap block, so references returned by Add stay valid when the vectors grow, and
    // tests go on changing a record after adding others.
    std::vector<std::unique_ptr<Rec>> Owned;
    TVxQualTable Table;

    Rec& Add(const char* zip, std::int32_t pieces, std::int32_t list = 1) {
        auto r = std::make_unique<Rec>();
        r->ListNumber = list;
        r->Zip = zip;
        r->Pieces = pieces;
        // Depends on the list number alone, so all records of one list share a key: list 12 gives
        // "0000120".
        r->SortKey = Zeros(list, 6) + "0";
        // Records start out in the same container and the same package; a test that needs a break
        // between two records must give them different numbers.
        r->ContainerNumber = r->ContainerLabelNumber = 1;
        r->OriginalPackageNumber = 1;
        r->LabelMarks = "AA";
        // The raw pointer is stored before ownership moves on, because r is empty after the move.
        Table.push_back(r.get());
        Owned.push_back(std::move(r));
        return *Table.back();
    }
    void End() {
        // Built through Add and then overwritten, so the end record is owned and listed like the
        // others. It must be added last and once; Build does this itself, and only tests that
        // bypass Build call End.
        Rec& end = Add("LASTZ", 0, 999999);
        end.CarrierRoute = "NOPR";
        end.SortKey = "AAAAAAzzzzzzzzzzzzzzzzzzz";
        end.ContainerNumber = end.ContainerLabelNumber = end.OriginalPackageNumber = end.RecordNumber = 999999;
    }
};

// Runs one report body directly on a hand-made table, without the engine's dispatch. The body is a
// plain function pointer, so a lambda passed here can't capture anything. The marker goes in
// first, which puts line n of the first page at index n and the second 88-line page at index 89.
Lines Build(FixtureSort& fx, HandTable& t, void (*body)(TVxQualificationBuild&)) {
    t.End();
    Lines lines = {"[Qualification Report]"};
    TVxQualificationBuild build{fx.Engine.Context(), lines, t.Table, "VXE 1.TEST", "ZONES"};
    body(build);
    return lines;
}

// One full pass through the public call, with the marker as its first line.
Lines Report(TVxPostalSort& engine) {
    return FixtureSort::Pass([&] { return engine.GetQualificationReportLine(); });
}

bool Has(const Lines& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}
// Counts lines that hold the text, so two hits in one line count once.
std::size_t CountOf(const Lines& lines, const std::string& text) {
    std::size_t n = 0;
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}
// Gives the first match, or null when there is none. The pointer leads into the caller's vector
// and is good only as long as that vector is left unchanged.
const std::string* LineWith(const Lines& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return &l;
    return nullptr;
}

// Every page between the orientation markers has `length` lines, and its
// footer line starts with blanks and carries the version text.
void ExpectPages(const Lines& lines, std::size_t from, std::size_t to, std::size_t length, std::size_t footer) {
    // A failed ASSERT leaves this helper only, and the calling test carries on. An empty stretch
    // passes, since 0 lines are a whole number of pages.
    ASSERT_EQ((to - from) % length, 0u) << "lines " << from << " to " << to;
    // The carrier-route listing of Marketing Mail carries it one line lower.
    for (std::size_t p = from; p < to; p += length)
        EXPECT_TRUE(lines[p + footer].find("VXE 1.") != std::string::npos ||
                    lines[p + footer + 1].find("VXE 1.") != std::string::npos)
            << p;
}

// Sorting a fixture, then each test's own adjustments to the engine.
FixtureSort& Sorted(const char* fixture) {
    // Each fixture is sorted once per run and then shared by the tests that ask for it. A test
    // that changes flags or weights must therefore put them back, or later tests see the change.
    static std::map<std::string, std::unique_ptr<FixtureSort>> sorts;
    // Looking up a new name creates an empty pointer, which the next line fills.
    auto& sort = sorts[fixture];
    if (!sort) sort = std::make_unique<FixtureSort>(fixture);
    // The small fixtures fall short of their class's minimum; the cases here report list 1.
    sort->Engine.Context().SectionList->Ensure(1).ListOK = true;
    return *sort;
}

}  // namespace

// ---- dispatch ---------------------------------------------------------------

TEST(QualificationDispatch, PresortedMailingGivesDoneAndKeepsTheTableOrder) {
    FixtureSort fx("presorted-flats");
    // Addresses are compared, not contents, so even a swap of two equal records would show.
    std::vector<const Rec*> before;
    for (const auto& r : fx.Engine.Context().SortTable->Records) before.push_back(r.get());
    EXPECT_STREQ(fx.Engine.GetQualificationReportLine(), "[Done]");
    std::vector<const Rec*> after;
    for (const auto& r : fx.Engine.Context().SortTable->Records) after.push_back(r.get());
    EXPECT_EQ(after, before);
}

TEST(QualificationDispatch, ParcelsGiveTheMarkerAloneAndACallAfterDoneRebuilds) {
    FixtureSort fx("marketing-flats");
    const Lines first = Report(fx.Engine);
    ASSERT_GT(first.size(), 100u);
    EXPECT_EQ(first[0], "[Qualification Report]");
    EXPECT_EQ(Report(fx.Engine), first);
    // The pass before this has run to its end, so the next call builds anew and sees the changed
    // shape.
    fx.Engine.Context().SortRules->Shape = 2;
    EXPECT_EQ(Report(fx.Engine), Lines{"[Qualification Report]"});
}

TEST(QualificationDispatch, PseudoZipRecordsStayOutAndTheTableIsWholeAfterwards) {
    HandTable t;
    t.Add("44101", 3);
    t.Add("ZZZZT", 1);
    t.Add("ZZZZU", 1);
    // Build isn't used here, so the end record is added by hand.
    t.End();
    TVxPresortContext ctx;
    ctx.SortTable = std::make_unique<TVxPostalSortTable>(ctx);
    // The context gets copies, because it owns its records and the hand table keeps its own.
    for (auto& r : t.Owned) ctx.SortTable->Records.push_back(std::make_unique<Rec>(*r));
    const TVxQualTable view = QualificationTable(ctx);
    // Four records give five entries: 44101, the end record, ZZZZT, ZZZZU and the end record once
    // more. A reader that stops at the first end record never reaches the pseudo-ZIPs, and the
    // sort table keeps its four.
    ASSERT_EQ(view.size(), 5u);
    EXPECT_EQ(view[1], view[4]);  // the end record again, ahead of the pseudo-ZIPs
    EXPECT_EQ(ctx.SortTable->Records.size(), 4u);

    // An ordinary ZIP before the end record: nothing moves; the end record alone: nothing either.
    ctx.SortTable->Records.erase(ctx.SortTable->Records.begin() + 1, ctx.SortTable->Records.begin() + 3);
    EXPECT_EQ(QualificationTable(ctx).size(), 2u);
    ctx.SortTable->Records.erase(ctx.SortTable->Records.begin());
    EXPECT_EQ(QualificationTable(ctx).size(), 1u);
}

TEST(QualificationDispatch, PseudoZipRecordsOfASortAppearNowhereInItsReport) {
    FixtureSort fx("marketing-flats");
    auto& records = fx.Engine.Context().SortTable->Records;
    const std::size_t count = records.size();
    const Lines lines = Report(fx.Engine);
    EXPECT_EQ(records.size(), count);
    // LASTZ is left out of the check, as it belongs to the end record. A sort without other pseudo
    // records would make this loop check nothing.
    for (const auto& r : records)
        if (IsPseudoRecord(*r) && r->Zip != "LASTZ") {
            EXPECT_FALSE(Has(lines, r->Zip.Str()));
        }
}

TEST(QualificationDispatch, ANoticeBeforeAnyHeaderPutsTheVersionInColumnOne) {
    Lines lines;
    const TVxQualTable none;
    TVxPresortContext ctx;
    TVxQualificationBuild build{ctx, lines, none, "VXE 1.TEST", ""};
    AddListNotice(build, 7, "                to meet Marketing Mail requirements.");
    ASSERT_EQ(lines.size(), 88u);
    EXPECT_EQ(lines[5], "                List:     7");
    EXPECT_EQ(lines[85], "VXE 1.TEST");
}

// ---- First-Class Mail -------------------------------------------------------

TEST(QualificationFirstClass, FixturesGiveFullPagesOfFixedLineWidths) {
    for (const auto& [fixture, width] : {std::pair{"firstclass-flats", 133u}, std::pair{"firstclass-letters", 140u}}) {
        SCOPED_TRACE(fixture);
        FixtureSort fx(fixture);
        fx.Engine.Context().SectionList->Ensure(1).ListOK = true;
        const Lines lines = Report(fx.Engine);
        ASSERT_GT(lines.size(), 88u);
        ExpectPages(lines, 1, lines.size(), 88, 85);
        // Detail lines are found by exclusion: longer than 100 characters and free of the words
        // found in totals, headings, titles and footers. The count proves that at least one was
        // measured, since the width check alone would pass on none.
        std::size_t details = 0;
        for (const std::string& l : lines)
            if (l.size() > 100 && l.find("Totals") == std::string::npos && l.find("Rates") == std::string::npos &&
                l.find("Zip  Destination") == std::string::npos && l.find("VXE 1.") == std::string::npos &&
                l.find("USPS Qualification Report") == std::string::npos) {
                EXPECT_EQ(l.size(), width) << l;
                ++details;
            }
        EXPECT_GT(details, 0u);
    }
}

TEST(QualificationFirstClass, RateColumnsPagesAndGroups) {
    FixtureSort& fx = Sorted("firstclass-flats");
    TVxSortFlags& flags = *fx.Engine.Context().OptionsList->CurrentSortFlags();
    // The sort is shared, so the flag is saved here and restored right after the build, ahead of
    // the first ASSERT that could end the test early.
    const bool pallets = flags.UsePallets;
    flags.UsePallets = false;
    HandTable t;
    t.Add("44101", 5).RateCode = "Odd";  // unknown category: the 5B column
    Rec& snp = t.Add("44101", 2);
    snp.RateCode = "SnP";
    snp.OriginalPackageNumber = 2;
    Rec& next = t.Add("44102", 4);
    next.RateCode = "3B";
    next.LabelMarks = "BB";  // a new rate code: totals, summary, a new page
    next.OriginalPackageNumber = 3;
    const Lines lines = Build(fx, t, [](TVxQualificationBuild& b) { BuildFirstClassReport(b, false); });
    flags.UsePallets = pallets;
    ASSERT_EQ((lines.size() - 1) % 88, 0u);
    EXPECT_EQ(lines[6].substr(0, 27), std::string(27, ' '));  // unpalletised heading
    const std::string& first = lines[9];
    EXPECT_EQ(first.substr(66, 7), "      5");
    EXPECT_EQ(first.substr(0, 27), std::string(27, ' '));
    const std::string& second = lines[10];
    // The rate columns take 49 places from offset 66, seven of seven each, and Running follows at
    // 115. The 2 pieces are missing from the former, yet Running goes from 5 to 7.
    EXPECT_EQ(second.substr(66, 49), std::string(49, ' '));  // SnP in no rate column
    EXPECT_EQ(second.substr(115, 7), "      7");               // but in Running
    const std::string* totals = LineWith(lines, "******** Totals");
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->substr(115, 7), "      7");
    EXPECT_FALSE(Has(lines, "Pallet Weight: "));
    EXPECT_FALSE(Has(lines, "Pallet Total"));
    // The second group starts its own page, Running from 0 again.
    EXPECT_EQ(lines[90].find("USPS Qualification Report"), 0u);
    EXPECT_EQ(lines[90].substr(lines[90].size() - 4), "   2");
    EXPECT_EQ(lines[97].substr(115, 7), "      4");
}

TEST(QualificationFirstClass, APageFullAtABundleBreakGetsPageTotalsAndAFreshHeader) {
    FixtureSort& fx = Sorted("firstclass-letters");
    HandTable t;
    // Different package numbers make each record a bundle of its own, so a page break may fall
    // after any line. Eighty such lines and the heading don't fit on one page of 88.
    for (int i = 0; i < 80; ++i) t.Add("44101", 1).OriginalPackageNumber = i + 1;
    const Lines lines = Build(fx, t, [](TVxQualificationBuild& b) { BuildFirstClassReport(b, true); });
    ASSERT_EQ((lines.size() - 1) % 88, 0u);
    EXPECT_GE(CountOf(lines, "*****  Page Totals"), 1u);
    EXPECT_NE(lines[90].find("Page:    2"), std::string::npos);
}

TEST(QualificationFirstClass, AFailingFirstListGetsTheNoticePageFirst) {
    FixtureSort& fx = Sorted("firstclass-flats");
    // Lists 5 and 6 are used so that list 1, which other tests on this shared sort report, keeps
    // its state.
    fx.Engine.Context().SectionList->Ensure(5).ListOK = false;
    fx.Engine.Context().SectionList->Ensure(6).ListOK = true;
    HandTable t;
    t.Add("44101", 3, 5);
    t.Add("44102", 4, 6);
    const Lines lines = Build(fx, t, [](TVxQualificationBuild& b) { BuildFirstClassReport(b, false); });
    EXPECT_EQ(lines[6], "                List:     5");
    EXPECT_EQ(lines[8], "                to meet First Class mail requirements.");
    EXPECT_EQ(lines[86], "VXE 1.TEST");
    EXPECT_NE(lines[90].find("List:   6"), std::string::npos);
}

// ---- Periodicals ------------------------------------------------------------

TEST(QualificationPeriodicals, FixturesOpenLandscapeAndFillTheirPages) {
    for (const char* fixture : {"periodicals-flats", "periodicals-letters", "periodicals-pallets"}) {
        SCOPED_TRACE(fixture);
        FixtureSort fx(fixture);
        const Lines lines = Report(fx.Engine);
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[1], "[LANDSCAPE]");
        // Index 0 is the report marker and 1 the orientation, so the first page starts at 2.
        std::size_t start = 2;
        bool landscape = true;
        // Runs one step past the last line, so that the final stretch, which no marker follows, is
        // checked too.
        for (std::size_t i = 2; i <= lines.size(); ++i) {
            if (i < lines.size() && lines[i][0] != '[') continue;
            ExpectPages(lines, start, i, landscape ? 68 : 88, landscape ? 65 : 85);
            if (i < lines.size()) landscape = lines[i] == "[LANDSCAPE]";
            start = i + 1;
        }
        EXPECT_TRUE(Has(lines, "USPS Zone Summary"));
    }
}

TEST(QualificationPeriodicals, TitleColumnsAndPalletWeights) {
    FixtureSort& fx = Sorted("periodicals-flats");
    HandTable t;
    for (int pallet = 1; pallet <= 2; ++pallet) {
        Rec& r = t.Add("44101", 1, 12);
        r.ContainerType = 5;
        r.ContainerNumber = r.ContainerLabelNumber = pallet;
        r.OriginalPackageNumber = pallet;
        // One piece of 0.123456 prints as 0.1235. The grand total adds the rounded pallet weights,
        // 0.1235 + 0.1235 = 0.2470; the unrounded sum 0.246912 would print as 0.2469.
        r.PieceWeight = 0.123456;
        r.RateCode = pallet == 1 ? "FB" : "XX";
    }
    Rec& out = t.Add("44102", 0, 12);
    out.OutCountyPieces = 3;
    out.OutCountyRateCode = "FB";
    out.ContainerType = 5;  // the section ends on a pallet: grand totals
    out.ContainerNumber = out.ContainerLabelNumber = 3;
    out.OriginalPackageNumber = 3;
    const Lines lines = Build(fx, t, BuildPeriodicalsReport);
    EXPECT_EQ(lines[1], "[LANDSCAPE]");
    EXPECT_NE(lines[3].find("USPS Qualification Report     List  12"), std::string::npos);
    EXPECT_TRUE(Has(lines, "Edition: "));
    // "FB" in column 4 in or outside the county, another category in 14.
    std::vector<std::string> details;
    for (const std::string& l : lines)
        if (l.size() > 150 && l.back() == 'B') details.push_back(l);
    ASSERT_EQ(details.size(), 3u);
    // Category columns are six wide and start at offset 61, so column 4 is at 61 + 3 * 6 and
    // column 14 at 61 + 13 * 6. The third record has no pieces inside the county, and its 3
    // outside pieces land in column 4 as well.
    EXPECT_EQ(details[0].substr(61 + 18, 6), "     1");
    EXPECT_EQ(details[1].substr(61 + 78, 6), "     1");
    EXPECT_EQ(details[2].substr(61 + 18, 6), "     3");
    EXPECT_EQ(CountOf(lines, "Pallet Weight:     0.1235"), 2u);
    EXPECT_TRUE(Has(lines, "Grand Total Pallet Weight:     0.2470"));
}

TEST(QualificationPeriodicals, ASectionWithoutRoutesLeavesNoEmptyPortraitStretch) {
    FixtureSort& fx = Sorted("periodicals-flats");
    HandTable t;
    for (const char* code : {"AA", "BB"}) {
        Rec& r = t.Add("44101", 2);
        r.LabelMarks = code;  // a new rate code on a labelled container opens a second section
        r.ContainerLevel = 11;
        r.RateCode = "5D";
    }
    const Lines lines = Build(fx, t, BuildPeriodicalsReport);
    EXPECT_EQ(CountOf(lines, "[LANDSCAPE]"), 1u);
    EXPECT_EQ(CountOf(lines, "******** Totals"), 2u);
    EXPECT_EQ(CountOf(lines, "USPS Zone Detail"), 1u);
    // Both sections in one landscape stretch of whole pages, then the list's portrait blocks.
    EXPECT_EQ(CountOf(lines, "[PORTRAIT]"), 1u);
    const auto portrait = std::find(lines.begin(), lines.end(), "[PORTRAIT]") - lines.begin();
    // Two lines, the report marker and [LANDSCAPE], come before the first page, hence the 2 taken
    // off. With one section on each page at least, the portrait part can't start before 2 + 2 * 68
    // = 138.
    EXPECT_EQ((portrait - 2) % 68, 0);
    EXPECT_GE(portrait, 2 + 2 * 68);
}

TEST(QualificationPeriodicals, CombinedListsHeadTheEditionColumn) {
    FixtureSort& fx = Sorted("periodicals-flats");
    TVxSortFlags& flags = *fx.Engine.Context().OptionsList->CurrentSortFlags();
    flags.CombineLists = true;
    HandTable t;
    t.Add("44101", 2).ListLetters = "A";
    const Lines lines = Build(fx, t, BuildPeriodicalsReport);
    // Reset before the checks, because a failing ASSERT would otherwise leave the shared sort
    // combined for later tests.
    flags.CombineLists = false;
    const std::string* heading = LineWith(lines, "Zips");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->substr(44, 2), "Ed");
    EXPECT_FALSE(Has(lines, "Edition: "));
    EXPECT_TRUE(Has(lines, "Edition Code Legend "));
    EXPECT_TRUE(Has(lines, "Base List - no inserts"));
}

TEST(QualificationPeriodicals, CarrierRoutesZonesAndOutsideCountyReports) {
    FixtureSort& fx = Sorted("periodicals-flats");
    HandTable t;
    // Returns a pointer into the table, so that the caller can change one more field of the new
    // record.
    auto route = [&](const char* zip, const char* carrier, std::int32_t pieces) {
        Rec& r = t.Add(zip, pieces);
        r.CarrierRoute = carrier;
        r.PackageLevel = 2;
        r.RateCode = "HD";
        r.RouteDeliveries = 100;
        r.InCountyZoneText = "ICD";
        return &r;
    };
    // With 100 deliveries, 120 pieces print the ratio 1.2000 and the 25% wording, and 130 pieces
    // get the wording for 125 or more. Both ZIPs begin with 441, so the zone line adds them up to
    // 250.
    route("44101", "C001", 120);
    route("44102", "C002", 130)->OriginalPackageNumber = 2;
    Rec& big = t.Add("44103", 0);
    // A count above 65535, too large for 16 bits. It must reach the zone line whole: 250 + 70000 =
    // 70250.
    big.OutCountyPieces = 70000;
    big.ZoneText = "3";
    big.ContainerLabelNumber = -1;  // no labelled container
    big.OriginalPackageNumber = 3;
    const Lines lines = Build(fx, t, BuildPeriodicalsReport);
    const std::string* first = LineWith(lines, "  44101         C001");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->find(" 1.2000         High Density 25% or greater"), std::string::npos);
    EXPECT_NE(LineWith(lines, "  44102")->find("High Density 125 or greater"), std::string::npos);
    const std::string* zone = LineWith(lines, " 441    ");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(*zone, " 441       250" + std::string(35, ' ') + "  70000" + std::string(42, ' ') + "  70250");
    EXPECT_EQ(CountOf(lines, "PG TTLS "), 1u);
    EXPECT_EQ(CountOf(lines, "ZN TTLS "), 1u);
    EXPECT_TRUE(Has(lines, "ICD                          250"));
    EXPECT_TRUE(Has(lines, "IC                             0"));
    EXPECT_TRUE(Has(lines, "None     "));
}

TEST(QualificationPeriodicals, AZipWithoutThreeDigitsHasNoZoneCell) {
    FixtureSort& fx = Sorted("periodicals-flats");
    HandTable t;
    Rec& r = t.Add("A1B2C", 0);
    r.OutCountyPieces = 5;
    r.ZoneText = "3";
    const Lines lines = Build(fx, t, BuildPeriodicalsReport);
    // The first three characters, A1B, aren't a number, so the 5 copies find no cell and the total
    // stays 0.
    EXPECT_TRUE(Has(lines, "Total Copies                   0"));
}

// ---- Periodicals edition legend ----------------------------------------------

namespace {

// A sorted fixture of its own (its insert names change), mailed as combined editions.
struct LegendCase {
    FixtureSort Fx{"periodicals-flats"};
    HandTable Table;

    LegendCase() {
        Fx.Engine.Context().SectionList->Ensure(1).ListOK = true;
        // Not restored, since this sort ends with the case and is not the shared one.
        Fx.Engine.Context().OptionsList->CurrentSortFlags()->CombineLists = true;
    }
    // `count` names of insert `insert` in sub-list 1, through the option file's own section.
    void Names(int insert, int count) {
        TVxPostalSortOptionsList& options = *Fx.Engine.Context().OptionsList;
        options.AddLine("[Insert Names]");
        for (int i = 1; i <= count; ++i) {
            std::string name = "Insert " + std::to_string(insert) + "-" + std::to_string(i);
            // The name fills 26 columns and the numbers follow. Name 1 of insert 5 becomes "Insert
            // 5-1", 16 blanks, then "001 0005   0000". A name longer than 26 would be cut.
            name.resize(26, ' ');
            options.AddLine(name + Zeros(1, 3) + " " + Zeros(insert, 4) + "   0000");
        }
        options.PrepareIfNeeded();
    }
    // An edition: one record of list 1 whose pieces carry `insert`.
    void Edition(const char* letters, int insert) {
        Rec& r = Table.Add("44101", 2);
        r.ListLetters = letters;
        // Must equal the sub-list written by Names, because the legend looks for insert names of
        // this list and insert.
        r.SubListNumber = 1;
        r.InsertId = insert;
    }
    // The leading colons are needed: inside this struct a bare Build means this member, which
    // takes no arguments.
    Lines Build() { return ::Build(Fx, Table, BuildPeriodicalsReport); }
};

// Lines of the legend pages, from the first legend heading on, and where each legend page starts.
std::vector<std::size_t> LegendPageStarts(const Lines& lines) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "Edition Code Legend ") starts.push_back(i);
    return starts;
}

}  // namespace

TEST(QualificationPeriodicalsLegend, EachInsertNameOfAnEditionIsALegendLine) {
    LegendCase c;
    c.Names(5, 3);
    c.Edition("A", 5);
    c.Edition("B", 7);  // an edition whose list has no insert names
    const Lines lines = c.Build();
    const std::string* first = LineWith(lines, "Insert 5-1");
    ASSERT_NE(first, nullptr);
    // Edition code at column 8, list at column 43, the first name at column 59 (1-based).
    EXPECT_EQ(first->substr(7, 2), "A ");
    EXPECT_EQ(first->substr(42, 5), "L 1  ");
    EXPECT_EQ(first->substr(58, 10), "Insert 5-1");
    const std::string* second = LineWith(lines, "Insert 5-2");
    ASSERT_NE(second, nullptr);
    // rfind with position 0 asks whether the line starts with the text. Further names of an
    // edition have 58 blanks before them, without repeating code or list.
    EXPECT_EQ(second->rfind(std::string(58, ' ') + "Insert 5-2", 0), 0u);
    EXPECT_TRUE(Has(lines, "Insert 5-3"));
    const std::string* base = LineWith(lines, "Base List - no inserts");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->substr(7, 2), "B ");
}

TEST(QualificationPeriodicalsLegend, AGroupThatDoesNotFitUnderLineSixtyMovesToANewPage) {
    // The heading and the legend's column line leave 14 lines; a first group of 40 names brings the page to line 55.
    for (const auto& [size, pages] : {std::pair{10, 2u}, std::pair{5, 1u}}) {
        SCOPED_TRACE(size);
        LegendCase c;
        c.Names(5, 40);
        c.Names(6, size);
        c.Edition("A", 5);
        c.Edition("B", 6);
        const Lines lines = c.Build();
        const std::vector<std::size_t> starts = LegendPageStarts(lines);
        ASSERT_EQ(starts.size(), pages);
        const auto groupB = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                                return l.find("Insert 6-1") != std::string::npos;
                            }) - lines.begin();
        // The group opens with an empty line after the 55 lines, or after the repeated heading.
        EXPECT_EQ(static_cast<std::size_t>(groupB), starts.back() + (pages == 2 ? 3 : 4 + 40 + 2));
        for (std::size_t s : starts) EXPECT_EQ(lines[s - 9].find("USPS Qualification Report"), 0u);
    }
}

TEST(QualificationPeriodicalsLegend, ALandscapePageRunPastLineSixtyFiveGetsBlanksAndNoFooter) {
    // A group of 53 names never fits under line 60: the heading is repeated and the group runs to line 66.
    LegendCase c;
    c.Names(5, 53);
    c.Edition("A", 5);
    const Lines lines = c.Build();
    const std::vector<std::size_t> starts = LegendPageStarts(lines);
    ASSERT_EQ(starts.size(), 2u);
    const std::size_t pageStart = starts[1] - 10;
    const std::size_t last = pageStart + 12 + 1 + 53;  // heading, empty line, the names
    ASSERT_LT(last + 2, lines.size());
    EXPECT_NE(lines[last - 1].find("Insert 5-53"), std::string::npos);
    EXPECT_EQ(lines[last], " ");
    EXPECT_EQ(lines[last + 1], " ");
    for (std::size_t i = pageStart; i < last + 2; ++i) EXPECT_EQ(lines[i].find("VXE 1."), std::string::npos) << i;
    // The section's route report follows right after line 68.
    EXPECT_EQ(lines[last + 2], "[PORTRAIT]");
}

// ---- Marketing Mail ---------------------------------------------------------

TEST(QualificationMarketing, FixturesGiveFullPagesWithTheVersionFooter) {
    for (const char* fixture : {"marketing-flats", "marketing-letters"}) {
        SCOPED_TRACE(fixture);
        FixtureSort fx(fixture);
        fx.Engine.Context().SectionList->Ensure(1).ListOK = true;
        const Lines lines = Report(fx.Engine);
        ASSERT_GT(lines.size(), 88u);
        ExpectPages(lines, 1, lines.size(), 88, 85);
    }
}

TEST(QualificationMarketing, GroupsRoutesAndPallets) {
    FixtureSort& fx = Sorted("marketing-flats");
    TVxSortFlags& flags = *fx.Engine.Context().OptionsList->CurrentSortFlags();
    const bool machinable = flags.Machinable;
    flags.Machinable = true;
    HandTable t;
    // One number serves as container, label and package, so a new number breaks all three at once.
    // Records start as pallets, type 5, until a test says otherwise.
    auto add = [&](const char* zip, const char* category, std::int32_t pieces, std::int32_t container) -> Rec& {
        Rec& r = t.Add(zip, pieces);
        r.RateCode = category;
        r.ContainerNumber = r.ContainerLabelNumber = r.OriginalPackageNumber = container;
        r.ContainerType = 5;
        return r;
    };
    Rec& hd = add("44101", "HD", 124, 1);
    hd.CarrierRoute = "C001";
    // Without deliveries there is no ratio to print: the route line has blanks in that column but
    // still gets its density wording. At 124 pieces it is one short of the 125 wording that the
    // next route gets.
    hd.RouteDeliveries = 0;
    // Dividing by the pieces makes the pallet weigh 1.23456 in all, printed as 1.2346. The next
    // one weighs 2.00004 and prints as 2.0000, and together they give 3.2346.
    hd.PieceWeight = 1.23456 / 124;
    Rec& hd2 = add("44102", "HD", 125, 2);
    hd2.CarrierRoute = "C002";
    hd2.RouteDeliveries = 500;
    hd2.PieceWeight = 2.00004 / 125;
    // Two records on one pallet, one piece each, differ only in the route total, so each side of
    // the limit shows up as a single piece in the summary.
    for (int pieces : {298, 299}) {
        Rec& fss = add("44103", "5B", 1, 3);
        fss.ContainerLevel = 22;
        fss.SecondPackageLevel = 2;
        fss.EntryCode = 2;
        fss.RoutePieceTotal = pieces;
    }
    Rec& other = add("44104", "5D", 7, 4);
    other.LabelMarks = "BB";  // a second rate-code group
    other.ContainerType = 0;
    const Lines lines = Build(fx, t, BuildMarketingFlatsReport);
    flags.Machinable = machinable;
    ASSERT_EQ((lines.size() - 1) % 88, 0u);
    // Here each rate-code group counts its pages from 1 again, unlike the First-Class report,
    // where the number runs on.
    EXPECT_EQ(CountOf(lines, "Page:    1"), 2u);
    EXPECT_TRUE(Has(lines, "Pallet Wght:    1.2346"));
    EXPECT_TRUE(Has(lines, "Pallet Wght:    2.0000"));
    EXPECT_TRUE(Has(lines, "GT Pallet Wght:    3.2346"));
    const std::string* c001 = LineWith(lines, "  44101         C001");
    ASSERT_NE(c001, nullptr);
    EXPECT_EQ(*c001, "  44101         C001              124" + std::string(13 + 8 + 6 + 7 + 9, ' ') +
                         "High Density 25% or greater");
    EXPECT_NE(LineWith(lines, "  44102         C002")->find("0.2500         High Density 125 or greater"),
              std::string::npos);
    // The FSS pallet: 298 route pieces count as HD, 299 as HDP.
    EXPECT_TRUE(Has(lines, "High Density +         0      1"));
    EXPECT_TRUE(Has(lines, "High Density           0      1"));
}

TEST(QualificationMarketing, ARouteListingLongerThanAPageEndsItsPageWithTheVersionOnLine87) {
    FixtureSort& fx = Sorted("marketing-flats");
    HandTable t;
    // Each route takes one line of the listing, so a hundred of them can't fit on one page of 88.
    for (int route = 1; route <= 100; ++route) {
        Rec& r = t.Add("44101", 130);
        r.RateCode = "HD";
        r.CarrierRoute = "C" + Zeros(route, 3);
        r.RouteDeliveries = 150;
        r.OriginalPackageNumber = route;
    }
    const Lines lines = Build(fx, t, BuildMarketingFlatsReport);
    ASSERT_EQ((lines.size() - 1) % 88, 0u);
    const std::string heading = "Zip Code  Postal Route";
    const auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                           return l.rfind(heading, 0) == 0;
                       }) - lines.begin();
    // First line of the page that holds the heading. Index 0 is the marker, and the whole-number
    // division drops the lines within the page: a heading at index 100 gives 1 + 99 / 88 * 88 =
    // 89.
    const std::size_t page = 1 + (static_cast<std::size_t>(first) - 1) / 88 * 88;
    ASSERT_LT(page + 88 + 10, lines.size());
    EXPECT_EQ(lines[page + 79].rfind("  44101         C", 0), 0u) << "line 80 holds a route";
    for (std::size_t n = 81; n <= 88; ++n)
        EXPECT_EQ(lines[page + n - 1], n == 87 ? std::string("VXE 1.TEST") : std::string(" ")) << "line " << n;
    // The next page is a route page again, with its own header.
    const auto next = std::find_if(lines.begin() + static_cast<long>(page) + 88, lines.end(),
                                   [&](const std::string& l) { return l.rfind(heading, 0) == 0; }) -
                      lines.begin();
    // The repeated heading must stand within the first ten lines of the following page.
    EXPECT_LT(static_cast<std::size_t>(next), page + 88 + 10);
    // The last route is still printed, so the page break loses none at the end.
    EXPECT_TRUE(Has(lines, "  44101         C100"));
}

TEST(QualificationMarketing, LettersLayoutsFollowTheFlagsAndTheWeight) {
    FixtureSort& fx = Sorted("marketing-letters");
    TVxSortFlags& flags = *fx.Engine.Context().OptionsList->CurrentSortFlags();
    // The layout also depends on the piece weight of this record of list 1, which belongs to the
    // shared sort and is restored along with the flag.
    TVxWeightRecord* weight = fx.Engine.Context().OptionsList->FindWeightRecord(1);
    ASSERT_NE(weight, nullptr);
    const bool machinable = flags.Machinable;
    const double pounds = weight->PieceWeight;
    auto build = [&](bool flag, double pieceWeight) {
        flags.Machinable = flag;
        weight->PieceWeight = pieceWeight;
        // A new table for each call, because Build appends an end record each time.
        HandTable t;
        Rec& r = t.Add("44101", 9);
        r.AutomationFlag = r.Machinable = true;
        r.RateCode = "5B";
        r.ContainerType = 3;
        r.ContainerLevel = 11;
        return Build(fx, t, BuildMarketingLettersReport);
    };
    // The first two runs differ in the flag alone, the first and third in the weight alone, so
    // each change of layout has a single cause.
    const Lines automation = build(true, 0.2), twice = build(false, 0.2), heavy = build(true, 0.25);
    flags.Machinable = machinable;
    weight->PieceWeight = pounds;
    EXPECT_EQ(CountOf(automation, "Basic Carrier Route"), 1u);
    EXPECT_EQ(CountOf(automation, "5B      3B      AB      MB"), 1u);
    EXPECT_TRUE(Has(automation, "   E   "));
    EXPECT_EQ((automation.size() - 1) % 88, 0u);
    // Machinable not set: each line in the automation and the presorted layout, the summary twice.
    EXPECT_EQ(CountOf(twice, "Rate Summary"), 2u);
    EXPECT_EQ(CountOf(twice, "   E   "), 2u);
    // Heavy letters: presorted headings, lines and summary; the group totals by the flags alone.
    EXPECT_EQ(CountOf(heavy, "5D      3D      AD      MD"), 1u);
    EXPECT_EQ(CountOf(heavy, "Basic Carrier Route"), 0u);
    EXPECT_EQ(CountOf(heavy, "******** Totals"), 1u);
    const std::string* totals = LineWith(heavy, "******** Totals");
    // 26 + 6 + 64 = 96 characters, the last 64 being eight columns of eight.
    EXPECT_EQ(totals->size(), 26u + 6u + 8u * 8u);  // the automation columns, each with its blank
}

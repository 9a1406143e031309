// The Periodicals totals of one list: which form line each record counts
// on, the line codes stamped into it, containers and bundles once each, and
// the sample figures.
#include <functional>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxStatementRecords.h"
#include "statements/tests/StatementFixture.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Runs the Periodicals walk over list 7 of a restored job whose sort table has been swapped for
// records made by the test, then lets the test read the counts, weights and containers. Sum stores
// copies, so a stamped line code has to be read back through At, by the position the record had in
// the list passed in, and not from the record the test built. The counters live in the restored
// Statements object, which is why the tests build a new Totals for each case.
struct Totals {
    RestoredSort Sort{"periodicals-pv36.stats"};
    std::vector<std::string> Text;

    // Sums list 7 made of `records`; returns the position the walk ends at.
    std::int32_t Sum(std::vector<Rec> records) {
        auto& table = Sort.Engine.Context().SortTable->Records;
        // The last record of the restored table is moved out before clear() would destroy it and
        // goes back behind the new records, so the table still closes with the record it was
        // restored with.
        auto end = std::move(table.back());
        table.clear();
        for (Rec& r : records) {
            // A list number left at 0 becomes 7, the list being summed. A test that needs a
            // foreign record sets its own number, such as 2, and keeps it.
            if (r.ListNumber == 0) r.ListNumber = 7;
            table.push_back(std::make_unique<Rec>(r));
        }
        table.push_back(std::move(end));
        TVxPostageStatements& s = *Sort.Statements;
        s.Begin(Sort.Engine, Text);
        // Cleared after Begin and before the walk, so every figure a test reads afterwards was
        // added by this one walk.
        s.StatementCounts.fill(0);
        s.StatementWeights.fill(Currency());
        // Goes in as the index of the first record and comes back moved on: three records give 3,
        // the index of the closing record.
        std::int32_t position = 0;
        s.SumPeriodicalTotals(7, position, false);
        return position;
    }
    Rec& At(std::size_t i) { return *Sort.Engine.Context().SortTable->Records[i]; }
    std::int32_t Count(int index) const { return Sort.Statements->StatementCounts[index]; }
    TVxSortFlags& Flags() { return *Sort.Engine.Context().OptionsList->CurrentSortFlags(); }
};

// Defaults put each record in container 1 and bundle 1. `fill` runs last, so it can override any
// of them, and records that should be separate containers or bundles must change the numbers
// themselves.
Rec Record(const std::function<void(Rec&)>& fill) {
    Rec r;
    r.ContainerLevel = 11;
    r.ContainerNumber = 1;
    r.ContainerLabelNumber = 1;
    r.PackageNumber = 1;
    fill(r);
    return r;
}

std::string Code(const Rec& r, statement::LineCodeColumn column) { return r.SpareCodes[column].Str(); }

}  // namespace

TEST(PeriodicalTotals, EachRecordCountsOnItsLineAndCarriesItsCode) {
    struct Case {
        const char* what;
        std::function<void(Rec&)> fill;
        // Position in StatementCounts. In most rows it is the line number less 1, plus 0, 100,
        // 200, 300 or 400 for parts A to E: B2 is 101, D16 is 315. The second column lies 30
        // higher, so A6 has its copies at 5 and its addressed pieces at 35. It need not agree with
        // the stamp: the SCF row counts on B2 and is stamped B3.
        int index;
        std::int32_t count;
        statement::LineCodeColumn column;
        const char* stamp;
    };
    // Rows that repeat a record check two counters fed by it. The firm bundle with 1 piece and 2
    // extra copies gives 1 at 248 and 1 + 2 = 3 at 231, both under the stamp C34.
    const Case cases[] = {
        {"DDU zone subscriber copies", [](Rec& r) { r.InCountyZoneText = "ICD"; r.SubscriberPieces = 4; r.Pieces = 3; },
         0, 4, statement::LineCodeZone, "A1"},
        {"DDU zone addressed pieces", [](Rec& r) { r.InCountyZoneText = "ICD"; r.Pieces = 3; }, 700, 3,
         statement::LineCodeZone, "A1"},
        {"other In-County zone", [](Rec& r) { r.InCountyZoneText = "IC"; r.OtherPieces = 2; }, 31, 2,
         statement::LineCodeZone, "A2"},
        {"A6 copies are pieces and extra copies", [](Rec& r) { r.RateCode = "MB"; r.Pieces = 5; r.FirmCopies = 2; },
         5, 7, statement::LineCodeA, "A6"},
        {"A6 addressed pieces", [](Rec& r) { r.RateCode = "BB"; r.Pieces = 5; r.FirmCopies = 2; }, 35, 5,
         statement::LineCodeA, "A6"},
        {"SCF entry on B2, stamped B3", [](Rec& r) { r.ZoneText = "SCF"; r.OutCountySubscriberPieces = 6; }, 101, 6,
         statement::LineCodeB, "B3"},
        {"any other entry on B4", [](Rec& r) { r.ZoneText = "1/2"; r.OutCountyOtherPieces = 2; }, 133, 2,
         statement::LineCodeB, "B5"},
        {"machinable 5-digit barcoded", [](Rec& r) { r.Machinable = true; r.OutCountyRateCode = "SB"; r.OutCountyPieces = 9; },
         206, 9, statement::LineCodeC, "C7"},
        {"nonmachinable mixed ADC on C9", [](Rec& r) { r.OutCountyRateCode = "MB"; r.OutCountyPieces = 4; }, 208, 4,
         statement::LineCodeC, "C11"},
        {"firm bundle pieces", [](Rec& r) { r.OutCountyRateCode = "FB"; r.OutCountyPieces = 1; r.OutCountyFirmCopies = 2; },
         248, 1, statement::LineCodeC, "C34"},
        {"firm bundle copies", [](Rec& r) { r.OutCountyRateCode = "FB"; r.OutCountyPieces = 1; r.OutCountyFirmCopies = 2; },
         231, 3, statement::LineCodeC, "C34"},
        {"ADC bundle on an ADC pallet: D7, stamped D6", [](Rec& r) { r.BundlePriceCode = "ADAD"; }, 306, 1,
         statement::LineCodeD, "D6"},
        {"5-digit bundle in a 5-digit container: D16, stamped D15", [](Rec& r) { r.BundlePriceCode = "5D5D"; }, 315, 1,
         statement::LineCodeD, "D15"},
        {"flats sack 3-digit DSCF", [](Rec& r) { r.ContainerType = 0; r.ContainerPriceCode = "3DDS"; }, 418, 1,
         statement::LineCodeE, "E19"},
        {"sack MA origin on the tray line", [](Rec& r) { r.ContainerType = 0; r.ContainerPriceCode = "MAOB"; }, 422, 1,
         statement::LineCodeE, "E23"},
        {"pallet carrier route DDU", [](Rec& r) { r.ContainerType = 5; r.ContainerPriceCode = "CRDU"; }, 463, 1,
         statement::LineCodeE, "E64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Totals t;
        t.Sum({Record(c.fill)});
        EXPECT_EQ(t.Count(c.index), c.count);
        EXPECT_EQ(Code(t.At(0), c.column), c.stamp);
    }
}

TEST(PeriodicalTotals, RecordsMatchingNoRuleCountNowhere) {
    Totals t;
    // The shape settings have to be in place before the walk. They set this sack apart from the
    // flats row above, where the same type 0 and "3DDS" count at 418 and are stamped E19.
    t.Flags().ShapeCode = 'L';
    t.Sort.Engine.Context().SortRules->Shape = 1;
    // A letters sack at 3-digit DSCF has no line; "SB" counts only when machinable.
    t.Sum({Record([](Rec& r) {
        r.ContainerType = 0;
        r.ContainerPriceCode = "3DDS";
        r.OutCountyRateCode = "SB";
        r.OutCountyPieces = 5;
        // Stamped beforehand to show that a record matching no container line keeps what the
        // column held: the walk neither overwrites nor blanks it.
        r.SpareCodes[statement::LineCodeE] = "E99";
    })});
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(t.Count(i), 0) << i;
    EXPECT_EQ(Code(t.At(0), statement::LineCodeE), "E99");
    EXPECT_EQ(Code(t.At(0), statement::LineCodeC), "");
}

TEST(PeriodicalTotals, ContainersAndBundlesCountOnceEach) {
    Totals t;
    auto pallet = [](int number, const char* bundleLevels, int bundle, const char* rate = "") {
        return Record([=](Rec& r) {
            r.ContainerNumber = number;
            r.ContainerType = 5;
            r.ContainerPriceCode = "MAPE";
            // Each pallet gets a share of its own, 100 or 200, so the summed weight tells which
            // records were added. One record of each pallet gives 300, while all six would give
            // 700.
            r.ListShare = Currency::FromInt(100 * number).Raw();
            r.BundlePriceCode = bundleLevels;
            r.PackageNumber = bundle;
            r.OutCountyRateCode = rate;
        });
    };
    // Pallet 1 met again after pallet 2; three firm-bundle records of one bundle.
    const std::int32_t end = t.Sum({pallet(1, "MAMA", 1), pallet(2, "MAMA", 2), pallet(1, "MAMA", 1),
                                    pallet(1, "5D5D", 3, "FB"), pallet(1, "5D5D", 3, "FB"), pallet(1, "5D5D", 3, "FB")});
    EXPECT_EQ(end, 6);
    const TVxPostageStatements& s = *t.Sort.Statements;
    // Indexed by container type, 5 here. Pallet 1 comes back after pallet 2 and still counts once,
    // so a container is known by its number and not by differing from the record before it.
    EXPECT_EQ(s.ContainerCounts[5], 2);
    EXPECT_EQ(t.Count(443), 2);                                  // E44
    EXPECT_EQ(s.StatementWeights[443], Currency::FromInt(300));  // first record of each pallet
    EXPECT_EQ(Code(t.At(2), statement::LineCodeE), "E44");
    EXPECT_EQ(t.Count(300), 3);  // bundle 1 twice apart, bundle 2: D1 each time the bundle changes
    // The three records share bundle number 3, so counting changes of bundle alone would give 1.
    // The rate code "FB" makes each of them count.
    EXPECT_EQ(t.Count(315), 3);  // every firm-bundle record a bundle of its own
}

TEST(PeriodicalTotals, ForeignRecordsAfterTheFirstArePassedOver) {
    Totals t;
    // The middle record belongs to list 2 and adds none of its 5 pieces, yet it does not stop the
    // walk: 1 + 2 = 3 pieces are counted and the position still moves past all three records.
    const std::int32_t end = t.Sum({Record([](Rec& r) { r.Pieces = 1; r.RateCode = "5D"; }),
                                    Record([](Rec& r) { r.ContainerLevel = 18; r.ListNumber = 2; r.Pieces = 5; r.RateCode = "5D"; }),
                                    Record([](Rec& r) { r.Pieces = 2; r.RateCode = "5D"; })});
    EXPECT_EQ(end, 3);
    EXPECT_EQ(t.Count(39), 3);
}

TEST(PeriodicalTotals, NonsubscribersReportedOutsideCounty) {
    Totals t;
    // With this flag the 4 nonsubscriber copies move instead of counting twice: they leave 31, the
    // In-County line, and appear at 130, the line the zone text "DDU" leads to.
    t.Flags().NonSubscribersOver10Percent = true;
    t.Sum({Record([](Rec& r) { r.InCountyZoneText = "IC"; r.OtherPieces = 4; r.ZoneText = "DDU"; })});
    EXPECT_EQ(t.Count(31), 0);
    EXPECT_EQ(t.Count(130), 4);
}

TEST(PeriodicalTotals, SampleFigures) {
    struct Case {
        const char* mode;
        std::int32_t a1, a4;
        std::int64_t e23Pounds, firstPounds;
    };
    // Mode "L" raises the counts by 20000 and the pounds at 422 by 2000 over mode "S", while the
    // pounds at 300 stay at 101.
    for (const Case& c : {Case{"S", 101, 4, 23, 101}, Case{"L", 20101, 20004, 2023, 101}}) {
        SCOPED_TRACE(c.mode);
        Totals t;
        t.Flags().UnnamedChar433 = c.mode;
        t.Sum({Record([](Rec& r) { r.InCountyZoneText = "ICD"; r.Pieces = 3; })});
        const TVxPostageStatements& s = *t.Sort.Statements;
        EXPECT_EQ(t.Count(0), c.a1);
        EXPECT_EQ(t.Count(3), c.a4);
        // The addressed pieces still come from the record, so its 3 pieces show here while line A1
        // above holds the sample figure.
        EXPECT_EQ(t.Count(700), 3);
        EXPECT_EQ(s.StatementWeights[422], Currency::FromInt(c.e23Pounds));
        EXPECT_EQ(s.StatementWeights[300], Currency::FromInt(c.firstPounds));
        EXPECT_EQ(s.Statement3541.PublicationNumber.Str(), "T451258");
        // The mailing's own record keeps its texts.
        EXPECT_EQ(t.Sort.Engine.Context().OptionsList->CurrentAs<TVxUSPS3541Data>(otUsps3541)->PublicationNumber.Str(),
                  "PUB-0042");
    }
}

// The Marketing Mail totals of one list: on which PS 3602 line each record
// counts, with its pallet, flag-E and full-service quantities and its line
// code, in the editions up to January 2026 and in July 2026.
#include <functional>
#include <map>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxStatementRecords.h"
#include "statements/tests/StatementFixture.h"

namespace {

using Rec = TVxPostalSortTableRec;

// A record of list 1 with 10 pieces; `fill` sets the rest.
struct Piece {
    // Becomes the record's RateCode, the sort level such as 5B or WS.
    std::string Level;
    // The cases use 0 for Basic, 1 for DDU, 2 for SCF and 3 for BMC entry; higher codes test what
    // happens to an entry without a line.
    std::uint8_t Entry = 0;
    bool Automation = true;  // automation-compatible ("Af")
    // Runs last in Record, so it can override any default set there.
    std::function<void(Rec&)> More = nullptr;
};

// The list's terms: shape, automation list, piece weight, commingled mailing.
struct ListTerms {
    // 1 is letters and 0 is flats, as in the constants further down.
    std::uint8_t Shape = 1;
    bool AutomationList = true;
    double Weight = 0.2;
    bool Cmm = false;
};

struct Totals {
    // The July cases use this fixture too: they call the July totals directly, so its price
    // version does not choose the edition.
    RestoredSort Sort{"marketing-letters-r-pv36.stats"};
    std::vector<std::string> Text;

    TVxPresortContext& Ctx() { return Sort.Engine.Context(); }
    TVxSortFlags& Flags() { return *Ctx().OptionsList->CurrentSortFlags(); }
    TVxPostageStatements& S() { return *Sort.Statements; }
    Rec& At(std::size_t i) { return *Ctx().SortTable->Records[i]; }

    // Replaces the records of the table but keeps its closing record last, applies the terms, and
    // calls Begin only when all of that is in place. It can be called again on the same object,
    // since the closing record is back at the end each time.
    void Load(const ListTerms& terms, const std::vector<Rec>& records) {
        auto& table = Ctx().SortTable->Records;
        auto end = std::move(table.back());
        table.clear();
        for (const Rec& r : records) table.push_back(std::make_unique<Rec>(r));
        table.push_back(std::move(end));
        Ctx().SortRules->Shape = terms.Shape;
        Flags().Machinable = terms.AutomationList;
        // Looks up the weight record of list 1, the list number that Record gives its records and
        // that both Sum methods ask for.
        Ctx().OptionsList->FindWeightRecord(1)->PieceWeight = terms.Weight;
        Ctx().OptionsList->CurrentAs<TVxUSPS3602Data>(otUsps3602)->CommingledMailing = terms.Cmm;
        S().Begin(Sort.Engine, Text);
    }
    // Returns the position the totals stopped at: 1 after a single record of list 1, 0 when the
    // first record belongs to another list.
    std::int32_t Sum(const ListTerms& terms, const std::vector<Rec>& records) {
        Load(terms, records);
        std::int32_t position = 0;
        S().SumMarketingTotals(1, position, false);
        return position;
    }
    std::int32_t SumJul2026(const ListTerms& terms, const std::vector<Rec>& records) {
        Load(terms, records);
        std::int32_t position = 0;
        S().SumMarketingTotalsJul2026(1, position, false);
        return position;
    }
    // Every non-zero element of the tables: "counts 158" for StatementCounts[158].
    std::map<std::string, std::int32_t> Filled() {
        // Collects all six tables into one map, so that a comparison with a case also fails on
        // pieces counted in a slot the case does not name. Container and loose-bundle counts are
        // not part of it.
        std::map<std::string, std::int32_t> filled;
        const std::pair<const char*, const std::array<std::int32_t, 1000>*> tables[] = {
            {"counts", &S().StatementCounts},       {"scf", &S().ScfPalletCounts},
            {"five", &S().FiveDigitPalletCounts},   {"flagE", &S().FlagECounts},
            {"unearned", &S().UnearnedCounts},      {"fullService", &S().FullServiceCounts}};
        for (auto [name, table] : tables)
            for (std::size_t i = 0; i < table->size(); ++i)
                if ((*table)[i] != 0) filled[std::string(name) + " " + std::to_string(i)] = (*table)[i];
        return filled;
    }
    // Every non-zero July 2026 value: "C40.2" for StatementLines C40 Values[2], in pieces.
    std::map<std::string, std::int64_t> FilledLines() {
        // Does for the July lines what Filled does for the older tables. The key holds the part,
        // the line and the index of the value, so D1.4 is the SCF-pallet quantity of D1.
        std::map<std::string, std::int64_t> filled;
        // P is searched as well although no case expects anything there, so a value that strays
        // into it fails the comparison.
        for (char part : std::string_view("ABCDEFGP"))
            for (int n = 1; n <= TVxStatementLineTable::PartSize(part); ++n)
                for (int k = 0; k < 10; ++k)
                    if (const Currency v = S().StatementLines.At(part, n).Values[k]; v != Currency())
                        filled[std::string(1, part) + std::to_string(n) + "." + std::to_string(k)] = v.Raw() / 10000;
        return filled;
    }
};

// Builds a record that counts in full by default: list 1, container 1 of type 1, and a container
// level other than 0, because a record of level 0 is taken as unsorted and counts nowhere.
Rec Record(const Piece& p) {
    Rec r;
    r.ListNumber = 1;
    r.ContainerLevel = 11;
    r.ContainerNumber = 1;
    r.ContainerType = 1;
    r.ContainerLabelNumber = 1;
    r.PackageNumber = 1;
    r.Pieces = 10;
    r.RateCode = p.Level;
    r.EntryCode = p.Entry;
    r.AutomationFlag = p.Automation;
    // An empty std::function would throw when called, and most cases leave More unset.
    if (p.More) p.More(r);
    return r;
}

// The line code the totals write into the record; empty when the record reached no line that gives
// one.
std::string Code(const Rec& r) { return r.SpareCodes[statement::LineCode3602].Str(); }

const ListTerms letters, flats{0, true, 0.2, false}, flatsNoAuto{0, false, 0.1, false};

// Works on a copy, so the shared constants stay unchanged. Leaving out cmm sets it to false,
// whatever the terms passed in had.
ListTerms with(ListTerms t, double weight, bool cmm = false) {
    t.Weight = weight;
    t.Cmm = cmm;
    return t;
}

// The totals take the full-service quantity from this flag.
void fullService(Rec& r) { r.BarcodedFlag = true; }

// Type 5 is a pallet; level 13 makes it an SCF pallet and level 5 a 5-digit one. The level is
// captured by value because the lambda outlives this call.
auto OnPallet(std::uint8_t level) {
    return [level](Rec& r) {
        r.ContainerType = 5;
        r.ContainerLevel = level;
    };
}

}  // namespace

// One record per case, checked by slot, quantity and code. Slots are zero-based with A from 0, B
// from 50, C from 100, D from 200, E from 300, F from 400 and G from 500, so counts 312 is line
// E13. A record can add its 10 pieces to a summary slot as well: automation letters also count in
// slot 9, which is cnta10.
TEST(MarketingTotals, EachRecordCountsOnItsLinesAndCarriesItsCode) {
    struct Case {
        const char* what;
        ListTerms terms;
        Piece piece;
        // The complete result, not a selection; an empty map means that the pieces are counted
        // nowhere.
        std::map<std::string, std::int32_t> filled;
        const char* code;
    };
    // Several cases sit on both sides of a weight limit. Flag E is given at 0.125 lb and not at
    // 0.1251. An automation letter of 0.2187 lb is still letter-size, while one of 0.22 lb reaches
    // no line. An unbarcoded piece of exactly 0.25 lb is still priced by piece. At 1.0 lb a letter
    // counts on C26, but a flat counts on no line.
    const Case cases[] = {
        {"5B Basic", letters, {"5B", 0}, {{"counts 0", 10}, {"counts 9", 10}}, "A1"},
        {"AB BMC counts as Basic", letters, {"AB", 3}, {{"counts 1", 10}, {"counts 9", 10}}, "A2"},
        {"5B DDU on cnta4 stamps A5", letters, {"5B", 1}, {{"counts 3", 10}, {"counts 9", 10}}, "A5"},
        {"3B SCF on cnta5 stamps A6", letters, {"3B", 2}, {{"counts 4", 10}, {"counts 9", 10}}, "A6"},
        {"AB DDU on cnta5 stamps A7", letters, {"AB", 1}, {{"counts 4", 10}, {"counts 9", 10}}, "A7"},
        {"MB of entry group 2 only on cnta10", letters, {"MB", 2}, {{"counts 9", 10}}, ""},
        {"entry code 5 only on cnta10", letters, {"5B", 5}, {{"counts 9", 10}}, ""},
        {"unbarcoded AD on an automation list", letters, {"AD", 0, false}, {{"counts 50", 10}}, "B1"},
        {"nonautomation MD above the breakpoint", with({1, false}, 0.3), {"MD", 0, false}, {{"counts 63", 10}}, "B14"},
        {"nonautomation MD of group 2: no line", with({1, false}, 0.3), {"MD", 2, false}, {}, ""},
        {"flag E at 0.125 lb", with(letters, 0.125, true), {"WS", 0}, {{"counts 100", 10}, {"counts 158", 10}}, "C1"},
        {"no flag E at 0.1251 lb", with(letters, 0.1251, true), {"WS", 0}, {{"counts 100", 10}}, "C1"},
        {"letter maximum is letter-size", with(letters, 0.2187), {"HD", 3}, {{"counts 102", 10}, {"counts 146", 10}}, "C3"},
        {"CR Basic on C3", letters, {"CR", 0}, {{"counts 102", 10}, {"counts 146", 10}}, "C3"},
        {"T-marked WS BMC with flag E", with(letters, 0.1, true), {"WS", 3, true, [](Rec& r) { r.NoPieceKindFlag = true; }},
         {{"counts 107", 10}, {"counts 161", 10}}, "C8"},
        {"automation letter between L and B: no line", with(letters, 0.22), {"HD+", 0}, {}, ""},
        {"0.25 lb unbarcoded is by piece", with(letters, 0.25), {"WS", 0, false}, {{"counts 109", 10}}, "C10"},
        {"a letter of the maximum weight is C-3", with(letters, 1.0), {"HD", 1}, {{"counts 125", 10}}, "C26"},
        {"entry code 7 reaches no C line", letters, {"WS", 7}, {}, ""},
        {"5B flat on an SCF pallet, full service", with(flats, 0.25), {"5B", 3, true, [](Rec& r) { OnPallet(13)(r); fullService(r); }},
         {{"counts 200", 10}, {"counts 227", 10}, {"scf 200", 10}, {"fullService 200", 10}}, "D1"},
        {"full-service 5B of code 5 only on cntd28", with(flats, 0.1), {"5B", 5, true, fullService}, {{"counts 227", 10}}, ""},
        {"a flat of the maximum weight: no line", with(flats, 1.0), {"5B", 0}, {}, ""},
        {"unbarcoded 3D flat of SCF entry, heavy", with(flats, 0.3), {"3D", 2, false}, {{"counts 312", 10}}, "E13"},
        {"WS2 flats count nowhere", flats, {"WS2", 0}, {}, ""},
        {"HD+2 flats count nowhere", flats, {"HD+2", 0}, {}, ""},
        {"HD DDU flat on a 5-digit pallet", flats, {"HD", 1, true, OnPallet(5)}, {{"counts 410", 10}, {"five 410", 10}}, "F11"},
        {"HD DDU flat in a route sack", flats, {"HD", 1, true, [](Rec& r) { r.ContainerType = 0; r.ContainerLevel = 2; }},
         {{"counts 410", 10}, {"five 410", 10}}, "F11"},
        {"WS flat with flag E", with(flats, 0.1, true), {"WS", 0}, {{"counts 400", 10}, {"flagE 400", 10}}, "F1"},
        {"HD+ DDU flat on an SCF pallet: F10 takes none", flats, {"HD+", 1, true, OnPallet(13)}, {{"counts 409", 10}}, "F10"},
        {"HD+ flat of BMC on an SCF pallet", with(flats, 0.3), {"HD+", 3, true, OnPallet(13)}, {{"counts 418", 10}, {"scf 418", 10}}, "F19"},
        {"unbarcoded 5D Basic flat: only G7", flatsNoAuto, {"5D", 0, false}, {{"counts 506", 10}}, ""},
        {"barcoded 5D BMC flat of the upper band", with(flatsNoAuto, 0.3), {"5D", 3}, {{"counts 507", 10}}, "G8"},
        {"entry code 9 flat: only G7", flatsNoAuto, {"3D", 9, false}, {{"counts 506", 10}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Totals t;
        // The record is passed over even when it counts on no line, so the position is 1 in each
        // case.
        EXPECT_EQ(t.Sum(c.terms, {Record(c.piece)}), 1);
        EXPECT_EQ(t.Filled(), c.filled);
        EXPECT_EQ(Code(t.At(0)), c.code);
    }
}

// A container counts once however often its number comes back, even with another one in between,
// as tray 1 does around sack 2.
TEST(MarketingTotals, ContainersOnceEachLooseBundlesAndUnsortedRecordsApart) {
    Totals t;
    // A flag of -1 marks a loose bundle. Its container 3 has type 0 but adds no sack; bundles 4
    // and 5 count once each, although 4 has two records.
    auto in = [](std::int32_t container, std::uint8_t kind, std::int32_t bundle, std::int32_t flag, std::uint8_t level = 11) {
        return Record({"5B", 0, true, [=](Rec& r) {
                           r.ContainerNumber = container;
                           r.ContainerType = kind;
                           r.PackageNumber = bundle;
                           r.ContainerLabelNumber = flag;
                           r.ContainerLevel = level;
                       }});
    };
    // Tray 1, sack 2, tray 1 again; two loose bundles; an unsorted record of container 9.
    t.Sum({}, {in(1, 1, 1, 1), in(2, 0, 2, 1), in(1, 1, 3, 1), in(3, 0, 4, -1), in(3, 0, 4, -1), in(3, 0, 5, -1),
               in(9, 5, 6, 1, 0)});
    // The index is the container type: one sack at 0, one tray at 1. The pallet, number 9, is
    // missing because its only record is unsorted.
    EXPECT_EQ(t.S().ContainerCounts, (std::array<std::int32_t, 6>{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(t.S().LooseBundleCount, 2);
    // Six sorted records of 10 pieces; the seventh adds nothing and gets no code.
    EXPECT_EQ(t.S().StatementCounts[0], 60);
    EXPECT_EQ(Code(t.At(6)), "");
}

// The only record belongs to list 2, so the totals for list 1 stop at once. The sample figures are
// filled in all the same.
TEST(MarketingTotals, AListOfAnotherKeyIsLeftAloneButTheSampleStillApplies) {
    Totals t;
    t.Flags().UnnamedChar433 = "L";
    Rec other = Record({"5B", 0});
    other.ListNumber = 2;
    EXPECT_EQ(t.Sum({}, {other}), 0);
    // The L sample is 20000 plus the slot number plus one, as 20002 in slot 1 and 20051 in slot
    // 50; slot 0 has another 100 on top.
    EXPECT_EQ(t.S().StatementCounts[0], 20101);
    EXPECT_EQ(t.S().StatementCounts[1], 20002);
    EXPECT_EQ(t.S().StatementCounts[50], 20051);  // line B1
    EXPECT_EQ(t.S().Statement3602.MailingPostOffice.Str(), "1254");
    EXPECT_EQ(t.S().Statement3602.PermitHolderNonprofitNumber.Str(), "PNP 78451269");
    // The options keep the mailing's own record.
    EXPECT_EQ(t.Ctx().OptionsList->CurrentAs<TVxUSPS3602Data>(otUsps3602)->MailingPostOffice.Str(), "");
}

// A record fills its own line and, for a discount, a summary line of the same section. A
// full-service 5B flat on an SCF pallet gives D1 its pieces (2), SCF (4) and full-service (7)
// values, and puts 10 on both D12 and D15.
TEST(MarketingTotalsJul2026, EachRecordCountsOnItsLinesAndSummaryLines) {
    struct Case {
        const char* what;
        ListTerms terms;
        Piece piece;
        std::map<std::string, std::int64_t> filled;
        const char* code;
        // The July totals still write one slot of the older table, 457. Only the three flat cases
        // of level HD or HD+ expect their 10 pieces there; the others keep this default of 0.
        std::int32_t count457 = 0;
    };
    // The two route-sack cases differ only in entry. With DDU entry the sack counts like a 5-digit
    // pallet and fills F11.3 and F39; with BMC entry the pieces are counted on F3 alone.
    const Case cases[] = {
        {"5B of BMC entry counts as Basic", letters, {"5B", 3}, {{"A1.2", 10}, {"A10.2", 10}}, "A1"},
        {"3B SCF", letters, {"3B", 2}, {{"A5.2", 10}, {"A10.2", 10}}, "A5"},
        {"MB DDU only on A10", letters, {"MB", 1}, {{"A10.2", 10}}, ""},
        {"entry code 7 only on A10", letters, {"5B", 7}, {{"A10.2", 10}}, ""},
        {"unbarcoded 3D on an automation list", letters, {"3D", 0, false}, {{"B1.2", 10}}, "B1"},
        {"nonautomation MBMC heavy", with({1, false}, 0.3), {"MBMC", 0, false}, {{"B11.2", 10}}, "B11"},
        {"HD of BMC entry counts as Basic on C3", letters, {"HD", 3}, {{"C3.2", 10}}, "C3"},
        {"letter-size CR Basic reaches no line", letters, {"CR", 0}, {}, ""},
        {"WS with flag E", with(letters, 0.1, true), {"WS", 0}, {{"C1.2", 10}, {"C1.5", 10}, {"C40.2", 10}}, "C1"},
        {"T-marked WS with flag E", with(letters, 0.1, true), {"WS", 0, true, [](Rec& r) { r.NoPieceKindFlag = true; }},
         {{"C8.2", 10}, {"C8.5", 10}, {"C41.2", 10}}, "C8"},
        {"5B flat on an SCF pallet of any entry, full service", flats,
         {"5B", 0, true, [](Rec& r) { OnPallet(13)(r); fullService(r); }},
         {{"D1.2", 10}, {"D1.4", 10}, {"D1.7", 10}, {"D12.2", 10}, {"D15.2", 10}}, "D1"},
        {"unbarcoded 3D flat heavy of DDU", with(flats, 0.3), {"3D", 1, false, OnPallet(13)},
         {{"E10.2", 10}, {"E10.4", 10}, {"E13.2", 10}}, "E10"},
        {"HD DDU flat in a route sack", flats, {"HD", 1, true, [](Rec& r) { r.ContainerType = 0; r.ContainerLevel = 2; }},
         {{"F11.2", 10}, {"F11.3", 10}, {"F39.2", 10}}, "F11", 10},
        {"HD BMC flat in a route sack is no 5-digit piece", flats,
         {"HD", 3, true, [](Rec& r) { r.ContainerType = 0; r.ContainerLevel = 2; }}, {{"F3.2", 10}}, "F3", 10},
        {"HD+ flat with flag E and full service", with(flats, 0.1, true), {"HD+", 2, true, fullService},
         {{"F6.2", 10}, {"F6.5", 10}, {"F6.7", 10}, {"F51.2", 10}, {"F60.2", 10}}, "F6", 10},
        {"unbarcoded 5D Basic flat: only G6", flatsNoAuto, {"5D", 0, false}, {{"G6.2", 10}}, ""},
        {"5D of DDU, upper band", with(flatsNoAuto, 0.3), {"5D", 1}, {{"G11.2", 10}}, "G11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Totals t;
        EXPECT_EQ(t.SumJul2026(c.terms, {Record(c.piece)}), 1);
        EXPECT_EQ(t.FilledLines(), c.filled);
        EXPECT_EQ(Code(t.At(0)), c.code);
        // FilledLines covers just the July lines, so this slot needs a check of its own.
        EXPECT_EQ(t.S().StatementCounts[457], c.count457);
    }
}

// The S sample is the line number plus 10, so the 10 real pieces of A1 give way to 11 and C61
// shows 71. The tray count still comes from the record itself.
TEST(MarketingTotalsJul2026, SampleFiguresReplaceTheCountsButNotTheContainers) {
    Totals t;
    t.Flags().UnnamedChar433 = "S";
    t.SumJul2026({}, {Record({"5B", 0})});
    EXPECT_EQ(t.S().StatementLines.At('A', 1).Values[2], Currency::FromInt(11));
    EXPECT_EQ(t.S().StatementLines.At('A', 20).Values[2], Currency::FromInt(30));
    EXPECT_EQ(t.S().StatementLines.At('C', 61).Values[2], Currency::FromInt(71));
    EXPECT_EQ(t.S().StatementLines.At('A', 21).Values[2], Currency());
    EXPECT_EQ(t.S().ContainerCounts[1], 1);
    t.Flags().UnnamedChar433 = "L";
    // Loads and sums again on the same object, so the L figures have to replace those left by the
    // S run.
    t.SumJul2026({}, {Record({"5B", 0})});
    EXPECT_EQ(t.S().StatementLines.At('A', 1).Values[2], Currency::FromInt(1511));
    EXPECT_EQ(t.S().StatementLines.At('A', 1).Values[5], Currency());
}

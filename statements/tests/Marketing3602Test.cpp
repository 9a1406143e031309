// The PS 3602-R and 3602-N documents: the frame, the heading datums under
// their conditions, the prices of each edition, and the rate-file error.
#include <algorithm>

#include "base/VxException.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/tests/StatementFixture.h"
#include "testsupport/VxTempFolder.h"

namespace {

// A restored mailing whose records a test changes before it calls Statement. The accessors return
// references into the restored engine, so a change made through them is what the statement is
// written from.
struct Marketing {
    RestoredSort Sort;
    // The default fixture has price version 36, the January 2026 edition; tests of July 2026 pass
    // the pv37 fixture.
    explicit Marketing(const char* fixture = "marketing-letters-r-pv36.stats") : Sort(fixture) {
        Sort.Statements->RateFileFolder = StatementFixturePath("forms");
    }
    TVxPresortContext& Ctx() { return Sort.Engine.Context(); }
    TVxSortFlags& Flags() { return *Ctx().OptionsList->CurrentSortFlags(); }
    // The restored options must hold a PS 3602 record and, for Weight, a weight record of list 1,
    // since both results are dereferenced without a check.
    TVxUSPS3602Data& Record() { return *Ctx().OptionsList->CurrentAs<TVxUSPS3602Data>(otUsps3602); }
    TVxWeightRecord& Weight() { return *Ctx().OptionsList->FindWeightRecord(1); }
    std::vector<std::string> Statement() { return Sort.Statement(); }
};

}  // namespace

// p1mlngwghtm4 is the weight above 0.25 lb: 0.3125 gives 0.0625, and exactly 0.25 gives a plain 0
// rather than 0.0000.
TEST(Marketing3602, HeadingFollowsWeightPromotionAndContainers) {
    {
        Marketing m;
        m.Weight().PieceWeight = 0.3125;
        // The promotion discount is read by position, so the padding matters. Both descriptions of
        // this test are 130 characters long: a 5 at offset 107 gives 0.05, and 125 from offset 105
        // gives 0.125.
        m.Weight().Description = std::string(105, ' ') + "  5 " + std::string(21, ' ');
        const auto lines = m.Statement();
        EXPECT_EQ(Datum(lines, "hiwght"), "0.3125");
        EXPECT_EQ(Datum(lines, "p1mlngwghtm4"), "0.0625");
        EXPECT_EQ(Datum(lines, "promodisc"), "0.05");
        // PS 3602-R: the last datum of the heading.
        const auto fsicr = std::find(lines.begin(), lines.end(), "<datum name=\"fsicr\">0</datum>");
        // Has to be an ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(fsicr, lines.end());
        EXPECT_EQ(*(fsicr + 1), "<datum name=\"promodisc\">0.05</datum>");
    }
    {
        Marketing m;
        m.Weight().PieceWeight = 0.25;
        m.Weight().Description = std::string(105, ' ') + "125" + std::string(22, ' ');
        const auto lines = m.Statement();
        EXPECT_EQ(Datum(lines, "p1mlngwghtm4"), "0");
        EXPECT_EQ(Datum(lines, "promodisc"), "0.125");
    }
}

// With TubsOption set, containers of type 0 are reported as flat trays. Three of type 0 and two of
// type 4 give the same datum twice, 3 and then 2, and no sack count.
TEST(Marketing3602, SacksAsFlatTraysGiveTwoFlatTrayCounts) {
    Marketing m;
    m.Flags().TubsOption = true;
    auto& table = m.Ctx().SortTable->Records;
    // The table ends with a closing record that has to stay last, so it is taken out here and put
    // back after the new records. The model is copied before clear(), which destroys the record it
    // comes from.
    auto end = std::move(table.back());
    const TVxPostalSortTableRec model = *table[0];
    table.clear();
    const std::pair<std::int32_t, std::uint8_t> containers[] = {{1, 0}, {2, 0}, {3, 0}, {4, 4}, {5, 4}};
    // Each record gets its own container number, because records that share a number count as one
    // container.
    for (auto [number, kind] : containers) {
        auto r = std::make_unique<TVxPostalSortTableRec>(model);
        r->ContainerNumber = number;
        r->ContainerType = kind;
        r->Pieces = 100;
        table.push_back(std::move(r));
    }
    table.push_back(std::move(end));
    const auto lines = m.Statement();
    EXPECT_EQ(Datums(lines, "ntcft"), (std::vector<std::string>{"3", "2"}));
    EXPECT_FALSE(Datum(lines, "ntcsacks"));
}

TEST(Marketing3602, OwnerBlockUpToTheMaximumWeightAndRecordValuesEscaped) {
    // The maximum is inclusive: 1.0 lb still prints the owner, 1.0001 lb prints the message in its
    // place. Comparing with == is exact here, since weight is the very literal of the loop.
    for (double weight : {1.0, 1.0001}) {
        Marketing m;
        m.Weight().PieceWeight = weight;
        m.Record().MailOwnerLines[0] = "Owner & Co";
        m.Record().PermitHolderCaps = "CAPS&1";
        m.Record().PermitHolderLines[0] = "Ames <Sons>";
        m.Record().PermitHolderLines[2] = "Dover";
        m.Record().PermitHolderPhone = "302 & 555";
        const auto lines = m.Statement();
        EXPECT_EQ(Datum(lines, "p1mlrothr"), weight == 1.0 ? "\"Owner &amp; Co\""
                                                           : "\"This list is too heavy to~~~~mail via Marketing Mail.~~~~Max weight is 1 lb.\"");
        EXPECT_EQ(Datum(lines, "p1mlrprmtcps"), "\"CAPS&amp;1\"");
        // The holder's lines are joined by ~~~~ with the phone last, and the unset line between
        // the two names leaves no gap. & and < are escaped while > stays as it is.
        EXPECT_EQ(Datum(lines, "p1mlrprmt"), "\"Ames &lt;Sons>~~~~Dover~~~~302 &amp; 555\"");
    }
}

TEST(Marketing3602, MailingsAfterTheWeightChangeTakeTheSecondMaximum) {
    // Both weights are over the 1 lb maximum of the earlier test, but here only 1.4 lb is refused,
    // so the July maximum lies between the two.
    for (double weight : {1.2, 1.4}) {
        Marketing m("marketing-letters-r-pv37.stats");  // mailed 07/15/2026
        m.Weight().PieceWeight = weight;
        m.Record().MailOwnerLines[0] = "Owner Co";
        const auto lines = m.Statement();
        // value_or covers a missing datum, so that case fails as a comparison instead of throwing.
        EXPECT_EQ(Datum(lines, "p1mlrothr").value_or("").find("too heavy") != std::string::npos, weight == 1.4) << weight;
        // Barcoded carrier-route letters up to the maximum are priced by piece and pound.
        EXPECT_EQ(Datum(lines, "cntc22"), weight == 1.2 ? std::optional<std::string>("500") : std::nullopt) << weight;
    }
}

TEST(Marketing3602, EditionTagsAndFootersByPriceVersion) {
    // One price version and form with the edition tag and footer they must give. A version without
    // a tag of its own has the opening data tag in its place.
    struct Case {
        std::uint8_t version;
        char kind;
        const char* tag;
        const char* footer;  // "" for none
    };
    const Case cases[] = {
        {34, 'R', "3602R - 202501", "Jan 2025"}, {35, 'R', "3602R - 202507", "Jul 2025"},
        {30, 'R', "<data>", ""},                 {22, 'N', "3602N - 201701", ""},
        {23, 'N', "<data>", ""},                 {36, 'N', "3602N - 202601", "Jan 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Marketing m;
        // The record's character picks the form, R or N, and PriceVersion the edition. Both are
        // changed after the restore, so one fixture serves all six cases.
        m.Record().UnnamedChar1 = std::string(1, c.kind);
        m.Ctx().SortRules->PriceVersion = c.version;
        const auto lines = m.Statement();
        ASSERT_GT(lines.size(), 2u);
        // Statement() has one line ahead of the tag. A writer called directly, as in the sub-list
        // test, starts with the tag itself.
        EXPECT_EQ(lines[1], c.tag);
        const auto footer = Datum(lines, "p1VextoriaInfo");
        // The footer has to be present exactly when the case names one; its text is looked at only
        // then.
        EXPECT_EQ(footer.has_value(), *c.footer != '\0');
        if (footer) {
            EXPECT_NE(footer->find(std::string("3602") + c.kind + " " + c.footer), std::string::npos);
        }
        // The built-in prices do not change with the edition.
        EXPECT_EQ(Datum(lines, "pa1"), c.kind == 'R' ? "0.3720" : "0.1780");
        EXPECT_EQ(Datum(lines, "ppc25"), c.kind == 'R' ? "0.3980" : "0.3690");
    }
}

// Calls the totals and the writer directly to pass false as the third argument, which puts the
// forget-totals mark between the tag and the data.
TEST(Marketing3602, ASubListStatementForgetsItsTotals) {
    Marketing m;
    std::vector<std::string> text;
    TVxPostageStatements& s = *m.Sort.Statements;
    s.Begin(m.Sort.Engine, text);
    // Passed by reference: the totals start at this table record and move it past those of the
    // list.
    std::int32_t position = 0;
    s.SumMarketingTotals(1, position, false);
    s.Write3602NStatement(1, 1, false, 0);
    ASSERT_GT(text.size(), 3u);
    EXPECT_EQ(text[0], "3602N - 202601");
    EXPECT_EQ(text[1], "<!-- Forget Totals -->");
    EXPECT_EQ(text[2], "<data>");
    EXPECT_EQ(Datum(text, "cntc3"), "500");
}

TEST(Marketing3602, July2026PricesComeFromTheRateFile) {
    Marketing m("marketing-letters-r-pv37.stats");
    std::vector<std::string> text;
    TVxPostageStatements& s = *m.Sort.Statements;
    s.Begin(m.Sort.Engine, text);
    std::int32_t position = 0;
    s.SumMarketingTotalsJul2026(1, position, false);
    // Set after the totals, so the count is known whatever the list holds. Seven digits show that
    // counts are printed without separators.
    s.StatementLines.At('B', 15).Values[2] = Currency::FromInt(1234567);
    s.Write3602NStatementJul2026(1, 1, true, 0);
    EXPECT_EQ(text[0], "3602N - 202607");
    // The fixture's rates spell section and line: B is the second section, so B15 is 0.0215, the
    // pound price of B13 is 1.0213 and C61 is 0.0361.
    EXPECT_EQ(Datum(text, "pb15"), "0.0215");
    EXPECT_EQ(Datum(text, "ppb13"), "1.0213");
    EXPECT_EQ(Datum(text, "cntb15"), "1234567");
    EXPECT_EQ(Datum(text, "pc61"), "0.0361");
    EXPECT_FALSE(Datum(text, "pb14"));
    EXPECT_FALSE(Datum(text, "ppb14"));

    // Without its rate file the writer stops before it writes anything.
    VxTempFolder empty;
    s.RateFileFolder = empty.Path();
    // The text still holds the 3602-N written above, so the check compares sizes instead of
    // expecting an empty text.
    const std::size_t before = text.size();
    EXPECT_THROW(s.Write3602RStatementJul2026(1, 1, true, 0), EVxException);
    EXPECT_EQ(text.size(), before);
}

// The sample setting replaces the holder's texts and the counts alike. A count follows its table
// slot: B4 is slot 53 and shows 54, while A1 is slot 0 and shows 101.
TEST(Marketing3602, SampleStatementShowsTheSampleTexts) {
    Marketing m;
    m.Flags().UnnamedChar433 = "S";
    const auto lines = m.Statement();
    EXPECT_EQ(Datum(lines, "p1mlrprmt"), "\"Ph line 1~~~~Ph line 2~~~~Ph line 3~~~~Ph line 4~~~~937 456 1234\"");
    EXPECT_EQ(Datum(lines, "p1mlngprmtno"), "\"1254\"");
    EXPECT_EQ(Datum(lines, "cnta1"), "101");
    EXPECT_EQ(Datum(lines, "cntb4"), "54");
    EXPECT_EQ(Datum(lines, "p1mlngpmy"), "X");
    EXPECT_EQ(Datum(lines, "p1mlngdvddisc"), "X");
}

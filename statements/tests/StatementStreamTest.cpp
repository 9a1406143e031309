// The statement stream of restored sorts: the documents of the Periodicals
// and First-Class fixtures, sample mode, and the stream's own lines.
#include <algorithm>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/tests/StatementFixture.h"

// Restores sorts from statistics fixtures, reads the statement from the engine line by line until
// "[Done]", and compares chosen datums with exact text. RestoredSort holds the engine and the
// statement writer, Statement takes one pass of the stream, and Datum or Datums pick values out of
// it with any quotes kept. Several tests change the engine's records, flags or price version after
// the restore and before the first line is read. Where the statistics lines matter they are read
// after the statement, because the statement pass leaves line codes in the records.
TEST(PeriodicalsStatement, ListSevenOfTheJanuary2026Mailing) {
    RestoredSort sort("periodicals-pv36.stats");
    const std::vector<std::string> lines = sort.Statement();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[Postage Statement]");
    EXPECT_EQ(lines[1], "3541 - 202601");
    EXPECT_EQ(lines[2], "<data>");
    EXPECT_EQ(lines.back(), "</data>");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<data>"), 1);
    EXPECT_EQ(Datum(lines, "P1listnum"), "\"L 7\"");
    // This name occurs twice in the document, so it needs Datums; Datum expects at most one value
    // and would report a failure.
    EXPECT_EQ(Datums(lines, "p1capsid"), (std::vector<std::string>{"\"\"", "\"CAPS-123\""}));
    EXPECT_EQ(Datum(lines, "p1pubtitlownrl1"), "\"Hart &amp; Home Quarterly~~~~Hart Media &lt;North>\"");
    EXPECT_EQ(Datum(lines, "p1poecsz"), "\"Dover, DE~~~~10001 - 0000\"");
    // Three sacks and two pallets; the container count is the pallets', unpadded to five.
    EXPECT_EQ(Datum(lines, "p1cntnrysks"), "\"3\"");
    // A kind of container that was not met has no datum at all, so the check is for absence and
    // not for "0".
    EXPECT_EQ(Datum(lines, "p1cntnrytys"), std::nullopt);
    EXPECT_EQ(Datum(lines, "p1cntnrypts"), "\"2\"");
    EXPECT_EQ(Datum(lines, "p1cntnrcnt"), "\"    2\"");
    EXPECT_EQ(Datum(lines, "p1fsinfo"), "\"Facsimile-a PS form 3541 Jan 2026 as per DMM 203.1.3\"");
    EXPECT_EQ(Datum(lines, "p1fsinfo_l2"),
              "\"" + std::string(44, ' ') + "Run on Vextorial's  VXE 1.4.B.S.2026.07.12 " + sort.Engine.TablesStamp + "\"");
    EXPECT_EQ(Datum(lines, "haprcnt"), "12.50");
    EXPECT_EQ(Datum(lines, "hrawwght"), "0.0150");
    EXPECT_EQ(Datum(lines, "hocwght"), "0.2500");
    EXPECT_EQ(Datum(lines, "p1ratcatr"), "\"X\"");
    EXPECT_EQ(Datum(lines, "p1ratcatn"), "\"\"");
    // The containers on their E lines, each once, though pallet 7 is met again after pallet 8.
    EXPECT_EQ(Datum(lines, "p6cnte19"), "1");  // sack, 3-digit, DSCF
    EXPECT_EQ(Datum(lines, "p6cnte21"), "1");  // sack, carrier route, DDU
    EXPECT_EQ(Datum(lines, "p7cnte23"), "1");  // sack on the tray line, mixed ADC, origin
    EXPECT_EQ(Datum(lines, "p8cnte44"), "1");  // pallet 7
    EXPECT_EQ(Datum(lines, "p8cnte45"), "1");  // pallet 8
    // An E line without containers is left out when containers are counted; the two-document test
    // below, counted in pounds, finds this same datum.
    EXPECT_EQ(Datum(lines, "p6cnte22"), std::nullopt);
    EXPECT_EQ(Datum(lines, "pg9p3f1"), "0");
    EXPECT_EQ(Datum(lines, "pc34"), ".00112");
}

TEST(PeriodicalsStatement, StampsReachTheStatisticsLinesWrittenAfterIt) {
    RestoredSort sort("periodicals-pv36.stats");
    // The lines themselves are not needed, but the full pass is: it stamps the container line
    // codes that the statistics lines then carry.
    sort.Statement();
    const std::string stats = sort.StatsLines();
    std::size_t pallets = 0;
    // Finds the records, which are the lines that start with '?'. StatsLines ends each line with a
    // newline, so the search for the line's end always succeeds.
    for (std::size_t at = stats.find("\n?"); at != std::string::npos; at = stats.find("\n?", at + 1)) {
        const std::string line = stats.substr(at + 1, stats.find('\n', at + 1) - at - 1);
        // The end record is skipped before its columns are read, since substr throws when its
        // start lies past the end of the line.
        if (line.find("LASTZ") != std::string::npos) continue;
        // Column 660: the container line code.
        if (line.substr(659, 5) == "E44  " || line.substr(659, 5) == "E45  ") ++pallets;
    }
    // This counts records and not pallets: the two pallets, on lines E44 and E45, have twelve
    // records between them.
    EXPECT_EQ(pallets, 12u);
}

TEST(PeriodicalsStatement, SampleModeLargeFillsTheDocumentButNotTheStoredLines) {
    RestoredSort sort("periodicals-sample-l.stats");
    const std::vector<std::string> lines = sort.Statement();
    EXPECT_EQ(Datum(lines, "p2srcpsa1"), "20101");
    EXPECT_EQ(Datum(lines, "p2copiesa4"), "20004");
    EXPECT_EQ(Datum(lines, "p1pubno"), "\"T451258\"");
    EXPECT_EQ(Datum(lines, "p1poecsz"), "\"Dorvale Springs,  MI~~~~10001 - 0000\"");
    EXPECT_EQ(Datum(lines, "p1pubtitlownrl1"), "\"Test Publication~~~~OA Name\"");
    // Real container counts, sample weights on the E lines when counted in pounds.
    EXPECT_EQ(Datum(lines, "p1cntnrcnt"), "\"    2\"");
    const std::string stats = sort.StatsLines();
    // The sample publication number must appear in the document only, and the stored one must
    // still be in the statistics lines after the sample statement was made.
    EXPECT_EQ(stats.find("T451258"), std::string::npos);
    EXPECT_NE(stats.find("PUB-0042"), std::string::npos);
}

TEST(FirstClassStatement, ListThreeOfTheJanuary2025Mailing) {
    RestoredSort sort("first-class-pv34.stats");
    const std::vector<std::string> lines = sort.Statement();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "3600 - 202501");
    EXPECT_EQ(Datum(lines, "p1lstno"), "\"L 3\"");
    EXPECT_EQ(Datum(lines, "mailerphna"), "\"Ames &amp; Sons~~~~12 Elm St~~~~Dover DE 19901~~~~302 555 0111\"");
    EXPECT_EQ(Datum(lines, "mailermana"), "\"Agent &lt;One>\"");
    EXPECT_EQ(Datum(lines, "mailerphcaps"), "\"CAPS&amp;77\"");
    EXPECT_EQ(Datum(lines, "mailingpermitnum"), "\"PRM-812\"");
    EXPECT_EQ(Datum(lines, "mailingmmd"), "\"02/10/2025\"");
    EXPECT_EQ(Datum(lines, "mailingpcl"), "\"X\"");
    // The processing category is marked by an "X" in one datum; the other category's datum is
    // absent, not empty.
    EXPECT_EQ(Datum(lines, "mailingpcf"), std::nullopt);
    EXPECT_EQ(Datum(lines, "page1bl"),
              "\"Facsimile PS form 3600 FCM-1 Jan 2025 as per DMM 203.1.3 Run on Vextorial's  VXE 1.4.B.S.2026.07.12\"");
    // Trays counted once each, though the statement order meets them again.
    EXPECT_EQ(Datum(lines, "tray1cnt"), "2");
    EXPECT_EQ(Datum(lines, "tray2cnt"), "2");
    // Letters of an automation list: 5-digit, AADC and 3-digit, mixed AADC; the rest nonautomation.
    EXPECT_EQ(Datum(lines, "a4cnt"), "300");
    EXPECT_EQ(Datum(lines, "a6cnt"), "40");
    EXPECT_EQ(Datum(lines, "b3cnt"), "20");
    EXPECT_EQ(Datum(lines, "a1cnt"), std::nullopt);
    EXPECT_EQ(Datum(lines, "fsi"), "0");
}

TEST(StatementStream, StatisticsOfAnotherVersionGiveTheNotice) {
    // The caller's price version is set before the statistics are loaded. It disagrees with the
    // version 36 fixture, which makes the stream give the notice in place of a document.
    RestoredSort sort("periodicals-pv36.stats", 35);
    const std::vector<std::string> lines = sort.Statement();
    ASSERT_EQ(lines.size(), 89u);
    EXPECT_EQ(lines[0], "[Postage Statement]");
    EXPECT_EQ(lines[2], "The Statistics report file available");
    EXPECT_EQ(lines[7], "Thank you.");
    // Eight lines of heading and text, 0 to 7, are followed by 81 lines of a single space, which
    // makes the 89.
    EXPECT_TRUE(std::all_of(lines.begin() + 8, lines.end(), [](const std::string& l) { return l == " "; }));
}

TEST(StatementStream, EmptyTableGivesTheShortDocumentAndEachPassStartsAgain) {
    struct Case {
        const char* fixture;
        int priceVersion;
        std::vector<std::string> head;
    };
    const std::string data = "<datum name=\"p1lstno\">\"L xxxxx\"</datum>";
    const std::string notice = "<datum name=\"p1mlrprmt\">\"List: 999999~~~~does not have enough addresses~~~~"
                               "to meet Marketing Mail requirements.\"</datum>";
    for (const char* fixture : {"periodicals-pv36.stats", "first-class-pv34.stats"}) {
        SCOPED_TRACE(fixture);
        RestoredSort sort(fixture);
        auto& records = sort.Engine.Context().SortTable->Records;
        // Only the last record stays, and a table of that one record counts as empty for the
        // statement. The table must hold at least one record for end() - 1 to be valid.
        records.erase(records.begin(), records.end() - 1);
        const std::vector<std::string> first = sort.Statement();
        ASSERT_EQ(first.size(), 6u);
        // The short document has the 3602R tag for both fixtures, whatever class the mailing was.
        // Only the form is compared, as the fixtures are of different price versions and so of
        // different editions.
        EXPECT_EQ(first[1].substr(0, 8), "3602R - ");
        EXPECT_EQ(first[2], "<data>");
        EXPECT_EQ(first[3], data);
        EXPECT_EQ(first[4], notice);
        EXPECT_EQ(first[5], "</data>");
        // The first pass ended at "[Done]", and the next call starts again from the heading, so a
        // second pass must repeat the same six lines.
        EXPECT_EQ(sort.Statement(), first);
    }
    // At July 2026 prices: seven lines, the tag "3602R - 202607".
    RestoredSort sort("periodicals-pv36.stats");
    // The version is changed in the rules once the sort is restored. Given to the constructor, a
    // version that differs from the fixture's can bring the notice instead, as 35 does above.
    sort.Engine.Context().SortRules->PriceVersion = 37;
    auto& records = sort.Engine.Context().SortTable->Records;
    records.erase(records.begin(), records.end() - 1);
    EXPECT_EQ(sort.Statement(), (std::vector<std::string>{"[Postage Statement]", "3602R - 202607", "<data>", data,
                                                          notice, "</data>"}));
}

TEST(StatementStream, PresortedListsHaveNoStatement) {
    RestoredSort sort("periodicals-pv36.stats");
    sort.Engine.Context().OptionsList->CurrentSortFlags()->PresortedInput = true;
    EXPECT_STREQ(sort.Engine.GetPostageStatementLine(), "[Done]");
    // Asked a second time because a call after "[Done]" normally begins a new pass; here there is
    // still nothing to give, not even the heading.
    EXPECT_STREQ(sort.Engine.GetPostageStatementLine(), "[Done]");
}

TEST(StatementStream, ListsTheTotalsDoNotConsumeAreStillPassed) {
    // First-Class records with a combined list number: the totals take the
    // list number, the list key is the combined one, so the totals consume nothing.
    RestoredSort sort("first-class-pv34.stats");
    // The LASTZ record marks the end of the table and is no mail piece, so it keeps its list
    // number.
    for (auto& r : sort.Engine.Context().SortTable->Records)
        if (r->Zip != "LASTZ") r->AepnopsListNumber = 9;
    const std::vector<std::string> lines = sort.Statement();
    // One document still comes out, and Statement returns only because the stream reached
    // "[Done]". The list number is filled in, but the a4cnt of 300 that the unchanged fixture
    // gives is gone.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<data>"), 1);
    EXPECT_EQ(Datum(lines, "p1lstno"), "\"L 3\"");
    EXPECT_EQ(Datum(lines, "a4cnt"), std::nullopt);
}

TEST(StatementStream, BothCombiningFlagsGiveTwoDocuments) {
    RestoredSort sort("periodicals-pv36.stats");
    TVxSortFlags& flags = *sort.Engine.Context().OptionsList->CurrentSortFlags();
    // Each flag asks for a document of its own, so the one mailing is written twice, and every
    // datum below is expected once for each document.
    flags.AepnopsSections = flags.CombineLists = true;
    for (auto& r : sort.Engine.Context().SortTable->Records)
        if (r->Zip != "LASTZ") r->AepnopsListNumber = 7;
    const std::vector<std::string> lines = sort.Statement();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3541 - 202601"), 2);
    // Counted in pounds: the pallet weights on their E lines.
    EXPECT_EQ(Datums(lines, "p8cnte44"), (std::vector<std::string>{" 250.5000", " 250.5000"}));
    // Counted in pounds, a line without weight is written as a plain "0", whereas a real weight is
    // padded to nine characters with four decimals.
    EXPECT_EQ(Datums(lines, "p8cnte42"), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(Datums(lines, "p6cnte22").size(), 2u);
}

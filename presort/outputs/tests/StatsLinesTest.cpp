// Statistics lines of real sorts: the order of the line types, the version
// line, the sorting-flags line's columns, the copy-count test, the columns
// the readers of other programs take, and the writer's states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxSortingFlagsLine.h"
#include "presort/outputs/VxStatsLineWriter.h"
#include "presort/outputs/VxStatsOptionLines.h"
#include "presort/outputs/tests/FixtureSort.h"

namespace {

// Columns are counted from 1 with both ends included, while the plain indexes in these tests count
// from 0: Column(line, 3, 8) is substr(2, 6). A line that ends inside the range gives a shorter
// text, and one that ends before column first - 1 makes substr throw.
std::string Column(const std::string& line, int first, int last) { return line.substr(first - 1, last - first + 1); }

// The index i walks the whole pass, so each section has to end exactly where the next begins. One
// line too many or of the wrong type shows up in a later section or in the final record count.
TEST(StatsLines, PeriodicalsSortWritesEveryLineTypeInOrder) {
    FixtureSort sort("periodicals-flats");
    ASSERT_EQ(sort.Result, 1) << sort.Engine.ResultText();
    const std::vector<std::string> lines = sort.StatsLines();
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "@ Version: VXE 1.4.B.S.2026.07.12  Display Version: VXE 1.4.B.S.2026.07.12");
    EXPECT_EQ(lines[1][0], '0');
    EXPECT_EQ(lines[1].size(), 567u);
    EXPECT_EQ(lines[2][0], '8');
    EXPECT_EQ(lines[2].size(), 676u);
    // The three single lines take indexes 0 to 2. The loop has no end check, as it relies on a
    // line of another type following the '>' lines.
    std::size_t i = 3;
    while (lines[i][0] == '>') EXPECT_EQ(lines[i++].size(), 229u);
    EXPECT_GT(i, 3u);
    // Entry offices, additional post offices, SCF zips, insert names, B001
    // exceptions: each its run of lines or "Nothing".
    for (const char type : {'E', '1', '<', ';', 'F'}) {
        // An empty section takes exactly one line, so the index moves by one. "Nothing" starts
        // with 'N', which is none of the five types and so can't be taken for a filled section.
        if (lines[i] == "Nothing") {
            ++i;
            continue;
        }
        EXPECT_EQ(lines[i][0], type);
        while (lines[i][0] == type) ++i;
    }
    // What is left after the sections must be one '?' line for each record of the sort table.
    const std::size_t records = sort.Engine.Context().SortTable->Records.size();
    ASSERT_EQ(lines.size() - i, records);
    for (; i < lines.size(); ++i) EXPECT_EQ(lines[i][0], '?');
    EXPECT_EQ(Column(lines.back(), 3, 8), "999999");
    // The pass is over: the next call starts again with the version line.
    EXPECT_EQ(std::string(sort.Engine.GetStatsFileLine()), lines[0]);
}

TEST(StatsLines, EmptySectionsAreNothingLines) {
    // The 11 lines are the version, sorting-flags and statement lines at 0 to 2, one '>' line at
    // 3, the five empty sections at 4 to 8, and two lines at 9 and 10.
    BundleTestTable t;
    t.Add(SharedTables::Zip(1), "C001", 1);
    t.End();
    TVxPostalSortOptionsList& options = *t.Ctx.OptionsList;
    options.AddLine("[3541 Postage Statement Information]");
    options.AddLine("R");
    // The pass needs a weight record: without one it throws after the statement line, as the last
    // test shows.
    auto weight = std::make_unique<TVxWeightRecord>();
    weight->RecordType = otWeightRecord;
    options.FillRecord(otWeightRecord, std::move(weight));
    const std::vector<std::string> lines = FixtureSort::Pass([&] { return t.Engine.GetStatsFileLine(); });
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[3][0], '>');
    for (int i = 4; i < 9; ++i) EXPECT_EQ(lines[i], "Nothing");
    EXPECT_EQ(lines[9][0], '?');
}

TEST(StatsLines, StatementLineFollowsTheMailClass) {
    // Letter and length go together for each mail class, so a reader can tell the layout of the
    // third line from its first character.
    const struct { const char* fixture; char type; std::size_t length; } cases[] = {
        {"marketing-letters", '9', 804}, {"firstclass-flats", 'G', 802}, {"periodicals-letters", '8', 676}};
    for (const auto& c : cases) {
        FixtureSort sort(c.fixture);
        ASSERT_EQ(sort.Result, 1) << c.fixture << sort.Engine.ResultText();
        const std::vector<std::string> lines = sort.StatsLines();
        EXPECT_EQ(lines[2][0], c.type) << c.fixture;
        EXPECT_EQ(lines[2].size(), c.length) << c.fixture;
    }
}

TEST(StatsLines, VersionLineOfEveryCheckedPriceVersion) {
    BundleTestTable t;
    // Price version 37 gives the same text in both halves. For 30 and 22 only the first half
    // changes, and 16 gives the bare prefix with no display version.
    EXPECT_EQ(StatsVersionLine(t.Engine, 37), "@ Version: VXE 1.4.B.S.2026.07.12  Display Version: VXE 1.4.B.S.2026.07.12");
    EXPECT_EQ(StatsVersionLine(t.Engine, 30), "@ Version: VXE 1.4.B.S.2023.01.22  Display Version: VXE 1.4.B.S.2026.07.12");
    EXPECT_EQ(StatsVersionLine(t.Engine, 22), "@ Version: VXE 1.4.A.R.2017.01.22  Display Version: VXE 1.4.B.S.2026.07.12");
    EXPECT_EQ(StatsVersionLine(t.Engine, 16), "@ Version: ");
}

TEST(StatsLines, SortingFlagsLineColumnsHoldWhateverTheOptionFields) {
    FixtureSort sort("periodicals-flats");
    ASSERT_EQ(sort.Result, 1) << sort.Engine.ResultText();
    // The flags are changed after the sort and before the pass, so the line must show these values
    // and not those the sort ran with.
    TVxSortFlags& f = *sort.Engine.Context().OptionsList->CurrentSortFlags();
    f.CombineLists = f.AepnopsSections = true;
    f.UnnamedSwitch468 = true;  // the electronic documentation option
    f.PalletSerial = 42;
    f.UnnamedChar433 = "";      // a blank one-character option
    f.DeliveryStatsDate = "6/1/26";  // a date shorter than its columns
    const std::string flags = sort.StatsLines()[1];
    // Index 323 is column 324, 512 is 513 and 535 is 536. A blank or short value written without
    // padding would shorten the line and move the columns after it.
    EXPECT_EQ(flags.size(), 567u);
    EXPECT_EQ(flags[323], 'Y');
    EXPECT_EQ(flags[512], 'Y');
    EXPECT_EQ(flags[535], 'Y');
    // The serial 42 is filled with zeros to 12 digits.
    EXPECT_EQ(Column(flags, 400, 411), "000000000042");
    EXPECT_EQ(Column(flags, 338, 347), "0000000001");
    EXPECT_EQ(Column(flags, 35, 40), "0.2500");
}

// Every field of the sorting flags at the widest value its option columns
// can give: the line keeps its 567 columns, and reading it back gives the
// same line (the firm-bundle minimum 12 once came back as 1 and moved every
// later field, among them the columns 489 and 536 the close of issue reads).
TEST(StatsLines, SortingFlagsLineAtItsWidestComesBackWhole) {
    TVxSortFlags f;
    f.EntryZip = "99999";
    f.IsPeriodicals = true;
    f.ShapeCode = 'F';
    f.FirmPackagingOrder = "W";
    f.MaxPiecesPerPackage = 99999;
    f.PieceWeight = 9.9999;
    f.MaxPiecesPerShortTray = f.MaxPiecesPerTray = f.MinPiecesPerSack = 99999;
    f.EntryLevel = f.UnnamedChar53 = f.UnnamedChar206 = "X";
    f.RideAlongWeight = 9.9999;
    f.AdcEntry = "99999";
    f.HomeScf = f.MaxPiecesPerSack = f.SackPieceFloor = 999999;
    f.ListName = std::string(30, 'N');
    f.MaxPiecesPerSackOverride = f.MaxPiecesPerTub = 9999;
    f.MinPackagePieces = 99;
    f.CassDate = f.DsfDate = f.DeliveryStatsDate = "12/31/2099";
    f.ZoneTableDate = "12/31/2099";
    f.EntryPlus4 = "9999";
    f.CallingProgramInfo = std::string(20, 'C');
    f.MaxPiecesPerPallet = f.MinPiecesPerPallet = 999999;
    f.DduBundleSizeOverride = f.MaxPalletWeightOverride = f.MinPalletWeightOverride = 9999999;
    f.UnnamedNumber252 = f.MarketingMaxPalletWeight = f.MarketingMinPalletWeight = 9999999;
    // The largest signed 32-bit value, which needs ten digits.
    f.ListNumber = 2147483647;
    f.MaxSackWeight = 999;
    f.InCountyPostOffice = "99999";
    f.MailerId = "999999999";
    // Twelve nines fill columns 400 to 411 and don't fit in 32 bits.
    f.PalletSerial = 999999999999;
    f.TraySerial = 99999999;
    f.PieceSerial = 999999999;
    f.UseSerialRank = true;
    f.SerialRank = 9;
    f.SmallPackageSize = 9;
    f.UnnamedChar433 = "S";
    f.UnnamedNumber439 = f.UnnamedNumber493 = f.PalletTare = 999;
    f.SpecialPalletMinWeight = 9999999;
    f.MinLastSackCopies = 99;
    f.MinLastTubCopies = 9;
    f.ContainerIdNumber = 2147483647;
    f.UnnamedSwitch427 = f.UnnamedSwitch468 = f.AllowHomeScf = f.UnnamedSwitch499 = true;
    for (const int firmBundleMinimum : {0, 7, 12, 99}) {
        SCOPED_TRACE(firmBundleMinimum);
        f.FirmBundleMinimum = firmBundleMinimum;
        const std::string line = FormatSortingFlagsLine(f, true);
        EXPECT_EQ(line.size(), 567u);
        // Reading starts from fresh flags and a false entryOffices, though the line was written
        // with true, so whatever the second formatting repeats must have come from the line
        // itself.
        TVxSortFlags read;
        bool entryOffices = false;
        ReadStatsSortingFlagsLine(line, read, entryOffices);
        EXPECT_EQ(read.FirmBundleMinimum, firmBundleMinimum);
        // Comparing the two texts covers every column at once, including fields with no check of
        // their own below.
        EXPECT_EQ(FormatSortingFlagsLine(read, entryOffices), line);
        // The columns read by position elsewhere stay where they are.
        EXPECT_EQ(line[484], 'Y');
        EXPECT_EQ(line[488], 'Y');
        EXPECT_EQ(line[535], 'Y');
        EXPECT_EQ(Column(line, 495, 497), "9 S");
        EXPECT_TRUE(read.UnnamedSwitch427 && read.UnnamedSwitch468 && read.UnnamedSwitch499);
        EXPECT_EQ(read.SmallPackageSize, 9);
        EXPECT_EQ(read.ContainerIdNumber, 2147483647);
    }
}

// In-county copies 1 and outside-county copies 4,999 meet the limit; 5,000 do not.
TEST(StatsLines, CopyCountLimitIsWrittenInColumn338) {
    for (const auto& [outside, mark] : {std::pair{4999, 'Y'}, std::pair{5000, 'N'}}) {
        FixtureSort sort("periodicals-flats");
        ASSERT_EQ(sort.Result, 1);
        auto& table = sort.Engine.Context().SortTable->Records;
        // The copies of all records are cleared first, so that the counts set on the first record
        // alone decide the mark.
        for (auto& r : table) r->Pieces = r->FirmCopies = r->OutCountyPieces = r->OutCountyFirmCopies = 0;
        table[0]->Pieces = 1;
        table[0]->OutCountyPieces = outside;
        EXPECT_EQ(sort.StatsLines()[2][337], mark) << outside;
    }
}

// The columns other programs read of the "8" and "?" lines.
TEST(StatsLines, ColumnsOtherReadersTakeArePinned) {
    FixtureSort sort("periodicals-pallets");
    ASSERT_EQ(sort.Result, 1) << sort.Engine.ResultText();
    auto& options = *sort.Engine.Context().OptionsList;
    auto* statement = options.CurrentAs<TVxUSPS3541Data>(otUsps3541);
    statement->IssueDate = "07/14/2026";
    statement->MailingDate = "07/15/2026";
    TVxPostalSortTableRec& r = *sort.Engine.Context().SortTable->Records[0];
    r.PieceWeight = 0.0625;
    // Eight codes of five characters with a blank between them take 8 * 5 + 7 = 47 columns, 624 to
    // 670.
    for (int i = 0; i < 8; ++i) r.SpareCodes[i] = "ABCD" + std::to_string(i);
    r.SackOrderNumber = 12;
    r.PalletNumber = 7;
    std::vector<std::string> lines = sort.StatsLines();
    EXPECT_EQ(Column(lines[2], 25, 34), "07/14/2026");
    EXPECT_EQ(Column(lines[2], 85, 94), "07/15/2026");
    std::string record;
    // The record is found by its first code, not by its position. The test for '?' must come
    // first: on a short line such as "Nothing", Column at 624 would throw.
    for (const std::string& l : lines)
        if (l[0] == '?' && Column(l, 624, 628) == "ABCD0") record = l;
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.size(), 1026u);
    // The weight is zero-filled to three digits before the point. Below, the sack number is padded
    // with blanks and the pallet number with zeros.
    EXPECT_EQ(Column(record, 559, 566), "000.0625");
    EXPECT_EQ(Column(record, 624, 670), "ABCD0 ABCD1 ABCD2 ABCD3 ABCD4 ABCD5 ABCD6 ABCD7");
    EXPECT_EQ(Column(record, 612, 616), "   12");
    EXPECT_EQ(Column(record, 824, 829), "000007");
}

TEST(StatsLines, InsertNamesAreHeldToTheirColumnsAndB001LinesBeginWithF) {
    TVxInsertName n;
    n.ListNumber = 7;
    n.InsertName = "A NAME OF MORE THAN TWENTY-FIVE CHARACTERS";
    n.InsertNumber = 3;
    n.SubListNumber = 12;
    const std::string line = FormatInsertNameLine(n);
    EXPECT_EQ(line.size(), 70u);
    // The name has 42 characters and is cut to the 25 of columns 14 to 38, so the list number
    // still ends the line at column 70.
    EXPECT_EQ(Column(line, 14, 38), "A NAME OF MORE THAN TWENT");
    EXPECT_EQ(Column(line, 61, 70), "0000000007");
    EXPECT_EQ(FormatKeyLine('F', "12345", 7), "F ------ 12345 0000000007");
}

// A pass broken off by an error (no weight record here) starts afresh.
TEST(StatsLines, WriterLeftByAnErrorRestartsWithTheVersionLine) {
    BundleTestTable t;
    t.Add(SharedTables::Zip(1), "C001", 1);
    t.End();
    t.Engine.Context().OptionsList->AddLine("[3541 Postage Statement Information]");
    t.Engine.Context().OptionsList->AddLine("R");
    const std::string version = t.Engine.GetStatsFileLine();
    EXPECT_EQ(t.Engine.GetStatsFileLine()[0], '0');
    EXPECT_EQ(t.Engine.GetStatsFileLine()[0], '8');
    // The fourth call, where the first '>' line would come, throws. The call after it must neither
    // throw again nor go on from there.
    EXPECT_THROW(t.Engine.GetStatsFileLine(), EVxException);
    EXPECT_EQ(std::string(t.Engine.GetStatsFileLine()), version);
}

}  // namespace

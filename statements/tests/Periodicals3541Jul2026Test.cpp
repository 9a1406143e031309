// The Periodicals totals and PS 3541 document of July 2026: which line and
// value each record counts on, copies entered at the delivery unit, the
// sample figures, and the writer's prices, quantities and discounts.
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/VxException.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxStatementRecords.h"
#include "statements/tests/StatementFixture.h"
#include "testsupport/VxTempFolder.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Drives the July 2026 totals and the document written from them. Sum replaces the table, begins
// the statements and walks list 7 into StatementLines; Value reads single amounts from there, and
// Document writes the form from whatever the lines hold at that moment. A test can therefore
// change lines, flags or the rate folder between Sum and Document, and must call Sum first if the
// document is to show its records.
struct Periodicals {
    RestoredSort Sort{"periodicals-pv37.stats"};
    std::vector<std::string> Text;
    // Bound to an object inside Sort, so it has to stay declared after it: members are initialised
    // in the order of declaration.
    TVxPostageStatements& S = *Sort.Statements;

    // Points the writer at the fixture rate files. A test that needs other prices sets the folder
    // again before it calls Document.
    Periodicals() { S.RateFileFolder = StatementFixturePath("forms"); }
    TVxPresortContext& Ctx() { return Sort.Engine.Context(); }
    TVxSortFlags& Flags() { return *Ctx().OptionsList->CurrentSortFlags(); }
    // Sums list 7 made of `records`.
    void Sum(std::vector<Rec> records) {
        auto& table = Ctx().SortTable->Records;
        // Kept aside before clear() and put back last, so the walk meets the same closing record
        // as in the restored table. List numbers are not filled in here; Record sets them to 7.
        auto end = std::move(table.back());
        table.clear();
        for (Rec& r : records) table.push_back(std::make_unique<Rec>(r));
        table.push_back(std::move(end));
        S.Begin(Sort.Engine, Text);
        std::int32_t position = 0;
        S.SumPeriodicalTotalsJul2026(7, position, false);
    }
    // `line` is the number printed on the form, counted from 1. Amounts are stored with four
    // decimals, so a quantity of 7 has the raw value 70000 and dividing by 10000 gives 7; a
    // fraction would be cut off.
    std::int64_t Value(char part, int line, int k) const {
        return S.StatementLines.At(part, line).Values[static_cast<std::size_t>(k)].Raw() / 10000;
    }
    std::vector<std::string> Write() {
        S.Begin(Sort.Engine, Text);
        std::int32_t position = 0;
        S.SumPeriodicalTotalsJul2026(7, position, false);
        return Document();
    }
    // Empties Text first, so the result holds one document only, and neither begins nor sums
    // again, which leaves values set by hand in place. When the writer throws, Text shows whether
    // it had appended anything.
    std::vector<std::string> Document() {
        Text.clear();
        S.Write3541StatementJul2026(7, 7, 0);
        return Text;
    }
};

Rec Record(const std::function<void(Rec&)>& fill) {
    Rec r;
    r.ListNumber = 7;
    r.ContainerLevel = 11;
    r.ContainerNumber = 1;
    r.ContainerLabelNumber = 1;
    r.PackageNumber = 1;
    // Deliberately different from 10001, the ZIP Code of the mailing's entry office, so a record
    // counts as entered there only when a case asks for it.
    r.Zip = "22801";
    fill(r);
    return r;
}

struct Expect {
    char Part;
    // Value is the index within the line. In the rows below 2 holds copies, or subscriber copies
    // where a line splits them, 3 the other copies or those entered at the delivery unit, 7 the
    // Full-Service copies and 9 the addressed pieces.
    int Line, Value;
    std::int64_t Amount;
};

}  // namespace

TEST(PeriodicalTotalsJul2026, EachRecordCountsOnItsLinesAndValues) {
    struct Case {
        const char* what;
        std::function<void(Rec&)> fill;
        std::vector<Expect> expected;
        statement::LineCodeColumn column;
        const char* stamp;  // "" for none
    };
    // Amounts of 0 matter as much as the others: they show that a record did not also reach a
    // neighbouring line. Extra copies join the copies but not the addressed pieces, so 5 pieces
    // with 2 extra copies on A12 give 7 in values 2 and 7 and 5 in value 9.
    const Case cases[] = {
        {"DDU zone: subscriber copies on A1, addressed pieces on A17",
         [](Rec& r) { r.InCountyZoneText = "ICD"; r.SubscriberPieces = 4; r.OtherPieces = 1; r.Pieces = 3; },
         {{'A', 1, 2, 4}, {'A', 1, 3, 1}, {'A', 17, 2, 3}, {'A', 2, 2, 0}}, statement::LineCodeZone, "A1"},
        {"Full-Service In-County copies on the line and A21",
         [](Rec& r) { r.RateCode = "5B"; r.Pieces = 5; r.FirmCopies = 2; r.BarcodedFlag = true; },
         {{'A', 12, 2, 7}, {'A', 12, 9, 5}, {'A', 12, 7, 7}, {'A', 21, 2, 7}}, statement::LineCodeA, "A12"},
        {"DADC entry falls on B3",
         [](Rec& r) { r.ZoneText = "DADC"; r.OutCountySubscriberPieces = 6; r.OutCountyOtherPieces = 2; },
         {{'B', 3, 2, 6}, {'B', 3, 3, 2}, {'B', 2, 2, 0}}, statement::LineCodeB, "B3"},
        {"machinable MD with Full-Service: no Full-Service copies",
         [](Rec& r) { r.OutCountyRateCode = "MD"; r.Machinable = true; r.OutCountyPieces = 9; r.BarcodedFlag = true; },
         {{'C', 2, 2, 9}, {'C', 2, 9, 9}, {'C', 2, 7, 0}, {'C', 40, 2, 0}}, statement::LineCodeC, "C2"},
        {"machinable 5B with Full-Service on C5 and C40",
         [](Rec& r) { r.OutCountyRateCode = "5B"; r.Machinable = true; r.OutCountyPieces = 9; r.BarcodedFlag = true; },
         {{'C', 5, 2, 9}, {'C', 5, 7, 9}, {'C', 40, 2, 9}}, statement::LineCodeC, "C5"},
        {"CR in a counted tray entered at the post office of entry: C19 and C26",
         [](Rec& r) {
             // The ZIP Code equals that of the mailing's entry office, so all 8 + 2 = 10 copies
             // count as entered at the delivery unit, on C19 value 3 and again on C26.
             r.OutCountyRateCode = "CR"; r.OutCountyPieces = 8; r.OutCountyFirmCopies = 2;
             r.ContainerLevel = 3; r.ContainerType = 4; r.EntryCode = 4; r.Zip = "10001";
         },
         {{'C', 19, 2, 10}, {'C', 19, 3, 10}, {'C', 26, 2, 10}}, statement::LineCodeC, "C19"},
        {"the same tray entered elsewhere: no delivery-unit copies",
         [](Rec& r) {
             // Only the ZIP Code matters for the difference in C26: with 22801 the tray is no
             // longer at its entry office, and the 8 copies stay on C19 alone.
             r.OutCountyRateCode = "CR"; r.OutCountyPieces = 8;
             r.ContainerLevel = 3; r.ContainerType = 4; r.EntryCode = 4; r.Zip = "22801";
         },
         {{'C', 19, 2, 8}, {'C', 19, 3, 0}, {'C', 26, 2, 0}}, statement::LineCodeC, "C19"},
        {"CR on a counted 5CR pallet counts on C26 whatever its entry",
         [](Rec& r) { r.OutCountyRateCode = "CR"; r.OutCountyPieces = 8; r.ContainerLevel = 6; r.ContainerType = 5; },
         {{'C', 19, 3, 8}, {'C', 26, 2, 8}}, statement::LineCodeC, "C19"},
        {"the same at 5CR in a sack does not",
         [](Rec& r) { r.OutCountyRateCode = "CR"; r.OutCountyPieces = 8; r.ContainerLevel = 6; r.ContainerType = 0; },
         {{'C', 19, 2, 8}, {'C', 26, 2, 0}}, statement::LineCodeC, "C19"},
        {"an uncounted pallet does not",
         [](Rec& r) {
             r.OutCountyRateCode = "HD"; r.OutCountyPieces = 8; r.ContainerLevel = 6; r.ContainerType = 5;
             // The label number -1 makes the pallet an uncounted one. Its copies still count on
             // C20, but the delivery-unit line C27 gets nothing, although level 6 and type 5 would
             // otherwise qualify.
             r.ContainerLabelNumber = -1;
         },
         {{'C', 20, 2, 8}, {'C', 27, 2, 0}}, statement::LineCodeC, "C20"},
        {"firm bundle on C22 and C29",
         [](Rec& r) { r.OutCountyRateCode = "FB"; r.OutCountyPieces = 1; r.OutCountyFirmCopies = 2; r.ContainerLevel = 4; r.ContainerType = 5; },
         {{'C', 22, 2, 3}, {'C', 22, 9, 1}, {'C', 22, 3, 3}, {'C', 29, 2, 3}}, statement::LineCodeC, "C22"},
        {"ADC levels count on no C line",
         [](Rec& r) { r.OutCountyRateCode = "AB"; r.Machinable = true; r.OutCountyPieces = 9; },
         {{'C', 1, 2, 0}, {'C', 3, 2, 0}}, statement::LineCodeC, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new restored job for each row, so no line carries amounts over from the row before and
        // a zero means that this record added nothing.
        Periodicals p;
        p.Sum({Record(c.fill)});
        for (const Expect& e : c.expected)
            EXPECT_EQ(p.Value(e.Part, e.Line, e.Value), e.Amount) << e.Part << e.Line << " V" << e.Value;
        // Compared even when the expected stamp is empty, which proves that the ADC row leaves its
        // column blank.
        EXPECT_EQ(p.Ctx().SortTable->Records[0]->SpareCodes[c.column].Str(), c.stamp);
    }
}

TEST(PeriodicalTotalsJul2026, SampleFiguresAndPartG) {
    for (const char* mode : {"S", "L"}) {
        SCOPED_TRACE(mode);
        Periodicals p;
        p.Flags().UnnamedChar433 = mode;
        p.Sum({Record([](Rec& r) { r.RateCode = "5B"; r.Pieces = 5; })});
        // The large sample adds 1500 to the quantities of A1 and C61, so A1 shows 16 or 1516
        // copies. F1 is 11 in both modes.
        const std::int64_t base = *mode == 'L' ? 1500 : 0;
        EXPECT_EQ(p.Value('A', 1, 2), base + 16);
        EXPECT_EQ(p.Value('A', 1, 9), base + 11);
        EXPECT_EQ(p.Value('C', 61, 2), base + 76);
        EXPECT_EQ(p.Value('C', 61, 9), base + 71);
        EXPECT_EQ(p.Value('C', 62, 2), 0);
        EXPECT_EQ(p.Value('F', 1, 2), 11);
        EXPECT_EQ(p.Value('D', 1, 2), 0);
        // Holds here without the test having set Part G. Outside the sample modes, the document
        // test below turns it on itself.
        EXPECT_TRUE(statement::StatementPartG(p.Flags()));
        EXPECT_EQ(p.S.Statement3541.PublicationNumber.Str(), "T451258");
    }
}

TEST(Periodicals3541Jul2026, PricesQuantitiesAndDiscounts) {
    // A rate file with A1 at 12.5, A2 at 0 and Part G amounts 40 and 63.
    VxTempFolder forms;
    {
        std::ifstream in(StatementFixturePath("forms/ps-3541-0712026-B.txt"));
        // The inner block closes both streams, so the copy is completely on disk before the writer
        // opens it.
        std::ofstream out(forms.Path() + "/ps-3541-0712026-B.txt", std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("A   1", 0) == 0) line = "A   1    12.5      1.0\r";
            if (line.rfind("A   2", 0) == 0) line = "A   2    0         0\r";
            if (line.rfind("P   1", 0) == 0) line = "P   1    40        63\r";
            out << line << "\n";
        }
    }
    Periodicals p;
    p.S.RateFileFolder = forms.Path();
    p.Sum({Record([](Rec& r) { r.RateCode = "MD"; r.Pieces = 120; r.BarcodedFlag = true; })});
    auto& lines = p.S.StatementLines;
    // Set after the walk, which would not have produced them from this one MD record. Value 7
    // feeds the Full-Service discount and value 3 the delivery-unit discount of the same line.
    lines.At('C', 19).Values[7] = Currency::FromInt(10);
    lines.At('C', 19).Values[3] = Currency::FromInt(5);
    lines.At('B', 1).Values[2] = Currency::FromInt(120);
    p.S.Statement3541.RateCategory = "C";
    // Has to come before Document, since the pg6 data checked below belong to the part it turns
    // on.
    statement::SetStatementPartG(p.Flags());
    const std::vector<std::string> d = p.Document();
    EXPECT_EQ(d.front(), "3541 - 202607");
    EXPECT_EQ(Datum(d, "pa1"), "12.5000");
    // A line given with price 0 is valid and prints as zero. That differs from a line the file
    // lacks, which makes the writer refuse.
    EXPECT_EQ(Datum(d, "pa2"), "0.0000");
    EXPECT_EQ(Datum(d, "p2copiesa4"), "   120");
    EXPECT_EQ(Datum(d, "p3srcpsb1"), "120");
    // 120 Full-Service copies x A21 0.0121.
    EXPECT_EQ(Datum(d, "padt4"), "1.4520");
    // A discount without copies is left out altogether, whereas an empty quantity, such as
    // p4cntc22 below, is still written as a padded zero.
    EXPECT_FALSE(Datum(d, "padt5"));
    EXPECT_EQ(Datum(d, "p2a21rapcnt"), "   120");
    // 10 x C40 0.0340 + 5 x C26 0.0326.
    EXPECT_EQ(Datum(d, "pcdt19"), "0.5030");
    EXPECT_FALSE(Datum(d, "pcdt22"));
    EXPECT_EQ(Datum(d, "pc24"), "0.00112");
    EXPECT_EQ(Datum(d, "p4cntc22"), "     0");
    EXPECT_EQ(Datum(d, "p5c30cnt"), "     0");
    EXPECT_EQ(Datum(d, "pg6mmf"), "\"X\"");
    // The second amount of the replaced P line, which shows that the Part G figure comes from the
    // rate file.
    EXPECT_EQ(Datum(d, "pg6p1f2"), "63");
    EXPECT_FALSE(Datum(d, "pg6p2f3"));
    for (const char* gone : {"p2a19cnt", "pb4a", "pc23", "pd1", "pe1", "pf1", "pg9p1f2"}) EXPECT_FALSE(Datum(d, gone)) << gone;

    // Version 38 and above: the same document without edition line and note.
    p.Ctx().SortRules->PriceVersion = 38;
    // Written from the same totals as before; only the price version has changed, so any
    // difference between the two documents comes from the version.
    const std::vector<std::string> later = p.Document();
    EXPECT_EQ(later.front(), "<data>");
    EXPECT_FALSE(Datum(later, "p1fsinfo"));
    EXPECT_EQ(Datum(later, "pa1"), "12.5000");

    // Without its rate file the writer appends nothing.
    VxTempFolder empty;
    p.S.RateFileFolder = empty.Path();
    // Document has emptied Text before the writer runs, so the check that follows would notice
    // even a single line appended before the failure.
    EXPECT_THROW(p.Document(), EVxException);
    EXPECT_TRUE(p.Text.empty());
}

// A rate file that lost whole lines (cut to its heading, cut after a line,
// one line taken out) prices nothing at zero: the writer refuses, naming
// the first line it prices that the file lacks, and appends nothing. A line
// an earlier file of the same list gave does not count for a later one.
TEST(Periodicals3541Jul2026, ARateFileWithoutALineThePartsPriceIsRefused) {
    std::vector<std::string> whole;
    {
        std::ifstream in(StatementFixturePath("forms/ps-3541-0712026-B.txt"), std::ios::binary);
        for (std::string line; std::getline(in, line);) whole.push_back(line + "\n");
    }
    // The cases below cut by line number, so a fixture of another length would make them remove
    // the wrong lines. The assertion stops the test before that happens.
    ASSERT_EQ(whole.size(), 188u);
    // Joins lines `from` to `to`, both included and counted from 1 as in an editor. No line has
    // number 0, so the default for `without` leaves nothing out.
    auto join = [&](std::size_t from, std::size_t to, std::size_t without = 0) {
        std::string text;
        for (std::size_t n = from; n <= to; ++n)
            if (n != without) text += whole[n - 1];
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        const char* missing;
    } cases[] = {
        {"cut to its heading", join(1, 1), "line A 1,"},
        {"cut after line 100 of 188", join(1, 100), "line F 1,"},
        {"without line A 21", join(1, 188, 22), "line A 21,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VxTempFolder forms;
        const std::string file = forms.Write("ps-3541-0712026-B.txt", join(1, 188));
        Periodicals p;
        p.S.RateFileFolder = forms.Path();
        p.Sum({Record([](Rec& r) { r.RateCode = "MD"; r.Pieces = 120; r.BarcodedFlag = true; })});
        // The whole file is priced first with the same statements object. The damaged file then
        // replaces it under the same name, so prices left over from the first load would show up
        // as a missing refusal.
        ASSERT_FALSE(p.Document().empty());
        forms.Write("ps-3541-0712026-B.txt", c.text);
        p.Text.clear();
        try {
            p.Document();
            // Reached only when the writer accepts the damaged file. Without it the test would
            // pass unnoticed, because the message checks run only in the handler.
            ADD_FAILURE() << "priced";
        } catch (const EVxException& e) {
            const std::string message = e.what();
            // The comma in `missing` closes the line number, so "line A 1," cannot match a message
            // about line A 12.
            EXPECT_NE(message.find(std::string("The rate file gives no ") + c.missing + " which the statement prices"),
                      std::string::npos) << message;
            EXPECT_NE(message.find(file), std::string::npos) << message;
        }
        EXPECT_TRUE(p.Text.empty());
    }
}

TEST(Periodicals3541Jul2026, TheEntryOfficeOfFormTwoRecords) {
    struct Case {
        const char* what;
        int formNumber;
        bool excluded;
        const char* expected;
    };
    const Case cases[] = {
        {"form 2: the first address, even with a four-digit ZIP Code", 2, false, "\"Lewes, DE~~~~1995 - 1234\""},
        {"form 2 excluded: the second address", 2, true, "\"Milford, DE~~~~19963\""},
        {"another form: the mailing's entry office", 1, false, "\"Dover, DE~~~~10001 - 0000\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Periodicals p;
        auto apoe = std::make_unique<TVxEPOSWeights>();
        apoe->RecordType = otApoeRecord;
        // Ties the record to the mail: the sorted record below carries the same number 3 as its
        // EntryRecordNumber.
        apoe->EntryNumber = 3;
        apoe->MailingFormId = c.formNumber;
        // Selects between the two addresses that follow. True prints the second one, whose missing
        // add-on leaves a bare "19963", while the first prints as "1995 - 1234".
        apoe->UseDefaultPoe = c.excluded;
        apoe->PoeCityState = "Lewes, DE";
        apoe->PoeZip = "1995";
        apoe->PoePlus4 = "1234";
        apoe->DropShipmentCityState = "Milford, DE";
        apoe->DropShipmentZip = "19963";
        // Ownership passes to the options list and `apoe` is null afterwards, so every field is
        // filled in before this line, and the list is complete before Sum walks it.
        p.Ctx().OptionsList->Append(std::move(apoe));
        p.Sum({Record([](Rec& r) { r.EntryRecordNumber = 3; r.RateCode = "5B"; r.Pieces = 1; })});
        EXPECT_EQ(Datum(p.Document(), "p1poecsz"), c.expected);
    }
}

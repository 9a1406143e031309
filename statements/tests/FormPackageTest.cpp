// The facsimile form packages: every datum a writer emits is a field of its
// form, and a statement stamped with print-job --stamp shows each value on
// its line, with the return values the report runner stores.
#include <cmath>
#include <regex>
#include <sstream>
#include <set>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/tests/StatementFixture.h"
#include "testsupport/VxTempFolder.h"

namespace {

// Checks the statement documents against the facsimile forms in two ways. One group of tests
// gathers the datum names emitted over several variants and looks each up among the fields of the
// form's layout.xml. The other writes a document's data lines to a file, has print-job stamp them
// into a PDF, and finds the printed words by position with pdftotext. The temporary folder has to
// outlive the checks because pages are read from the PDF on demand. Command runs the external
// programs and returns their standard output, or an empty text if the pipe cannot be opened.
std::string Command(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at the end of the output or on an error, which ends the loop. Appending
        // by count needs no terminator in the buffer.
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Collects the field names from the form's layout in the source tree. A file that cannot be opened
// yields an empty set, which is why tests assert that the set is not empty before they rely on it.
std::set<std::string> LayoutFields(const std::string& family) {
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/statements/forms/" + family + "/layout.xml");
    std::set<std::string> names;
    // The layout is matched line by line, so a field counts only when its name attribute follows
    // the tag name on the same line. One line may hold several fields.
    const std::regex field("<field name=\"([^\"]+)\"");
    for (std::string line; std::getline(in, line);)
        for (std::sregex_iterator it(line.begin(), line.end(), field), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

// The names of the datum lines, each once however many pages repeat them. The pattern is anchored
// at the start of the line, so other lines of the document are passed over.
std::set<std::string> DatumNames(const std::vector<std::string>& lines) {
    std::set<std::string> names;
    const std::regex datum("^<datum name=\"([^\"]+)\">");
    for (const std::string& line : lines)
        if (std::smatch m; std::regex_search(line, m, datum)) names.insert(m[1]);
    return names;
}

// The document's data lines as the form print job hands them over: from
// "<data>" on, each "~~~~" of a value a line break.
std::string DataFile(const std::vector<std::string>& lines, VxTempFolder& folder) {
    std::string text;
    for (std::string line : lines) {
        // Lines that do not begin with markup, such as the edition line "8125 - 202607", are not
        // data and are left out. The loop works on copies, so the caller's document stays as
        // written.
        if (line.empty() || line[0] != '<') continue;
        // The replacement contains no tilde, so each pass removes one marker and the search ends.
        for (std::size_t at; (at = line.find("~~~~")) != std::string::npos;) line.replace(at, 4, "\r\n");
        text += line + "\n";
    }
    // The name is fixed: a second document in the same folder replaces the first.
    const std::string path = folder.Path() + "/formdata1.txt";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // print-job opens it.
    std::ofstream(path) << text;
    return path;
}

// A printed word: x is its left edge and y the middle of its height, in points from the top left
// of its page. Using the middle lets words of different font sizes on one row compare as level.
struct Word {
    std::string text;
    double x, y;
};

std::vector<Word> Words(const std::string& pdf, int page) {
    // Only the requested page is converted. Positions start again at zero on each page, so words
    // of different pages must not be mixed without an offset.
    const std::string xhtml = Command("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                      " '" + pdf + "' - 2>/dev/null");
    std::vector<Word> words;
    // Groups 1 to 4 are the left edge, top, bottom and text; the right edge is matched but not
    // kept. The text keeps its XHTML escapes, so an ampersand would read as &amp; here.
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (std::sregex_iterator it(xhtml.begin(), xhtml.end(), word), end; it != end; ++it)
        words.push_back({(*it)[4], std::stod((*it)[1]), (std::stod((*it)[2]) + std::stod((*it)[3])) / 2});
    return words;
}

// Whether `value` stands on the row of the line label `label`, between x0 and x1 (points).
bool OnRow(const std::vector<Word>& words, const std::string& label, const std::string& value, double x0, double x1) {
    for (const Word& l : words) {
        // A label counts only within 60 points of the left edge, which keeps the same text
        // elsewhere on the page from naming a row. Each label that qualifies is tried. A value
        // fits when its left edge lies in x0 to below x1 and its middle is less than 5 points from
        // the label's, so neighbouring columns that share a bound cannot both claim it.
        if (l.text != label || l.x > 60) continue;
        for (const Word& w : words)
            if (w.text == value && w.x >= x0 && w.x < x1 && std::abs(w.y - l.y) < 5) return true;
    }
    return false;
}

// What one print-job run gave: status is the first line it printed, returns the text after its
// "return: " line, and pdf the path of the stamped form.
struct Stamped {
    std::string status, returns;
    std::string pdf;
};

// Stamps a document with the form package named and returns what print-job reported. The PDF name
// is fixed, so a second call in the same folder overwrites the first form.
Stamped Stamp(const std::string& package, const std::vector<std::string>& lines, const std::string& font,
              VxTempFolder& folder) {
    Stamped result;
    result.pdf = folder.Path() + "/form.pdf";
    // DataFile runs while the command line is being built, so the data is on disk before the
    // program starts. The quotes keep paths with spaces in one piece. An empty font leaves out the
    // --font option altogether.
    const std::string out = Command(std::string(VX_PROGRAM_DIR) + "/print-job --output 'file:" + result.pdf +
                                    "' --fonts '" + VX_PROGRAM_DIR + "/fonts' --stamp '" + VX_PROGRAM_DIR + "/forms/" +
                                    package + "' --data '" + DataFile(lines, folder) + "'" +
                                    (font.empty() ? "" : " --font " + font) + " 2>/dev/null");
    std::istringstream in(out);
    // If the program cannot run there is no first line; the status stays empty and the callers'
    // check for "SUCCESS." fails.
    std::getline(in, result.status);
    // "return: " is 8 characters long. If several such lines came, the last would count; with none
    // the text stays empty, as for a form without return values.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("return: ", 0) == 0) result.returns = line.substr(8);
    return result;
}

// Points per inch. The tests give column edges in inches and begin each window 5 points further
// left, so 4.0 inches becomes 288 - 5 = 283.
constexpr double Points = 72;

}  // namespace

// Gathers the union of names over variants that switch on different parts of each form, then
// checks that every one is a field. The check runs one way only: fields that no datum fills are
// allowed.
TEST(FormPackages, EveryDatumOfTheDocumentsIsAFieldOfItsForm) {
    const std::set<std::string> fields3541 = LayoutFields("USPS_3541"), fields3600 = LayoutFields("USPS_3600");
    ASSERT_FALSE(fields3541.empty());
    std::set<std::string> emitted3541, emitted3600;
    // Counts and pounds, Part G of each kind, sample mode.
    for (int variant = 0; variant < 4; ++variant) {
        // Each variant restores its own sort, so settings made for one do not reach the next.
        // Variant 3 takes its sample mode from the fixture instead of a flag.
        RestoredSort sort(variant == 3 ? "periodicals-sample-l.stats" : "periodicals-pv36.stats");
        TVxSortFlags& flags = *sort.Engine.Context().OptionsList->CurrentSortFlags();
        // Variant 0 runs with both switches off, 1 with both on, 2 with Part G and rate category
        // "N", and 3 with Part G in the sample fixture.
        flags.CombineLists = variant == 1;
        flags.UnnamedSwitch427 = variant >= 1;
        if (variant == 2) sort.Engine.Context().OptionsList->CurrentAs<TVxUSPS3541Data>(otUsps3541)->RateCategory = "N";
        for (const std::string& name : DatumNames(sort.Statement())) emitted3541.insert(name);
    }
    // Every box clear, every box marked, sample mode.
    for (int variant = 0; variant < 3; ++variant) {
        RestoredSort sort("first-class-pv34.stats");
        auto* record = sort.Engine.Context().OptionsList->CurrentAs<TVxUSPS3600Data>(otUsps3600);
        // Marked only in variant 1; variants 0 and 2 run with each box clear.
        record->StatementBoxes.fill(variant == 1);
        if (variant == 2) sort.Engine.Context().OptionsList->CurrentSortFlags()->UnnamedChar433 = "S";
        for (const std::string& name : DatumNames(sort.Statement())) emitted3600.insert(name);
    }
    // These names prove that the variants reached the parts meant. Without them a writer that
    // emitted too little would still pass the field check.
    for (const char* name : {"pg9npmmf", "pg9mmf", "pg9p3f1", "p6cnte22", "p1cntnrypts"})
        EXPECT_TRUE(emitted3541.count(name)) << name;
    for (const char* name : {"postagepcmy", "postagepcmn", "postageoemy", "postageoen", "b20cnt", "a1cnt"})
        EXPECT_TRUE(emitted3600.count(name)) << name;
    for (const std::string& name : emitted3541) EXPECT_TRUE(fields3541.count(name)) << "3541: " << name;
    // July 2026: regular and nonprofit Part G, sample mode.
    const std::set<std::string> fieldsJul2026 = LayoutFields("USPS_3541_jul2026");
    std::set<std::string> emittedJul2026;
    // Variant 0 is the fixture as it stands, 1 the nonprofit category in sample mode, 2 the sample
    // mode alone.
    for (int variant = 0; variant < 3; ++variant) {
        RestoredSort sort("periodicals-pv37.stats");
        // The July 2026 prices come from text files, so the folder has to be set before the
        // statement is written.
        sort.Statements->RateFileFolder = StatementFixturePath("forms");
        auto& options = *sort.Engine.Context().OptionsList;
        if (variant == 1) options.CurrentAs<TVxUSPS3541Data>(otUsps3541)->RateCategory = "N";
        if (variant >= 1) options.CurrentSortFlags()->UnnamedChar433 = "S";
        for (const std::string& name : DatumNames(sort.Statement())) emittedJul2026.insert(name);
    }
    {
        // Every line with Full-Service and delivery-unit copies: every discount amount.
        RestoredSort sort("periodicals-pv37.stats");
        // The steps are called one by one here instead of through Statement(), because the line
        // table has to be changed between the totals and the writing.
        TVxPostageStatements& s = *sort.Statements;
        s.RateFileFolder = StatementFixturePath("forms");
        std::vector<std::string> text;
        s.Begin(sort.Engine, text);
        std::int32_t position = 0;
        s.SumPeriodicalTotalsJul2026(7, position, false);
        // Part A has 25 lines and part C 70, so 1 to 25 is valid in both; At() raises for a line
        // beyond the part. The values go in after the totals are summed and before the document is
        // written, so that the writer finds a quantity of 1 in these three places on each of the
        // lines.
        for (char part : {'A', 'C'})
            for (int n = 1; n <= 25; ++n)
                for (int k : {3, 4, 7}) s.StatementLines.At(part, n).Values[static_cast<std::size_t>(k)] = Currency::FromInt(1);
        s.Write3541StatementJul2026(7, 7, 0);
        for (const std::string& name : DatumNames(text)) emittedJul2026.insert(name);
    }
    for (const char* name : {"pg6npmmf", "pg6mmf", "pg6p2f3", "padt4", "pcdt22", "p5c40cnt", "p1fsinfo"})
        EXPECT_TRUE(emittedJul2026.count(name)) << name;
    for (const std::string& name : emittedJul2026) EXPECT_TRUE(fieldsJul2026.count(name)) << "3541 Jul 2026: " << name;
    for (const std::string& name : emitted3600) EXPECT_TRUE(fields3600.count(name)) << "3600: " << name;
}

// Stamps the January 2026 PS 3541 and checks the return values, the heading and the row and column
// in which the counts land.
TEST(FormPackages, PeriodicalsStatementStampedOnItsFacsimile) {
    VxTempFolder folder;
    RestoredSort sort("periodicals-pv36.stats");
    const std::vector<std::string> lines = sort.Statement();
    const Stamped stamped = Stamp("USPS_3541_202601.zcf", lines, "Courier:8", folder);
    ASSERT_EQ(stamped.status, "SUCCESS.");
    // Pieces, In-County postage, copies, Outside-County postage.
    EXPECT_TRUE(std::regex_match(stamped.returns,
                                 std::regex("PieceCount:90,TotalPostage:[0-9]+\\.[0-9]{2},CopyCount:163,"
                                            "TotalPostage:[0-9]+\\.[0-9]{2}")))
        << stamped.returns;
    // The layout mode gives plain text without escapes, so the ampersand and the angle brackets
    // must read here as they do in print.
    const std::string page1 = Command("pdftotext -layout -f 1 -l 1 '" + stamped.pdf + "' -");
    EXPECT_NE(page1.find("L 7"), std::string::npos);
    EXPECT_NE(page1.find("Hart & Home Quarterly"), std::string::npos);
    EXPECT_NE(page1.find("Hart Media <North>"), std::string::npos);
    EXPECT_NE(page1.find("Facsimile-a PS form 3541 Jan 2026"), std::string::npos);
    // Each count on the row of its line, in its column.
    const std::vector<Word> partA = Words(stamped.pdf, 2);
    // Left bounds of neighbouring columns, 283, 347.8 and 412.6 points; each column ends where the
    // next begins.
    const double copies = 4.0 * Points - 5, pieces = 4.9 * Points - 5, price = 5.8 * Points - 5;
    struct Row {
        const char* label;
        const char* datum;
        double x0, x1;
    };
    // A row of the form, the datum that fills it, and the column window where its value must
    // stand.
    for (const Row& row : {Row{"A1", "p2srcpsa1", copies, pieces}, Row{"A2", "p2srcpsa2", copies, pieces},
                           Row{"A13", "p2apsa13", pieces, price}, Row{"A14", "p2copiesa14", copies, pieces},
                           Row{"A17", "p2dduaddressed", pieces, price}, Row{"B4", "p3srcpsb4", copies, pieces}}) {
        // The expected count is taken from the document itself, so this loop checks the place of a
        // value and not its amount. A missing datum becomes "?", which then fails on its row
        // instead of throwing.
        const std::string value = Datum(lines, row.datum).value_or("?");
        EXPECT_TRUE(OnRow(partA, row.label, value, row.x0, row.x1)) << row.label << " " << value;
    }
    EXPECT_TRUE(OnRow(partA, "A1", ".156", price, price + 60));
    EXPECT_TRUE(OnRow(Words(stamped.pdf, 4), "E19", "1", copies, pieces));
    EXPECT_TRUE(OnRow(Words(stamped.pdf, 5), "E44", "1", copies, pieces));
}

// Stamps a PS 3600 without naming a font, which also exercises print-job without its --font
// option.
TEST(FormPackages, FirstClassStatementStampedOnItsFacsimile) {
    VxTempFolder folder;
    RestoredSort sort("first-class-pv34.stats");
    const std::vector<std::string> lines = sort.Statement();
    const Stamped stamped = Stamp("USPS_3600_202501.zcf", lines, "", folder);
    ASSERT_EQ(stamped.status, "SUCCESS.");
    // The PS 3600 document carries no prices: an empty total.
    EXPECT_EQ(stamped.returns, "PieceCount:600,TotalPostage:");
    const std::string page1 = Command("pdftotext -layout -f 1 -l 1 '" + stamped.pdf + "' -");
    EXPECT_NE(page1.find("L 3"), std::string::npos);
    EXPECT_NE(page1.find("Ames & Sons"), std::string::npos);
    EXPECT_NE(page1.find("Facsimile PS form 3600 FCM-1 Jan 2025"), std::string::npos);
    const std::vector<Word> counts = Words(stamped.pdf, 2);
    // The four counts checked here, 300 + 240 + 40 + 20, make up the 600 pieces of the return
    // value.
    EXPECT_TRUE(OnRow(counts, "A4", "300", 4.0 * Points - 5, 4.9 * Points));
    EXPECT_TRUE(OnRow(counts, "A5", "240", 4.0 * Points - 5, 4.9 * Points));
    EXPECT_TRUE(OnRow(counts, "A6", "40", 4.0 * Points - 5, 4.9 * Points));
    EXPECT_TRUE(OnRow(counts, "B3", "20", 4.0 * Points - 5, 4.9 * Points));
    // The window spans the full 8.5 inches of the page, so the zero must not appear anywhere on
    // the row.
    EXPECT_FALSE(OnRow(counts, "A1", "0", 0, 8.5 * Points));  // a zero count stays blank
}

TEST(FormPackages, EveryDatumOfThe3602DocumentsIsAFieldOfItsForm) {
    // One run: the restored sort, the layout to check against, the letter for column 1 of the
    // record, and whether sample mode and the statement boxes are on.
    struct Variant {
        const char* fixture;
        const char* family;
        const char* kind;
        bool sample, boxes;
    };
    // The regular fixtures also serve the nonprofit forms, since the kind letter is overwritten
    // before the statement is written.
    const Variant variants[] = {
        {"marketing-letters-r-pv36.stats", "USPS_3602r", "R", false, true},
        {"marketing-letters-r-pv36.stats", "USPS_3602r", "R", true, false},
        {"marketing-letters-r-pv36.stats", "USPS_3602n", "N", true, true},
        {"marketing-letters-r-pv37.stats", "USPS_3602r_jul2026", "R", true, false},
        {"marketing-letters-r-pv37.stats", "USPS_3602n_jul2026", "N", true, true},
        {"marketing-flats-r-pv36.stats", "USPS_3602r", "R", false, false},
        {"marketing-flats-r-pv36.stats", "USPS_3602n", "N", false, true},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(std::string(v.family) + (v.sample ? " sample" : ""));
        const std::set<std::string> fields = LayoutFields(v.family);
        ASSERT_FALSE(fields.empty());
        RestoredSort sort(v.fixture);
        // Set for each variant, but it matters for the July 2026 ones, whose prices are read from
        // this folder.
        sort.Statements->RateFileFolder = StatementFixturePath("forms");
        auto& options = *sort.Engine.Context().OptionsList;
        auto& record = *options.CurrentAs<TVxUSPS3602Data>(otUsps3602);
        // The record is changed in the options list itself, before Statement() writes from it.
        record.UnnamedChar1 = v.kind;
        record.StatementBoxes.fill(v.boxes);
        // The commingled mailing is forced on so that cmmmi, demanded below, is emitted in each
        // variant.
        record.CommingledMailing = true;
        options.FindWeightRecord(1)->PieceWeight = 0.1;
        if (v.sample) options.CurrentSortFlags()->UnnamedChar433 = "L";
        const std::set<std::string> emitted = DatumNames(sort.Statement());
        EXPECT_TRUE(emitted.count("cmmmi"));
        // Demanded only in sample mode; for the other variants the second half of the condition
        // lets it pass.
        EXPECT_TRUE(emitted.count("cntc61") || !v.sample);
        for (const std::string& name : emitted) EXPECT_TRUE(fields.count(name)) << name;
    }
}

// Checks the marketing letters form from the total down to single cells, counts and prices as well
// as postage.
TEST(FormPackages, MarketingStatementStampedOnItsFacsimile) {
    VxTempFolder folder;
    RestoredSort sort("marketing-letters-r-pv36.stats");
    const std::vector<std::string> lines = sort.Statement();
    const Stamped stamped = Stamp("USPS_3602r_202601.zcf", lines, "Courier:5.5", folder);
    ASSERT_EQ(stamped.status, "SUCCESS.");
    // 500 x 0.3650 + 300 x 0.3480 + 800 x 0.0290 (the C47 add-on).
    EXPECT_EQ(stamped.returns, "PieceCount:800,TotalPostage:310.10");
    const std::string page1 = Command("pdftotext -layout -f 1 -l 1 '" + stamped.pdf + "' -");
    EXPECT_NE(page1.find("L 1"), std::string::npos);
    EXPECT_NE(page1.find("02/10/2026"), std::string::npos);
    // Four neighbouring columns, starting at 283, 347.8, 412.6 and 477.4 points.
    const double pieces = 4.0 * Points - 5, pound = 4.9 * Points - 5, price = 5.8 * Points - 5, postage = 6.7 * Points - 5;
    const std::vector<Word> page2 = Words(stamped.pdf, 2), page3 = Words(stamped.pdf, 3);
    EXPECT_TRUE(OnRow(page2, "C3", "500", pieces, pound));
    EXPECT_TRUE(OnRow(page2, "C3", "0.3650", price, postage));
    // 500 x 0.3650 = 182.50. With C6 at 300 x 0.3480 = 104.40 and C47 at 800 x 0.0290 = 23.20 this
    // gives the total of 310.10 above.
    EXPECT_TRUE(OnRow(page2, "C3", "182.5000", postage, 8.5 * Points));
    EXPECT_TRUE(OnRow(page2, "C6", "300", pieces, pound));
    // The price of line A1 is printed although the line has no pieces; only its count stays blank.
    EXPECT_TRUE(OnRow(page2, "A1", "0.3720", price, postage));
    EXPECT_FALSE(OnRow(page2, "A1", "0", pieces, pound));  // a zero count stays blank
    EXPECT_TRUE(OnRow(page3, "C47", "800", pieces, pound));
    // On this line the price stands in the pound column, so the window is pound to price.
    EXPECT_TRUE(OnRow(page3, "C24", "0.3980", pound, price));
}

// Checks that discounts are shown in their own column and taken off the total, not off the line's
// postage.
TEST(FormPackages, FlatsStatementStampedWithItsDiscounts) {
    VxTempFolder folder;
    RestoredSort sort("marketing-flats-r-pv36.stats");
    const std::vector<std::string> lines = sort.Statement();
    const Stamped stamped = Stamp("USPS_3602r_202601.zcf", lines, "Courier:5.5", folder);
    ASSERT_EQ(stamped.status, "SUCCESS.");
    // 1,234 x 0.7700 less the D1 discounts of 6.7700.
    EXPECT_EQ(stamped.returns, "PieceCount:1234,TotalPostage:943.41");
    // The discount column lies left of the pieces, from 207.4 points on.
    const double discount = 2.95 * Points - 5, pieces = 4.0 * Points - 5, pound = 4.9 * Points - 5,
                 price = 5.8 * Points - 5, postage = 6.7 * Points - 5;
    std::vector<Word> words;  // the pages of sections D to G
    // Each page is shifted down by its number times 792 points, the height of 11 inches. A label
    // on page 3 therefore cannot pair with a value at the same height on page 4, and one list
    // serves all three pages.
    for (int page = 3; page <= 5; ++page)
        for (Word& w : Words(stamped.pdf, page)) words.push_back({w.text, w.x, w.y + page * 11 * Points});
    EXPECT_TRUE(OnRow(words, "D1", "1234", pieces, pound));
    EXPECT_TRUE(OnRow(words, "D1", "6.7700", discount, pieces));
    EXPECT_TRUE(OnRow(words, "D1", "0.7700", price, postage));
    // 1,234 x 0.7700 = 950.18 before the discount; less the 6.77 of the row this is the 943.41
    // returned.
    EXPECT_TRUE(OnRow(words, "D1", "950.1800", postage, 8.5 * Points));
    EXPECT_TRUE(OnRow(words, "D16", "200", pieces, pound));
    EXPECT_TRUE(OnRow(words, "D19", "1234", pieces, pound));
    EXPECT_TRUE(OnRow(words, "D8", "0.7450", pound, price));
    EXPECT_FALSE(OnRow(words, "D2", "0", pieces, pound));  // a zero count stays blank
}

// The July 2026 form takes its prices from the rate files, so this test also covers the way from a
// file amount to the printed price.
TEST(FormPackages, PeriodicalsStatementOfJuly2026StampedOnItsFacsimile) {
    VxTempFolder folder;
    RestoredSort sort("periodicals-pv37.stats");
    sort.Statements->RateFileFolder = StatementFixturePath("forms");
    const std::vector<std::string> lines = sort.Statement();
    const Stamped stamped = Stamp("USPS_3541_202607.zcf", lines, "Courier:8", folder);
    ASSERT_EQ(stamped.status, "SUCCESS.");
    // The first digit of both counts must not be 0, so a statement without pieces or copies fails.
    // The amounts are held only to two decimals.
    EXPECT_TRUE(std::regex_match(stamped.returns,
                                 std::regex("PieceCount:[1-9][0-9]*,TotalPostage:[0-9]+\\.[0-9]{2},CopyCount:[1-9][0-9]*,"
                                            "TotalPostage:[0-9]+\\.[0-9]{2}")))
        << stamped.returns;
    const std::string page1 = Command("pdftotext -layout -f 1 -l 1 '" + stamped.pdf + "' -");
    EXPECT_NE(page1.find("Facsimile-a PS form 3541 Jul 2026"), std::string::npos);
    // The same column bounds as on the January form; the price window is 60 points wide.
    const double copies = 4.0 * Points - 5, pieces = 4.9 * Points - 5, price = 5.8 * Points - 5;
    const std::vector<Word> partA = Words(stamped.pdf, 2), partC = Words(stamped.pdf, 3);
    EXPECT_TRUE(OnRow(partA, "A4", "120", copies, pieces));
    EXPECT_TRUE(OnRow(partA, "A4", "0.0104", price, price + 60));
    EXPECT_TRUE(OnRow(partA, "A1", "12", copies, pieces));
    EXPECT_TRUE(OnRow(partC, "C24", "0.00112", price, price + 60));
    EXPECT_TRUE(OnRow(partC, "C7", "6", copies, pieces));
}

// Builds tables that between them touch the container, bundle and entry boxes for three mail
// classes, then looks up each emitted name in the layout.
TEST(FormPackages, EveryDatumOfTheEntryDocumentsIsAFieldOfItsForm) {
    const std::set<std::string> fields = LayoutFields("USPS_8125");
    ASSERT_FALSE(fields.empty());
    std::set<std::string> emitted;
    // Every class, every container and bundle count, every entry mark.
    for (std::uint8_t mailClass : {0, 1, 2}) {
        RestoredSort sort("first-class-apoe-pv34.stats", 34);
        TVxPresortContext& ctx = sort.Engine.Context();
        ctx.SortRules->MailClass = mailClass;
        // Shape 0 goes with class 2 only; classes 0 and 1 run with shape 1.
        ctx.SortRules->Shape = mailClass == 2 ? 0 : 1;
        auto& table = ctx.SortTable->Records;
        // The last record is saved before the table is cleared and put back after the new ones, so
        // the table ends as the sort left it.
        auto end = std::move(table.back());
        table.clear();
        std::int32_t number = 0;
        // Adds a one-piece record of office 5 from container type, container level, second
        // container number, bundle level and entry code. A single office keeps all marks of a
        // class in one document.
        auto add = [&](std::uint8_t kind, std::uint8_t level, std::int32_t second, std::uint8_t bundleLevel,
                       std::uint8_t entry) {
            auto r = std::make_unique<TVxPostalSortTableRec>();
            r->ListNumber = 3;
            r->EntryRecordNumber = 5;
            // Container and bundle share a fresh number, so each record counts as a new container
            // and a new bundle.
            r->ContainerNumber = r->PackageNumber = ++number;
            r->ContainerLabelNumber = 1;
            r->ContainerType = kind;
            r->ContainerLevel = level;
            r->PalletNumber = second;
            r->PackageLevel = bundleLevel;
            r->EntryCode = entry;
            r->ContainerPriceCode = "5DOB";
            r->Pieces = 1;
            r->Zip = "10005";
            table.push_back(std::move(r));
        };
        // Containers of type 4 inside another container (second number 9), one for each of six
        // levels, for the counts that go by level.
        for (std::uint8_t level : {11, 10, 1, 4, 12, 15}) add(4, level, 9, 6, 0);
        // Type 5 containers holding one bundle each, over five bundle levels.
        for (std::uint8_t bundleLevel : {6, 5, 2, 8, 9}) add(5, 13, 0, bundleLevel, 1);
        // Types 0 and 4 with no second container. With the lines around them they bring in the
        // entry codes 0 to 3; the loop below adds the higher ones.
        add(0, 13, 0, 6, 2);
        add(4, 13, 0, 6, 3);
        for (std::uint8_t entry : {4, 5, 6, 7, 10, 11, 13}) add(0, 13, 0, 6, entry);
        table.push_back(std::move(end));
        ctx.OptionsList->CurrentSortFlags()->Automation = true;
        std::vector<std::string> text;
        sort.Statements->Begin(sort.Engine, text);
        sort.Statements->Write8125Forms(3, 3, 0);
        for (const std::string& name : DatumNames(text)) emitted.insert(name);
    }
    // Shows that the records reached the last boxes of several groups; a document with too few
    // boxes would otherwise pass unnoticed.
    for (const char* name : {"box13avi", "box13dvi", "box13eiii", "box14f", "box9a", "box12a", "box12b", "box28"})
        EXPECT_TRUE(emitted.count(name)) << name;
    for (const std::string& name : emitted) EXPECT_TRUE(fields.count(name)) << name;
}

// Stamps a single entry document out of a full statement run and looks for its office, its pieces
// and its pallet count.
TEST(FormPackages, EntryDocumentStampedOnItsFacsimile) {
    VxTempFolder folder;
    RestoredSort sort("first-class-apoe-pv34.stats", 34);
    const std::vector<std::string> lines = sort.Statement();
    // The second entry document: Lewes, two pallets.
    std::vector<std::string> lewes;
    // Counts the edition lines passed so far. The lines after the second one are taken; the
    // edition line itself is not, and a third would end the taking.
    int documents = 0;
    for (const std::string& line : lines) {
        if (line == "8125 - 202607") ++documents;
        else if (documents == 2) lewes.push_back(line);
    }
    const Stamped stamped = Stamp("USPS_8125_202607.zcf", lewes, "Courier:8", folder);
    ASSERT_EQ(stamped.status, "SUCCESS.");
    EXPECT_EQ(stamped.returns, "");  // no prices, no return values
    const std::string page = Command("pdftotext -layout -f 1 -l 1 '" + stamped.pdf + "' -");
    // The label and the number are searched separately, so the spacing that the layout mode puts
    // between them does not matter.
    for (const char* text : {"Lewes, DE 19958", "Lewes Annex", "Piece count:", "340", "L3", "Pier Rd"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    const std::vector<Word> words = Words(stamped.pdf, 1);
    // OnRow does not fit here, since it accepts a label only near the left edge. The word may
    // occur more than once, so one occurrence with a 2 on its row, right of 3.1 inches (223.2
    // points), is enough.
    bool pallets = false;
    for (const Word& label : words)
        if (label.text == "Pallets")
            for (const Word& w : words) pallets |= w.text == "2" && std::abs(w.y - label.y) < 5 && w.x > 3.1 * Points;
    EXPECT_TRUE(pallets);
}

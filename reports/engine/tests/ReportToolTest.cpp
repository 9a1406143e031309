// report-tool as a user runs it: exit statuses, outputs and files.
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/tests/ReportTestFiles.h"
#include "testsupport/VxTestDatabase.h"
#include "reports/engine/tests/ListQuery.h"
#include "testsupport/VxTempFolder.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// Runs the built report-tool through the shell and checks its exit status, both output streams and
// the files it leaves. ReportToolTest gives each test a folder of its own, whose reports subfolder
// is the tool's catalog, and ReportToolListTest adds a sample list of eight subscribers. A typical
// test writes or copies definitions, changes the list by SQL, runs the tool and reads back a print
// job, a PDF or archive rows. Database connections of the test are closed before the tool opens
// the list. Status 1 stands for a failed run and 2 for a command line that can't be used.
struct ToolRun {
    int Status;
    std::string Out, Err;
};

class ReportToolTest : public ::testing::Test {
protected:
    // Output goes to two files in the test's folder and is read back after the command ends. The
    // next run overwrites them, so the result holds copies. Paths are put in single quotes, which
    // lets them contain blanks, double quotes and ampersands, but no apostrophe.
    ToolRun Run(const std::string& arguments)
    {
        const std::string out = folder_.File("stdout"), err = folder_.File("stderr");
        const std::string command = std::string(VX_PROGRAM_DIR) + "/report-tool --reports '" + folder_.Path() +
                                    "/reports' " + arguments + " >'" + out + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        // The value from system is a wait status and not an exit code. A command that didn't end
        // by itself, for instance through a signal, gives -1, which no test expects.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
    }
    // Binary, so that carriage returns and image bytes arrive unchanged. A file that can't be
    // opened gives an empty text.
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Google Test builds a new fixture object for each test, so files of one test are not seen by
    // another.
    VxTempFolder folder_;
};

TEST_F(ReportToolTest, CodesAndSymbols)
{
    // A text that is no symbol is an answer, not an error: it prints as 0x0000 and the status
    // stays 0.
    const ToolRun codes = Run("code get '{Af3}' 300 abc");
    EXPECT_EQ(codes.Status, 0);
    EXPECT_EQ(codes.Out, "get\t0x3506\n{Af3}\t0x360C\n300\t0x5B2C\nabc\t0x0000\n");
    const ToolRun symbols = Run("symbols");
    EXPECT_EQ(symbols.Status, 0);
    // One line for each symbol; the same 805 is the sum of the counts in the symbol table's test.
    EXPECT_EQ(std::count(symbols.Out.begin(), symbols.Out.end(), '\n'), 805);
    EXPECT_NE(symbols.Out.find("Af5\t0x0704\tADDR1\tqosf\tAddress Line 1\n"), std::string::npos);
    EXPECT_EQ(Run("nonsense").Status, 2);
}

// Compares the tool's file with the image compiled in this process from the same definition. The
// second half checks that a definition which can't be compiled leaves no file, not even a partial
// one.
TEST_F(ReportToolTest, ImageWritesTheWholeImageOrNothing)
{
    const std::string good = folder_.Write("good.xml", reporttest::DefinitionXml({}, "<Logic><Command Line=\"Halt.\"/></Logic>"));
    const std::string out = folder_.File("image.bin");
    ASSERT_EQ(Run("image '" + good + "' '" + out + "'").Status, 0);
    auto expected = std::make_unique<TReportImage>();
    CompileReportDefinition(good, *expected);
    const std::string bytes = Read(out);
    // Has to stop the test when the size is wrong, since memcmp reads that many bytes.
    ASSERT_EQ(bytes.size(), kReportImageSize);
    EXPECT_EQ(std::memcmp(bytes.data(), expected->data(), kReportImageSize), 0);

    // Eight sort fields are more than a definition may have, so the compile fails although the XML
    // itself is well formed.
    std::string sort = "<Sort>";
    for (int i = 0; i < 8; ++i)
        sort += "<Field Name=\"Af5\"/>";
    const std::string bad = folder_.Write("bad.xml", reporttest::DefinitionXml({}, sort + "</Sort>"));
    const std::string none = folder_.File("none.bin");
    const ToolRun failed = Run("image '" + bad + "' '" + none + "'");
    EXPECT_EQ(failed.Status, 1);
    // The message has to name the file, so that a user with many definitions knows which one to
    // correct.
    EXPECT_NE(failed.Err.find(bad), std::string::npos) << failed.Err;
    EXPECT_FALSE(fs::exists(none));
    // The ".part" name is checked as well, as an unfinished output must not stay behind under it.
    EXPECT_FALSE(fs::exists(none + ".part"));
}

// Saves a definition into a list, loads it back and compares it with a fresh compile. The two
// definitions then serve to check the catalog listing.
TEST_F(ReportToolTest, SaveThenLoadOnASampleListAndTheCatalog)
{
    const std::string sections =
        "<Questions><Question Number=\"1\" QuestionString=\"Title\" AnswerType=\"String\" LengthOfAnswer=\"9\" "
        "DefaultAnswer=\"Weekly\"/></Questions>";
    // The two lists go together by position: subdivision 8 is archived as d8 and J as dJ. The
    // report therefore shows up twice in the catalog below, once for each pair.
    folder_.Write("reports/qprprt0D.xml",
                  reporttest::DefinitionXml({{"AlphaReportID", "0D"}, {"Name", "Carrier Draw"}, {"CRSubDivision", "8,J"},
                                             {"ArchiveFileName", "d8,dJ"}, {"OutputReportType", "Form"}},
                                            sections));
    folder_.Write("reports/qprprt2T.xml", reporttest::DefinitionXml({{"AlphaReportID", "2T"}, {"Name", "Pallets"}}, ""));

    TSampleListOptions options;
    // The sample list is made from a template database that the build places beside the tests.
    options.ListFile = folder_.File("Sample.zcl");
    options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
    options.Count = 3;
    MakeSampleList(options);
    ASSERT_EQ(Run("save '" + options.ListFile + "' 0D").Status, 0);
    const std::string out = folder_.File("copy.bin");
    ASSERT_EQ(Run("load '" + options.ListFile + "' 0D '" + out + "'").Status, 0);
    auto expected = std::make_unique<TReportImage>();
    CompileReportDefinition(folder_.File("reports/qprprt0D.xml"), *expected);
    const std::string bytes = Read(out);
    // The list keeps just the first part of an image, so this size is used both here and for the
    // comparison, and not that of the whole image.
    ASSERT_EQ(bytes.size(), kStoredDefinitionSize);
    EXPECT_EQ(std::memcmp(bytes.data(), expected->data(), kStoredDefinitionSize), 0);

    // No definition 3V was written, and the message names the file that was looked for.
    const ToolRun missing = Run("save '" + options.ListFile + "' 3V");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("qprprt3V.xml"), std::string::npos) << missing.Err;

    const ToolRun catalog = Run("catalog");
    EXPECT_EQ(catalog.Status, 0) << catalog.Err;
    // A report without subdivisions still gets a line, with those two columns left empty.
    EXPECT_EQ(catalog.Out, "0D\t8\td8\t5\t0\tCarrier Draw\n0D\tJ\tdJ\t5\t0\tCarrier Draw\n2T\t\t\t0\t1\tPallets\n");
}

// The demo of a run: a heading, a value holding "]]>", five numbered lines
// from a While and the heading again in large letters, on a list whose
// name needs escaping.
TEST_F(ReportToolTest, RunWritesAWellFormedPrintJob)
{
    // The columns are chosen to fit the template. "Value: " has 7 characters, so its field begins
    // in column 8. "Line number " has 12, so the counter begins in column 13, and with a width of
    // 3 the last one reads "Line number   5". The counter starts at 0 and is raised before the
    // line is printed, so the loop prints 1 to 5. Comparison signs in the commands are written as
    // entities because they stand in attribute values.
    const std::string sections =
        "<Template><Item String=\"HEADING\"/><Item String=\"Value:                    \"/>"
        "<Item String=\"Line number        \"/></Template>\n"
        "<Fields><Item Line=\"2\" Column=\"8\" Field=\"Rmf3\" IndexFieldOrValue=\"1\" IndexValue=\"0\" MaxLength=\"20\" "
        "Decimals=\"0\" EditMask=\"\"/><Item Line=\"3\" Column=\"13\" Field=\"Rmf4\" IndexFieldOrValue=\"1\" "
        "IndexValue=\"0\" MaxLength=\"3\" Decimals=\"0\" EditMask=\"\"/></Fields>\n"
        "<Logic><Command Line=\"Print 1.\"/><Command Line=\"Move {A]]&gt;B} To Rmf3 1.\"/><Command Line=\"Print 2.\"/>"
        "<Command Line=\"Move {0} To Rmf4 1.\"/><Command Line=\"While Rmf4 1 &lt; {5} Do\"/>"
        "<Command Line=\"Increment Rmf4 1.\"/><Command Line=\"Print 3.\"/><Command Line=\"End.\"/>"
        "<Command Line=\"Printll 1.\"/></Logic>\n";
    folder_.Write("reports/qprprt3A.xml",
                  reporttest::DefinitionXml({{"AlphaReportID", "3A"}, {"Name", "Demo &amp; Heading"}, {"OutPutReportEngine", "Page"}}, sections));
    TSampleListOptions options;
    // The ampersand and the quotes must come out escaped in the job, because the list's name is
    // written there as an attribute.
    options.ListFile = folder_.File("News&Views \"2\".zcl");
    options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
    options.Count = 3;
    MakeSampleList(options);
    const std::string job = folder_.File("job.xml");
    const ToolRun run = Run("run 3A --list '" + options.ListFile + "' --out '" + job + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;

    // Parsing is itself the check: a raw "]]>" inside the CDATA, or an ampersand left as it is,
    // would give no document. The options forbid network access and keep the parser from printing
    // messages.
    xmlDocPtr doc = xmlReadFile(job.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr) << Read(job);
    std::vector<std::string> lines;
    // The children of the root include the white space between the tags, so the loop skips ahead
    // to the first element.
    const xmlNode* report = xmlDocGetRootElement(doc)->children;
    while (report && report->type != XML_ELEMENT_NODE)
        report = report->next;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(xmlGetProp(report, BAD_CAST "list"))), "News&Views \"2\".zcl");
    for (const xmlNode* node = report->children; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == "line") {
            // The content joins text that is spread over several CDATA sections, which is how
            // "]]>" can be held at all. The buffer belongs to the caller, so it is copied and then
            // released.
            xmlChar* text = xmlNodeGetContent(node);
            lines.emplace_back(reinterpret_cast<const char*>(text));
            xmlFree(text);
        }
    // The texts have been copied by now; report and the nodes below it are invalid from here on.
    xmlFreeDoc(doc);
    // One heading, one value and five numbered lines make 7. The heading in large letters takes
    // another 7 rows.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "HEADING");
    EXPECT_EQ(lines[1], "Value: A]]>B");
    // The fifth numbered line, at index 2 + 4.
    EXPECT_EQ(lines[6], "Line number   5");
    EXPECT_EQ(lines[7], "X   X  XXXXX   XXX   XXX     XXX   X   X   XXXX  ");

    // 3B has no definition. The failure has to be found before an output file is made.
    const std::string none = folder_.File("none.xml");
    const ToolRun unknown = Run("run 3B --list '" + options.ListFile + "' --out '" + none + "'");
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_NE(unknown.Err.find("3B"), std::string::npos) << unknown.Err;
    EXPECT_FALSE(fs::exists(none));
    // Both are refused as command lines: an answer for number 31, and a run without a list.
    EXPECT_EQ(Run("run 3A --list '" + options.ListFile + "' --out '" + none + "' --answer 31=x").Status, 2);
    EXPECT_EQ(Run("run 3A --out '" + none + "'").Status, 2);
}

// Adds a sample list to the tool tests, along with helpers that change it, query it and look into
// PDFs.
class ReportToolListTest : public ReportToolTest {
protected:
    void SetUp() override
    {
        options_.ListFile = folder_.File("L.zcl");
        options_.TemplateFile = TestProgramDir() + "/listmeta.zcb";
        // Several tests rely on this number: they expect eight lines and a total of 8.
        options_.Count = 8;
        MakeSampleList(options_);
    }
    void Exec(const std::string& sql)
    {
        // Connects for this one statement and disconnects again, because the tool is a separate
        // process that opens the same file.
        TVxFBDatabase db;
        db.DatabaseName = options_.ListFile;
        db.Connect();
        ExecTestSql(db, sql);
        db.Disconnect();
    }
    // The first column of the query's rows, one a line.
    std::string Query(const std::string& sql) { return reporttest::FirstColumnRows(options_.ListFile, sql); }
    // The PDF's text (pdftotext -layout) and its page sizes ("792 x 612" ...).
    std::string PdfText(const std::string& pdf)
    {
        const std::string text = folder_.File("pdf.txt");
        // An empty text when pdftotext fails, so that a search for an expected word fails in the
        // test itself.
        return std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()) == 0 ? Read(text) : "";
    }
    // pdfinfo prints a line such as "Page 1 size: 792 x 612 pts" for each page when given a range.
    // The pattern takes digits, dots, blanks and x, so it stops at the p of pts and keeps the
    // blank before it: "792 x 612 ". Other lines don't fill both values and are passed over. 31
    // characters leave room for the terminating zero.
    std::vector<std::string> PageSizes(const std::string& pdf)
    {
        const std::string info = folder_.File("pdfinfo.txt");
        std::system(("pdfinfo -f 1 -l 999 '" + pdf + "' > '" + info + "'").c_str());
        std::vector<std::string> sizes;
        std::istringstream in(Read(info));
        for (std::string line; std::getline(in, line);) {
            char size[32] = {};
            int page = 0;
            if (std::sscanf(line.c_str(), "Page %d size: %31[0-9. x]", &page, size) == 2)
                sizes.push_back(size);
        }
        return sizes;
    }
    TSampleListOptions options_;
};

TEST_F(ReportToolListTest, FieldsShowTheLoadedSubscribers)
{
    std::string codes;
    // Sets address codes 1 and 17 and clears the other 28, to give a bit pattern with a known
    // value.
    for (int n = 1; n <= 30; ++n)
        codes += ", ADDRESS_CODE_" + std::to_string(n) + (n == 1 || n == 17 ? " = 'T'" : " = 'F'");
    Exec("update TBL_ADDRESS set NAME_TYPE_ID = 1, NAME_PREFIX = 'Dr.', NAME_FIRST = 'John', NAME_LAST = 'Smith', "
         "NAME_SUFFIX = 'Jr.', RENEWAL_DATE = '2014-02-03', RATE_ID = 1" + codes + " where ADDRESS_ID = 1");
    // Subscriber 2 has no rate, while subscriber 1, loaded just before, has one. The check on
    // Gif16 depends on this order.
    Exec("update TBL_ADDRESS set RATE_ID = null where ADDRESS_ID = 2");
    const ToolRun run = Run("fields '" + options_.ListFile + "' 1 2");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Cuts the output at the heading of the second subscriber, so a search in one part can't be
    // satisfied by the other.
    const std::string second = run.Out.substr(run.Out.find("# 2\n"));
    const std::string first = run.Out.substr(0, run.Out.find("# 2\n"));
    EXPECT_EQ(first.rfind("# 1\n", 0), 0u);
    // The marks between the parts of the name are printed as readable escapes, so the expected
    // text has a backslash followed by x10 and not the byte itself.
    EXPECT_NE(first.find("\nAf3\tDr.\\x10John\\xF9Smith\\x11Jr.\n"), std::string::npos) << first;
    // Code n is bit n - 1: codes 1 and 17 give 1 + 65536 = 65537.
    EXPECT_NE(first.find("\nAf30\t65537\n"), std::string::npos);
    // The renewal date 2014-02-03 in packed form: 2014 x 512 + 2 x 32 + 3 = 1031235.
    EXPECT_NE(first.find("\nAf27\t1031235\n"), std::string::npos);
    EXPECT_NE(first.find("\nGif16\tStandard\n"), std::string::npos);
    // Loaded after a subscriber with a rate, the one without shows none.
    EXPECT_NE(second.find("\nGif16\t\n"), std::string::npos) << second;
    EXPECT_NE(second.find("\nAf19\t1\n"), std::string::npos);
    EXPECT_EQ(Run("fields '" + options_.ListFile + "' x").Status, 2);
}

TEST_F(ReportToolListTest, TheSubscriberListPrintsEverySubscriberAndTheTotal)
{
    fs::create_directories(folder_.File("reports"));
    // Uses the definition that is shipped with the program, so a change there is tested too.
    fs::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt02.xml", folder_.File("reports/qprprt02.xml"));
    const std::string job = folder_.File("J.xml");
    const ToolRun run = Run("run 02 --list '" + options_.ListFile + "' --out '" + job + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string text = Read(job);
    std::vector<std::string> ids;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        char id[16] = {};
        // The blank in the pattern skips the padding before the ID. Headings and the total don't
        // begin with digits, so they are not counted.
        if (std::sscanf(line.c_str(), "<line><![CDATA[ %15[0-9] ", id) == 1)
            ids.push_back(id);
    }
    EXPECT_EQ(ids.size(), 8u) << text;
    EXPECT_NE(text.find("Subscriber List"), std::string::npos);
    // The end of the CDATA is part of the search, so the number has to be the last thing on its
    // line.
    EXPECT_NE(text.find("Total subscribers:       8]]>"), std::string::npos) << text;

    // The last name is the first sort field.
    Exec("update TBL_ADDRESS set NAME_LAST = 'Aaronson' where ADDRESS_ID = 5");
    ASSERT_EQ(Run("run 02 --list '" + options_.ListFile + "' --out '" + job + "'").Status, 0);
    const std::string sorted = Read(job);
    // Checked first because a line that isn't found has the largest possible position.
    EXPECT_NE(sorted.find("<line><![CDATA[      5 "), std::string::npos);
    EXPECT_LT(sorted.find("<line><![CDATA[      5 "), sorted.find("<line><![CDATA[      1 "));
    EXPECT_LT(sorted.find("<line><![CDATA[      5 "), sorted.find("<line><![CDATA[      2 "));

    // A printer run of the job shows the names.
    const std::string pdf = folder_.File("r.pdf");
    // The text is extracted just when printing succeeded, so the status covers both programs.
    const std::string print = std::string(VX_PROGRAM_DIR) + "/print-job --output 'file:" + pdf + "' '" + job +
                              "' >/dev/null 2>&1 && pdftotext -layout '" + pdf + "' '" + folder_.File("r.txt") + "'";
    ASSERT_EQ(std::system(print.c_str()), 0);
    EXPECT_NE(Read(folder_.File("r.txt")).find("Aaronson"), std::string::npos);
}

// Addresses Without Carrier Route (09) lists the active subscribers whose
// carrier route is blank or null, as the same select on the list gives them.
TEST_F(ReportToolListTest, AddressesWithoutCarrierRouteTakeBlankAndNullRoutes)
{
    fs::create_directories(folder_.File("reports"));
    fs::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt09.xml", folder_.File("reports/qprprt09.xml"));
    // Starts from eight active subscribers with a route, so the following statements alone decide
    // who is listed. Null routes go to 1, 2 and 6 and blank ones to 3 and 7; then 2 and 7 are made
    // inactive. That leaves 1, 3 and 6, with both kinds of missing route among them.
    Exec("update TBL_ADDRESS set NP_STATUS_ID = 1, CARRT = 'C001'");
    Exec("update TBL_ADDRESS set CARRT = null where ADDRESS_ID in (1, 2, 6)");
    Exec("update TBL_ADDRESS set CARRT = '' where ADDRESS_ID in (3, 7)");
    Exec("update TBL_ADDRESS set NP_STATUS_ID = 2 where ADDRESS_ID in (2, 7)");
    const std::string job = folder_.File("09.xml");
    const ToolRun run = Run("run 09 --list '" + options_.ListFile + "' --out '" + job + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::vector<int> listed;
    std::istringstream lines(Read(job));
    for (std::string line; std::getline(lines, line);) {
        int id = 0;
        if (std::sscanf(line.c_str(), "<line><![CDATA[ %d ", &id) == 1)
            listed.push_back(id);
    }
    // The report has an order of its own; the comparison is about who is listed.
    std::sort(listed.begin(), listed.end());
    std::string ids;
    for (int id : listed)
        ids += std::to_string(id) + "\n";
    EXPECT_EQ(ids, Query("select ADDRESS_ID from TBL_ADDRESS where NP_STATUS_ID = 1 and (CARRT is null or CARRT = '') "
                         "order by ADDRESS_ID"));
    // The fixed list guards against the select and the report agreeing on something wrong, such as
    // nothing at all.
    EXPECT_EQ(ids, "1\n3\n6\n");
}

// The close's tray tags are stored print jobs naming their style sheet;
// printed again from a folder other than the program folder (and with
// another reports folder for the definitions) they still find it there.
TEST_F(ReportToolListTest, ArchivedTrayTagsFindTheirStyleSheetFromAnyFolder)
{
    fs::create_directories(folder_.File("reports"));
    fs::create_directories(folder_.File("elsewhere"));
    // Two kinds of tags, each with its report, its archive type and the reference output of the
    // presort it is taken from.
    const struct {
        const char* Id;
        const char* Type;
        const char* Golden;
    } tags[] = {{"37", "PERIMTRAYTAGS", "periodicals-flats"}, {"39", "STDIMTRAYTAGS", "marketing-letters"}};
    for (const auto& tag : tags) {
        SCOPED_TRACE(tag.Id);
        fs::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt" + tag.Id + ".xml",
                      folder_.File(std::string("reports/qprprt") + tag.Id + ".xml"), fs::copy_options::overwrite_existing);
        const std::string document =
            Read(std::string(VX_SOURCE_DIR) + "/testdata/presort/golden/" + tag.Golden + "/traytags.xml");
        {
            // The row is inserted in a block of its own, so that query, transaction and connection
            // are gone before the tool opens the list.
            TVxFBDatabase db;
            db.DatabaseName = options_.ListFile;
            db.Connect();
            TVxFBTransaction tr(db);
            TVxFBQuery q(db, tr);
            q.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (CLOSE_DATE, REPORT_TYPE, ALPHA_REPORT_ID, "
                     "DISPLAY_ALPHA_REPORT_ID, REPORT_NAME, DISPLAY_REPORT_NAME, REPORT_DATA) values ('2026-07-08', "
                     ":TYPE, :ID, :ID, 'Tray Tags', 'Tray Tags', :DATA)");
            q.ParamByName("TYPE").SetAsString(tag.Type);
            q.ParamByName("ID").SetAsString(tag.Id);
            // The document goes in as a parameter, so quotes in the XML can't disturb the
            // statement.
            q.ParamByName("DATA").SetAsBlob(document);
            q.ExecQuery();
            q.Close();
            tr.Commit();
            db.Disconnect();
        }
        const std::string id = Query(std::string("select POSTAL_REP_ARCHIVE_ID from TBL_POSTAL_REP_ARCHIVE where "
                                                 "ALPHA_REPORT_ID = '") + tag.Id + "'");
        const std::string pdf = folder_.File(std::string(tag.Id) + ".pdf");
        // Doesn't use Run, because the command has to change the folder first. The ID comes from
        // Query with a line end, which is cut off here.
        const std::string command = "cd '" + folder_.File("elsewhere") + "' && " + VX_PROGRAM_DIR + "/report-tool --reports '" +
                                    folder_.Path() + "/reports' reprint '" + options_.ListFile + "' " +
                                    id.substr(0, id.size() - 1) + " --printer 'file:" + pdf + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string text = PdfText(pdf);
        // Each tag's destination and content line, as the style sheet lays them out.
        const std::regex destination("<destination>([^<]+)</destination>"), content("<cin-description>([^<]+)<");
        std::smatch found;
        // The assertions also protect the next lines, which read the first group of the match.
        ASSERT_TRUE(std::regex_search(document, found, destination));
        EXPECT_NE(text.find(found[1].str()), std::string::npos) << found[1] << "\n" << text;
        ASSERT_TRUE(std::regex_search(document, found, content));
        EXPECT_NE(text.find(found[1].str()), std::string::npos) << found[1];
        // Raw markup on the page would mean that the document was printed as text, without its
        // style sheet.
        EXPECT_EQ(text.find("<im-tray-tag"), std::string::npos);
    }
}

// A routine series: the catalog reports whose calling routine begins with
// CI_RT and whose subdivision is 5, archived under the close date; a second
// run keeps one row; the row reprints with the same text.
TEST_F(ReportToolListTest, ASeriesArchivesOnceAndReprintsTheSameText)
{
    // A fixed line and no fields, so the text doesn't change between the two runs and the reprint
    // can be recognised.
    const std::string sections =
        "<Template><Item String=\"ROUTE SUMMARY FOR THE CLOSE\"/></Template>\n<Fields></Fields>\n"
        "<Logic><Command Line=\"Print 1.\"/></Logic>\n";
    folder_.Write("reports/qprprt3D.xml",
                  reporttest::DefinitionXml({{"AlphaReportID", "3D"}, {"Name", "Route Summary"},
                                             {"CallingRoutine", "CI_RT_ROUTES"}, {"CRSubDivision", "5"},
                                             {"ArchiveFileName", "RouteSummary"}, {"SecondReportID", "3D"},
                                             {"OutPutReportEngine", "Page"}},
                                            sections));
    const std::string series = "series '" + options_.ListFile + "' CI_RT 5 06/12/2024";
    // The same command runs twice, and the checks look at the second run: one line of output, one
    // row in the table, and the same ID in both.
    const ToolRun first = Run(series);
    ASSERT_EQ(first.Status, 0) << first.Err;
    const ToolRun second = Run(series);
    ASSERT_EQ(second.Status, 0) << second.Err;
    ASSERT_EQ(std::count(second.Out.begin(), second.Out.end(), '\n'), 1) << second.Out;
    // The row's ID is the first column of the output; the reprint below uses it.
    const std::string id = second.Out.substr(0, second.Out.find('\t'));
    EXPECT_NE(second.Out.find("\tRouteSummary\t"), std::string::npos) << second.Out;
    EXPECT_EQ(Query("select POSTAL_REP_ARCHIVE_ID from TBL_POSTAL_REP_ARCHIVE where REPORT_TYPE = 'RouteSummary'"),
              id + "\n");
    EXPECT_EQ(Query("select DISPLAY_REPORT_NAME from TBL_POSTAL_REP_ARCHIVE where REPORT_TYPE = 'RouteSummary'"),
              std::string("Route Summary").append(17, ' ') + "\n");
    // A subdivision of two characters matches no report.
    const ToolRun none = Run("series '" + options_.ListFile + "' CI_RT 55 06/12/2024");
    // Finding no report is no failure: the status is 0 and nothing is printed.
    EXPECT_EQ(none.Status, 0) << none.Err;
    EXPECT_EQ(none.Out, "");

    const std::string pdf = folder_.File("again.pdf");
    const ToolRun reprint = Run("reprint '" + options_.ListFile + "' " + id + " --printer 'file:" + pdf + "'");
    ASSERT_EQ(reprint.Status, 0) << reprint.Err;
    EXPECT_NE(PdfText(pdf).find("ROUTE SUMMARY FOR THE CLOSE"), std::string::npos);
    // A null date would come back as an empty line, so anything else shows that the reprint marked
    // the row as printed.
    EXPECT_NE(Query("select PRINTED_DATE from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = " + id), "\n");
    EXPECT_EQ(Run("reprint '" + options_.ListFile + "' 0 --printer x").Status, 2);
}

// Reports 0N and 16 without records let the series go on; any other ends it.
TEST_F(ReportToolListTest, OnlyReports0NAnd16MayFindNothingInASeries)
{
    // The select compares Af61 with the answer to question 3, whose default is "Nobody". No sample
    // subscriber matches, so the report ends without records.
    const std::string nobody =
        "<Questions><Question Number=\"3\" QuestionString=\"Name\" AnswerType=\"String\" LengthOfAnswer=\"20\" "
        "DefaultAnswer=\"Nobody\"/></Questions><Sort><Field Name=\"Af61\"/></Sort><Select><Item Field1=\"Af61\" "
        "Condition=\"=\" Field2=\"Rmfq3\" Continuation=\"End\"/></Select>\n<Template><Item String=\"X\"/></Template>"
        "\n<Fields></Fields>\n<Logic><Command Line=\"Print 1.\"/></Logic>\n";
    const std::string printed = "<Template><Item String=\"PRINTED\"/></Template>\n<Fields></Fields>\n"
                                "<Logic><Command Line=\"Print 1.\"/></Logic>\n";
    // Gives each report an archive type made from its ID, by which its line can be found in the
    // output.
    const auto define = [&](const std::string& id, const std::string& subdivision, const std::string& sections) {
        folder_.Write("reports/qprprt" + id + ".xml",
                      reporttest::DefinitionXml({{"AlphaReportID", id}, {"Name", "Report " + id},
                                                 {"CallingRoutine", "CI_RT"}, {"CRSubDivision", subdivision},
                                                 {"ArchiveFileName", "Type" + id}, {"SecondReportID", id},
                                                 {"OutPutReportEngine", "Page"}},
                                                sections));
    };
    // Two series of the same routine, told apart by subdivision. In 6 the two tolerated reports
    // find nothing and 3E still has to print. In 7 it is 1U that finds nothing, so 3F must not be
    // reached.
    define("0N", "6", nobody);
    define("16", "6", nobody);
    define("3E", "6", printed);
    define("1U", "7", nobody);
    define("3F", "7", printed);
    const ToolRun goesOn = Run("series '" + options_.ListFile + "' CI_RT 6 06/12/2024");
    // The status is 0 in both cases; it is the "result" line that tells an ended series from a
    // complete one.
    ASSERT_EQ(goesOn.Status, 0) << goesOn.Err;
    EXPECT_NE(goesOn.Out.find("\tType3E\t"), std::string::npos) << goesOn.Out;
    EXPECT_EQ(goesOn.Out.find("result"), std::string::npos) << goesOn.Out;
    const ToolRun ends = Run("series '" + options_.ListFile + "' CI_RT 7 06/12/2024");
    ASSERT_EQ(ends.Status, 0) << ends.Err;
    EXPECT_EQ(ends.Out, "result -1\n");
}

// The close archives the USPS qualification report as text whose
// "[LANDSCAPE]" and "[PORTRAIT]" lines turn the page: the reprint has
// landscape pages, then portrait ones, and every section's text.
TEST_F(ReportToolListTest, AnArchivedQualificationReportPrintsInBothOrientations)
{
    // The sections are empty because a reprint takes its text from the archive row. The definition
    // supplies the page, here 160 characters wide.
    folder_.Write("reports/qprprt23.xml",
                  reporttest::DefinitionXml({{"AlphaReportID", "23"}, {"Name", "Periodicals Qualification Report"},
                                             {"ArchiveFileName", "PerQual"}, {"OutPutReportEngine", "Page"},
                                             {"CharactersPerLine", "160"}},
                                            "<Template></Template>\n<Fields></Fields>\n<Logic></Logic>\n"));
    // A blank line comes before the first marker, so the reader can't count on the marker being
    // the first line.
    std::string data = " \r\n[LANDSCAPE]\r\n";
    for (int n = 1; n <= 40; ++n)
        data += "Landscape section line " + std::to_string(n) + std::string(100, ' ') + "wide column " +
                std::to_string(n) + "\r\n";
    data += "[PORTRAIT]\r\n";
    for (int n = 1; n <= 30; ++n)
        data += "Zone summary line " + std::to_string(n) + "\r\n";
    // A fixed ID, so the reprint can name the row without asking for it. The data contains no
    // apostrophe and can stand in the statement directly.
    Exec("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, REPORT_TYPE, REPORT_NAME, "
         "ALPHA_REPORT_ID, DISPLAY_REPORT_NAME, DISPLAY_ALPHA_REPORT_ID, REPORT_DATA) values (900, '2024-06-12', "
         "'PerQual', 'Periodicals Qualification', '23', 'Periodicals Qualification', '23', '" + data + "')");
    const std::string pdf = folder_.File("qual.pdf");
    const ToolRun run = Run("reprint '" + options_.ListFile + "' 900 --printer 'file:" + pdf + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Each orientation is a print job of its own: the portrait pages follow
    // in the file's "-2" twin.
    const std::string portrait = folder_.File("qual-2.pdf");
    const std::vector<std::string> landscapeSizes = PageSizes(pdf), portraitSizes = PageSizes(portrait);
    // Without these two the loops below would pass on a file with no pages.
    ASSERT_FALSE(landscapeSizes.empty());
    ASSERT_FALSE(portraitSizes.empty());
    // Letter paper in points, 11 x 72 = 792 by 8.5 x 72 = 612. The blank at the end comes from the
    // way PageSizes reads the line.
    for (const std::string& size : landscapeSizes)
        EXPECT_EQ(size, "792 x 612 ");
    for (const std::string& size : portraitSizes)
        EXPECT_EQ(size, "612 x 792 ");
    const std::string landscapeText = PdfText(pdf), portraitText = PdfText(portrait);
    // The last line and its far right end are looked for, since those are what a page too short or
    // too narrow would lose.
    EXPECT_NE(landscapeText.find("Landscape section line 40"), std::string::npos);
    EXPECT_NE(landscapeText.find("wide column 40"), std::string::npos);
    EXPECT_EQ(landscapeText.find("Zone summary"), std::string::npos);
    EXPECT_NE(portraitText.find("Zone summary line 30"), std::string::npos);
    EXPECT_EQ(portraitText.find("Landscape section"), std::string::npos);
    // The markers steer the printing and must not appear on the page themselves.
    for (const std::string& text : {landscapeText, portraitText}) {
        EXPECT_EQ(text.find("[LANDSCAPE]"), std::string::npos);
        EXPECT_EQ(text.find("[PORTRAIT]"), std::string::npos);
    }
}

// The print dialog's run: every subscriber and the total, in a PDF.
TEST_F(ReportToolListTest, TheSubscriberListPrintsToAPdf)
{
    fs::create_directories(folder_.File("reports"));
    fs::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt02.xml", folder_.File("reports/qprprt02.xml"));
    const std::string pdf = folder_.File("02.pdf");
    const ToolRun run = Run("run 02 --list '" + options_.ListFile + "' --printer 'file:" + pdf + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string text = PdfText(pdf);
    // The layout text may widen the gap before the number, so the pattern allows for one or more
    // blanks.
    EXPECT_TRUE(std::regex_search(text, std::regex("Total subscribers: +8\\n"))) << text;
    const std::string last = Query("select NAME_LAST from TBL_ADDRESS where ADDRESS_ID = 3");
    // Query ends its row with a line feed, which is removed before the search.
    EXPECT_NE(text.find(last.substr(0, last.size() - 1)), std::string::npos);
}

// The same Repeat ... Until Rmf12 1 program prints every subscriber once
// in ZIP order under a sort by Af9, and one line under Statistics_srt,
// which gathers nothing: the file ends at the first Get.
TEST_F(ReportToolListTest, RepeatGetUntilTheEndUnderASortAndWithoutAQuery)
{
    // Writes a report that differs just in ID and sort field, runs it and returns the numbers it
    // printed, in order. The field covers the first 7 of the 20 dots, so a line reads as blanks, a
    // number and then dots, and the pattern stops at the first dot.
    const auto report = [&](const std::string& id, const std::string& sortField) {
        const std::string sections = "<Sort><Field Name=\"" + sortField + "\"/></Sort>\n" +
                                     "<Template><Item String=\"" + std::string(20, '.') + "\"/></Template>\n" +
                                     "<Fields><Item Line=\"1\" Column=\"1\" Field=\"Rmf61\" IndexFieldOrValue=\"\" "
                                     "IndexValue=\"0\" MaxLength=\"7\" Decimals=\"0\" EditMask=\"\"/></Fields>\n"
                                     "<Logic><Command Line=\"Repeat. Get Address. Print 1. Until Rmf12 1.\"/></Logic>\n";
        folder_.Write("reports/qprprt" + id + ".xml",
                      reporttest::DefinitionXml({{"AlphaReportID", id}, {"AdvanceSort", "Yes"}, {"OutPutReportEngine", "Page"}},
                                                sections));
        const std::string job = folder_.File(id + ".xml");
        const ToolRun run = Run("run " + id + " --list '" + options_.ListFile + "' --out '" + job + "'");
        EXPECT_EQ(run.Status, 0) << run.Err;
        std::vector<std::string> ids;
        std::istringstream lines(Read(job));
        for (std::string line; std::getline(lines, line);) {
            char number[16] = {};
            if (std::sscanf(line.c_str(), "<line><![CDATA[ %15[0-9]", number) == 1)
                ids.push_back(number);
        }
        return ids;
    };
    std::vector<std::string> byZip;
    {
        TVxFBDatabase db;
        db.DatabaseName = options_.ListFile;
        db.Connect();
        TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(db, tr);
        // The ID as second key settles subscribers with the same ZIP, which the report must print
        // in the same order.
        q.SetSQL("select ADDRESS_ID from TBL_ADDRESS order by ZIP, ADDRESS_ID");
        for (q.ExecQuery(); !q.Eof(); q.Next())
            byZip.push_back(q.Fields(0).AsString());
        q.Close();
        tr.Commit();
        db.Disconnect();
    }
    // Plain report ids: some (3C among them) get a series' automatic answers.
    EXPECT_EQ(report("3E", "Af9"), byZip);
    // The body of a Repeat runs before its condition is tested, so one line is printed even though
    // the first Get finds nothing, and the number in it is 0. Under the real sort no such extra
    // line appears: the end is already known when the last subscriber has been read.
    EXPECT_EQ(report("3F", "Statistics_srt"), std::vector<std::string> {"0"});
}

// Letters beyond ASCII from the definition file to the page: the Subscriber
// List renamed "Abonnés" in UTF-8 (libxml2's own encoding) and in
// Windows-1252 without a declaration (as the program writes definitions)
// prints "Abonnés" both ways; a letter Windows-1252 lacks refuses the
// definition naming its file and line.
TEST_F(ReportToolListTest, ADefinitionsLettersReachThePageInEitherEncoding)
{
    fs::create_directories(folder_.File("reports"));
    const std::string shipped = Read(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt02.xml");
    // Replaces every occurrence; 15 is the length of "Subscriber List". The new name doesn't
    // contain the old one, so the loop comes to an end.
    const auto renamed = [&](const std::string& name) {
        std::string text = shipped;
        for (std::size_t at; (at = text.find("Subscriber List")) != std::string::npos;)
            text.replace(at, 15, name);
        return text;
    };
    // The same letter as two bytes in UTF-8 and as one byte in Windows-1252.
    for (const std::string& name : {std::string("Abonn\xC3\xA9s"), std::string("Abonn\xE9s")}) {
        SCOPED_TRACE(name);
        folder_.Write("reports/qprprt02.xml", renamed(name));
        const std::string pdf = folder_.File("02.pdf");
        const ToolRun run = Run("run 02 --list '" + options_.ListFile + "' --printer 'file:" + pdf + "'");
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::string text = PdfText(pdf);
        // pdftotext writes UTF-8, so the expected bytes are the same for both definitions.
        EXPECT_NE(text.find("Abonn\xC3\xA9s"), std::string::npos) << text;
    }
    // These two bytes are U+0142, a letter that has no place in Windows-1252. Refusing it beats
    // printing a different letter, so no PDF may appear.
    folder_.Write("reports/qprprt02.xml", renamed("Abonn\xC5\x82s"));
    const ToolRun refused = Run("run 02 --list '" + options_.ListFile + "' --printer 'file:" + folder_.File("no.pdf") + "'");
    EXPECT_NE(refused.Status, 0);
    EXPECT_NE((refused.Out + refused.Err).find("U+0142"), std::string::npos) << refused.Out << refused.Err;
    EXPECT_NE((refused.Out + refused.Err).find("qprprt02.xml"), std::string::npos) << refused.Out << refused.Err;
    EXPECT_FALSE(fs::exists(folder_.File("no.pdf")));
}

// Presort options in UTF-8 (the list name and the publication title
// "Périodique") sort as the same options in Windows-1252: the tray tags and
// the mailroom report a close archives print "Périodique" when printed again.
TEST_F(ReportToolListTest, Utf8PresortOptionsPrintTheirLettersOnTagsAndTheMailroomReport)
{
    const std::string fixtures = std::string(VX_SOURCE_DIR) + "/testdata/presort/";
    std::string options = Read(fixtures + "periodicals-flats.options");
    options.replace(options.find("FIXTURE PF"), 10, "P\xC3\xA9riodique");
    // The publication title: columns 126-160 of the statement line (line 4).
    std::size_t line4 = 0;
    for (int n = 1; n < 4; ++n)
        line4 = options.find('\n', line4) + 1;
    // Column 126 is offset 125. Ten characters give way to ten letters that take eleven bytes, so
    // the columns behind keep their place counted in letters but not in bytes.
    options.replace(line4 + 125, 10, "P\xC3\xA9riodique");
    const std::string optionFile = folder_.Write("utf8.options", options);
    const std::string tables = folder_.File("tables"), out = folder_.File("out");
    ASSERT_EQ(std::system(("'" + std::string(VX_PROGRAM_DIR) + "/make-postal-tables' '" + tables + "' >/dev/null").c_str()), 0);
    // The time is given, so the result doesn't depend on when the test runs.
    const std::string sort = "'" + std::string(VX_PROGRAM_DIR) + "/presort-run' --tables '" + tables + "' --options '" +
                             optionFile + "' --addresses '" + fixtures + "periodicals-flats.addresses' --out '" + out +
                             "' --now '07/15/2026 09:30:00' 2>'" + folder_.File("sort.log") + "'";
    ASSERT_EQ(std::system(sort.c_str()), 0) << Read(folder_.File("sort.log"));
    const std::string tags = Read(out + "/traytags.xml"), mailroom = Read(out + "/mailroom.txt");
    // The presort writes the letter as the single byte 0xE9, so its output is Windows-1252
    // although the options were UTF-8.
    EXPECT_NE(tags.find("P\xE9riodique"), std::string::npos);
    EXPECT_NE(mailroom.find("Mailroom Report - P\xE9riodique"), std::string::npos);

    fs::create_directories(folder_.File("reports"));
    for (const char* id : {"37", "07"})
        fs::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt" + id + ".xml",
                      folder_.File(std::string("reports/qprprt") + id + ".xml"));
    // Inserts one archive row and returns its ID without the line end. It finds the row by its
    // type, so a type may be archived once per test.
    const auto archive = [&](const char* type, const char* id, const std::string& data) {
        TVxFBDatabase db;
        db.DatabaseName = options_.ListFile;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        q.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (CLOSE_DATE, REPORT_TYPE, ALPHA_REPORT_ID, DISPLAY_ALPHA_REPORT_ID, "
                 "REPORT_NAME, DISPLAY_REPORT_NAME, REPORT_DATA) values ('2026-07-15', :TYPE, :ID, :ID, :TYPE, :TYPE, :DATA)");
        q.ParamByName("TYPE").SetAsString(type);
        q.ParamByName("ID").SetAsString(id);
        q.ParamByName("DATA").SetAsBlob(data);
        q.ExecQuery();
        q.Close();
        tr.Commit();
        db.Disconnect();
        const std::string row = Query(std::string("select POSTAL_REP_ARCHIVE_ID from TBL_POSTAL_REP_ARCHIVE where "
                                                  "REPORT_TYPE = '") + type + "'");
        return row.substr(0, row.size() - 1);
    };
    std::string mailroomData;
    // Archived texts have a carriage return before each line feed, while the file has line feeds
    // alone.
    for (char c : mailroom)
        mailroomData += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const auto& [type, id, data] : {std::tuple<const char*, const char*, std::string> {"PERIMTRAYTAGS", "37", tags},
                                         std::tuple<const char*, const char*, std::string> {"PERSTATS", "07", mailroomData}}) {
        SCOPED_TRACE(type);
        const std::string pdf = folder_.File(std::string(type) + ".pdf");
        const ToolRun reprint =
            Run("reprint '" + options_.ListFile + "' " + archive(type, id, data) + " --printer 'file:" + pdf + "'");
        ASSERT_EQ(reprint.Status, 0) << reprint.Err;
        const std::string text = PdfText(pdf);
        // Searched in UTF-8, the form in which pdftotext gives the page's letters.
        EXPECT_NE(text.find("P\xC3\xA9riodique"), std::string::npos) << text.substr(0, 2000);
        // These bytes are a capital A with tilde, the usual trace of UTF-8 that was read as single
        // bytes and encoded once more.
        EXPECT_EQ(text.find("\xC3\x83"), std::string::npos) << text.substr(0, 2000);
    }
}

}  // namespace

// run-all: every catalog report unasked, one line each, into the folder;
// the exit status tells whether any report failed.
TEST_F(ReportToolListTest, RunAllPrintsEachCatalogReportAndNamesFailures)
{
    fs::create_directories(folder_.File("reports"));
    for (const char* id : {"02", "0M"})
        fs::copy_file(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt" + id + ".xml",
                      folder_.File(std::string("reports/qprprt") + id + ".xml"));
    const std::string out = folder_.File("out");
    const ToolRun clean = Run("run-all --list '" + options_.ListFile + "' --out '" + out + "'");
    EXPECT_EQ(clean.Status, 0) << clean.Err;
    // One line per report with its ID, in the order of the catalog.
    EXPECT_EQ(clean.Out, "02\tprinted\t1\n0M\tprinted\t1\n");
    // Each report's PDF is named after its ID in the output folder.
    EXPECT_TRUE(std::regex_search(PdfText(out + "/0M.pdf"), std::regex("Total subscribers: +8\\n")));

    // A program that prints a line outside the template fails alone.
    folder_.Write("reports/qprprt0T.xml",
                  reporttest::DefinitionXml({{"AlphaReportID", "0T"}, {"OutPutReportEngine", "Page"}},
                                            "<Sort><Field Name=\"Af61\"/></Sort>\n"
                                            "<Logic><Command Line=\"Print 200.\"/></Logic>\n"));
    // The good reports are still there, so the failing one has to be the cause of the status.
    const ToolRun failing = Run("run-all --list '" + options_.ListFile + "' --out '" + out + "'");
    EXPECT_EQ(failing.Status, 1) << failing.Err;
    // The failure doesn't stop the others: both still print, and the line for 0T says why it
    // failed. 200 lies above 150, the highest print line.
    EXPECT_EQ(failing.Out, "02\tprinted\t1\n0M\tprinted\t1\n0T\terror\tReport 0T: print line 200 is outside 1 to 150\n");
    // Without an output folder the command line is refused, which is told apart from a failed
    // report by the status 2.
    EXPECT_EQ(Run("run-all --list '" + options_.ListFile + "'").Status, 2);
}

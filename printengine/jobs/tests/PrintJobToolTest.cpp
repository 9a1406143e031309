// print-job end to end: the shared object driven through its C interface, the
// pages printed to "file:" PDFs and read back with poppler.
#include "JobFiles.h"
#include "printengine/core/TextHelpers.h"
#include "printengine/core/tests/EndedJob.h"
#include "printengine/core/tests/PdfTools.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Drops stderr, so the tests compare only the result blocks on stdout. A test that wants the
// warnings has to build its own command line.
std::string printJob(const std::string& arguments) { return printJobTool() + " " + arguments + " 2>/dev/null"; }

// Directory order is unspecified, so the names are sorted to make them comparable. Names starting
// with a dot are included, which lets the tests notice hidden staged files.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives false both for a missing path and for a regular file, so it notices a node that was
// removed as well as one replaced by an ordinary file.
bool isCharacterDevice(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}
}  // namespace

TEST(PrintJobTool, AFixedReportPrintsItsPagesWithFootersAndItsOwnBytes)
{
    VxTempFolder folder;
    std::string body = "<tabs first=\"1\" last=\"7\" interval=\"1\"/>";
    for (int i = 1; i <= 200; ++i)
        body += "<line><![CDATA[Line " + std::to_string(i) + "\t" + (i == 7 ? "M\xFCller \x80 5" : "Name") + "\tend]]></line>\n";
    // With 66 rows a page, three pages hold at most 198 lines, so 200 lines need a fourth.
    // "Page%2p" has no blank of its own: the one in "Page 2" comes from padding the number to two
    // places.
    const std::string job = folder.Write(
        "fixed.xml", reportJob(body, "<pagesize height=\"11\" width=\"8.5\"/>"
                                     "<pagemargins top=\"0.25\" bottom=\"0.25\" left=\"0.25\" right=\"0.25\"/>"
                                     "<header center=\"Fixed report\" rule=\"yes\"/><footer right=\"Page%2p\"/>"
                                     "<fixed rows=\"66\" characters=\"96\"/>"));
    const std::string pdf = folder.File("r.pdf");
    const RunResult run = runTool(printJob("--output file:" + pdf + " " + job));
    EXPECT_EQ(run.out, "SUCCESS.\npages: 4\nreturn: \n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(pdfInfo(pdf, "Pages"), "4");
    const std::string text = pdfText(pdf);
    // Without all="yes" the first page has no footer.
    for (const char* footer : {"Page 2", "Page 3", "Page 4"})
        EXPECT_NE(text.find(footer), std::string::npos) << footer;
    EXPECT_NE(text.find("Müller € 5"), std::string::npos);
    EXPECT_NE(text.find("Line 200"), std::string::npos);
}

TEST(PrintJobTool, FailedJobsSayWhyAndSetTheExitStatus)
{
    VxTempFolder folder;
    const std::string good = folder.Write("good.xml", reportJob("<line>fine</line>"));
    // The unknown tag comes before any line, so this job is refused before it has content.
    const std::string misplaced = folder.Write("misplaced.xml", reportJob("<bogus/><line>a</line><line>b</line>"));
    // One run gets three jobs, the good one last. Each job gives its own result block in the order
    // of the arguments, and a failed one does not stop those after it.
    const RunResult run = runTool(printJob("--output file:" + folder.File("r.pdf") + " " + folder.File("missing.xml") +
                                           " " + misplaced + " " + good));
    EXPECT_EQ(run.out, "vxPrintEngine.XLMParser.PARSER_ERROR.UNKNOWN ERROR CODE:.-1.\npages: 0\nreturn: \n"
                       "vxPrintEngine.XLMParser.PARSER_ERROR.XML TAG IS NOT RECOGNIZED OR IS AT THE WRONG LEVEL.\n"
                       "pages: 0\nreturn: \n"
                       "SUCCESS.\npages: 1\nreturn: \n");
    // One failed job is enough for status 1, even though the last job succeeded.
    EXPECT_EQ(run.status, 1);
    // An option without its value ends with 2, which keeps a wrong command line apart from a
    // failed job.
    EXPECT_EQ(runTool(printJob("--output")).status, 2);
}

// Jobs the engine or the form engine refuses part way: the exception's text
// is the result line and the exit status says the job failed.
TEST(PrintJobTool, AJobTheEngineRefusesReportsItsTextAndExitsWithOne)
{
    VxTempFolder folder;
    // The second argument of reportJob supplies the settings. Here they hold a page size but
    // neither a fixed grid nor a font, so the engine has nothing to lay lines out with.
    const std::string noRows = folder.Write(
        "norows.xml", reportJob("<line>x</line>", "<pagesize height=\"11\" width=\"8.5\"/>"));
    const std::string noLabelSize = folder.Write(
        "nosize.xml", "<?xml version=\"1.0\"?><printjob><labels><settings><pagesize height=\"11\" width=\"8.5\"/>"
                      "</settings><addresslabel><line>JOHN DOE</line></addresslabel></labels></printjob>");
    const std::string field = "<field name=\"t\" page=\"1\" top=\"1\" bottom=\"1.2\" left=\"1\" right=\"3\"/>";
    const std::string page = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8.5in\" height=\"11in\"/>";
    folder.Write("good/layout.xml", "<layout>" + field + "</layout>");
    folder.Write("good/page1.svg", page);
    // The closing layout tag is left off. Everything else matches the good package, so only the
    // cut can cause the refusal.
    folder.Write("cut/layout.xml", "<layout>" + field);
    folder.Write("cut/page1.svg", page);
    // Both packages must build, the cut one too: its broken layout is to be noticed when print-job
    // reads the package, not when it is made.
    for (const char* name : {"good", "cut"})
        ASSERT_EQ(runTool(std::string(VX_PROGRAM_DIR) + "/make-form-package '" + folder.File(name) + "' '" +
                          folder.File(name) + ".zcf'").status, 0);
    const std::string data = folder.Write("data.xml", "<data><datum name=\"t\">\"X\"</datum></data>");
    // The same data without the closing tag, again the only difference from the good file.
    const std::string cutData = folder.Write("cut.xml", "<data><datum name=\"t\">\"X\"</datum>");

    struct Case {
        std::string arguments;
        const char* result;
    };
    // Each stamping case pairs one broken input with one whole one, so the expected text shows
    // which of the two was refused.
    const Case cases[] = {
        {noRows, "A report needs either rows and columns or a font face and size."},
        {noLabelSize, "Cannot create label engine without label size"},
        {"--stamp " + folder.File("cut.zcf") + " --data " + data, "FormFields::Parse(FILE *) error reading from file"},
        {"--stamp " + folder.File("good.zcf") + " --data " + cutData, "FormData::Parse(FILE *) error parsing XML"},
    };
    for (const Case& c : cases) {
        const RunResult run = runTool(printJob("--output file:" + folder.File("out.pdf") + " " + c.arguments));
        EXPECT_EQ(run.out, std::string(c.result) + "\npages: 0\nreturn: \n") << c.arguments;
        EXPECT_EQ(run.status, 1) << c.arguments;
    }
    // The same package and data whole print.
    const RunResult run =
        runTool(printJob("--output file:" + folder.File("out.pdf") + " --stamp " + folder.File("good.zcf") + " --data " + data));
    // Shows that the refusals above come from the cut files and not from the way the package or
    // the command is put together.
    EXPECT_EQ(run.out, "SUCCESS.\npages: 1\nreturn: \n");
    EXPECT_EQ(run.status, 0);
}

// SIGTERM while the PDF is being written: the run ends with 128 + 15, the
// file printed before stays as it was, and nothing of the unfinished one is
// left beside it.
TEST(PrintJobTool, EndedWhileWritingItKeepsTheOldPdfAndLeavesNoPart)
{
    VxTempFolder folder;
    std::string body;
    // Long enough that the job is still writing when the signal arrives.
    for (int i = 1; i <= 40000; ++i)
        body += "<line>Line " + std::to_string(i) + "</line>\n";
    const std::string job = folder.Write("job/long.xml", reportJob(body));
    const std::string pdf = folder.Write("out/r.pdf", "an older PDF");
    const EndedJob ended = endWhileWriting({printJobTool(), "--output", "file:" + pdf, job}, folder.File("out/"),
                                           folder.File("out"));
    // If the job finished first, the checks below would say nothing about an interrupted run, so
    // the test stops here.
    ASSERT_TRUE(ended.signalled) << "the job ended before its output was seen";
    // WIFEXITED has to hold: the program handles SIGTERM, cleans up and exits by itself with 128 +
    // 15 = 143, where an unhandled signal would show as WIFSIGNALED.
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 128 + SIGTERM) << ended.status;
    EXPECT_EQ(readFileText(pdf), "an older PDF");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.File("out")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"r.pdf"});
}

// A job that fails prints nothing anywhere: whatever made it fail (cut
// off, a tag out of place, a page spool that cannot grow), the output of
// the job before, a PDF or a raw driver's file, stays byte for byte, with
// nothing left beside it.
TEST(PrintJobTool, AFailedJobLeavesThePreviousOutputByteForByte)
{
    VxTempFolder folder;
    std::string body;
    // The same long report serves as the good run and as the job that outgrows the file size
    // limit, so it has to be larger than that limit. In POSIX sh, ulimit -f counts blocks of 512
    // bytes, which makes 64 of them 32 KiB.
    for (int i = 1; i <= 6600; ++i)
        body += "<line>Line " + std::to_string(i) + "</line>\n";
    const std::string good = folder.Write("job/good.xml", reportJob(body));
    const std::string whole = reportJob("<line>first</line><line>second</line>");
    // Half of the text ends before the closing tags, so the parser meets the end of the file
    // inside the document.
    const std::string cut = folder.Write("job/cut.xml", whole.substr(0, whole.size() / 2));
    // The wrong tag stands between two good lines, so the job has already taken in content when it
    // fails.
    const std::string misplaced = folder.Write("job/misplaced.xml", reportJob("<line>a</line><bogus/><line>b</line>"));
    const std::string pdf = folder.File("out/r.pdf"), text = folder.File("out/r.txt");
    fs::create_directories(folder.File("out"));
    // Both strings end with a blank so that a job's path can be appended directly.
    const std::string toPdf = "--output file:" + pdf + " ", toText = "--driver 'Plain Text Report Output' --output " + text + " ";
    // A file size limit the page spool outgrows; the signal ignored, so a
    // write past it fails instead of ending the process.
    const std::string spoolLimit = "trap '' XFSZ; ulimit -f 64; ";
    struct Case {
        const char* name;
        // goodRun and failingRun are arguments for print-job, except in the spool case, where
        // failingRun is a complete shell command starting with trap.
        std::string output, goodRun, failingRun;
    };
    const Case cases[] = {
        {"PDF, job cut off", pdf, toPdf + good, toPdf + cut},
        {"PDF, tag out of place", pdf, toPdf + good, toPdf + misplaced},
        {"PDF, page spool full", pdf, toPdf + good, spoolLimit + printJobTool() + " " + toPdf + good},
        {"raw file, job cut off", text, toText + good, toText + cut},
        {"raw file, tag out of place", text, toText + good, toText + misplaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty output folder, otherwise the names checked at the end
        // could be left over from the case before.
        fs::remove_all(folder.File("out"));
        fs::create_directories(folder.File("out"));
        // This run makes the previous output, which the failing run then has to leave alone.
        ASSERT_EQ(runTool(printJob(c.goodRun)).status, 0);
        const std::string before = readFileText(c.output);
        // Makes sure there is a real output to compare. Two empty files would be equal as well.
        ASSERT_GT(before.size(), 1000u);
        // rfind with position 0 tests for a prefix. The shell command goes into parentheses so
        // that the redirection covers all of it; printJob would put the tool's path in front of
        // trap and break it.
        const std::string failing =
            c.failingRun.rfind("trap", 0) == 0 ? "(" + c.failingRun + ") 2>/dev/null" : printJob(c.failingRun);
        const RunResult run = runTool(failing);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("pages: 0\n"), std::string::npos) << run.out;
        // Compared with == inside EXPECT_TRUE, so a difference prints the short message and not
        // two whole files.
        EXPECT_TRUE(readFileText(c.output) == before) << "the previous output changed";
        // Exactly one name may be left, so a staged file beside the output fails the case, hidden
        // or not.
        EXPECT_EQ(namesIn(folder.File("out")), std::vector<std::string>{fs::path(c.output).filename().string()});
    }
}

// A device is no file to replace: its node stays, the job is written into
// it, and a write that fails fails the job. The nodes are the test's own.
TEST(PrintJobTool, ADeviceOutputIsWrittenInPlaceAndAWriteErrorFailsTheJob)
{
    VxTempFolder folder;
    // On Linux, device 1,3 discards what is written to it and 1,7 refuses every write with "no
    // space left". The pair covers success and a write error without filling a disk.
    const std::string null = folder.File("null"), full = folder.File("full");
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 || ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "making device nodes needs root";
    const std::string job = folder.Write("job.xml", reportJob("<line>one line</line>"));
    const RunResult toNull = runTool(printJob("--output file:" + null + " " + job));
    EXPECT_EQ(toNull.out, "SUCCESS.\npages: 1\nreturn: \n");
    EXPECT_EQ(toNull.status, 0);
    const RunResult toFull = runTool(printJob("--output file:" + full + " " + job));
    // Only the start of the message is compared; the rest is shown if the check fails.
    EXPECT_EQ(toFull.out.rfind("Printing failed: ", 0), 0u) << toFull.out;
    EXPECT_EQ(toFull.status, 1);
    EXPECT_TRUE(isCharacterDevice(null));
    EXPECT_TRUE(isCharacterDevice(full));
    // Besides the job and the two nodes nothing may be in the folder, so no staged file was left
    // next to a device.
    EXPECT_EQ(namesIn(folder.Path()), (std::vector<std::string>{"full", "job.xml", "null"}));
}

// A face the system does not have prints in another, and the run says so,
// once, naming both; a face with a stand-in of its own widths (Arial) is
// no unknown face.
TEST(PrintJobTool, AnUnknownFontFaceIsNamedInAWarning)
{
    // The unknown face is used by two lines in each of two jobs, so a warning given per line or
    // per job would appear more than once.
    VxTempFolder folder;
    const std::string settings = "<pagesize height=\"11\" width=\"8.5\"/>"
                                 "<pagemargins top=\"0.25\" bottom=\"0.25\" left=\"0.25\" right=\"0.25\"/>";
    const std::string unknown = folder.Write(
        "unknown.xml", reportJob("<line>a</line><line>b</line>", settings + "<font face=\"NoSuchFace\" size=\"10\"/>"));
    const std::string arial =
        folder.Write("arial.xml", reportJob("<line>a</line>", settings + "<font face=\"Arial\" size=\"10\"/>"));
    const std::string pdf = folder.File("f.pdf");
    // The expected text stops at the opening quote of the second face, because which face steps in
    // depends on the fonts at hand.
    const std::string warning = "The font face \"NoSuchFace\" is not installed: its text prints in \"";
    // The order of the redirections matters: stderr is first joined to the captured output, then
    // stdout alone is thrown away. The other way round both would be lost.
    const RunResult run = runTool(printJobTool() + " --output file:" + pdf + " " + unknown + " " + unknown + " 2>&1 >/dev/null");
    EXPECT_EQ(run.status, 0);
    const size_t at = run.out.find(warning);
    EXPECT_NE(at, std::string::npos) << run.out;
    // The search goes on one character after the first hit, so any second warning is found.
    EXPECT_EQ(run.out.find(warning, at + 1), std::string::npos) << "named twice: " << run.out;
    const RunResult known = runTool(printJobTool() + " --output file:" + pdf + " " + arial + " 2>&1 >/dev/null");
    EXPECT_EQ(known.out.find("The font face"), std::string::npos) << known.out;
}

// A raw driver's output is written beside its target: SIGTERM takes the
// staged file with it and ends the run with 128 + 15, SIGKILL leaves it and
// the next run removes it; the target keeps its bytes until a run succeeds.
TEST(PrintJobTool, AKilledRunsStagedOutputGoesWithTheNextRun)
{
    VxTempFolder folder;
    std::string body;
    for (int i = 1; i <= 40000; ++i)
        body += "<line>Line " + std::to_string(i) + "</line>\n";
    const std::string job = folder.Write("job/long.xml", reportJob(body));
    const std::string text = folder.Write("out/r.txt", "older bytes");
    // The signal test starts the program from this list of arguments, so the driver name with its
    // blanks needs no shell quotes here, unlike in the command near the end.
    const std::vector<std::string> run = {printJobTool(), "--driver", "Plain Text Report Output", "--output", text, job};
    // SIGTERM comes first because it leaves nothing behind. SIGKILL comes last, so its staged file
    // is still there for the small job to remove.
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        // The staged file has a hidden name in the target's own folder, starting with .r.txt.part-
        // for the target r.txt.
        const EndedJob ended = endWhileWriting(run, folder.File("out/.r.txt.part-"), folder.File("out"), signal);
        ASSERT_TRUE(ended.signalled) << "the job ended before its output was seen";
        // SIGKILL cannot be caught, so the process dies by the signal itself. After SIGTERM it
        // exits normally with 143.
        if (signal == SIGKILL)
            EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == SIGKILL) << ended.status;
        else
            EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 128 + signal) << ended.status;
        EXPECT_EQ(readFileText(text), "older bytes");
        // Two names are the target and the staged file that SIGKILL left; after SIGTERM only the
        // target remains.
        EXPECT_EQ(namesIn(folder.File("out")).size(), signal == SIGKILL ? 2u : 1u);
    }
    const std::string little = folder.Write("job/little.xml", reportJob("<line>new bytes</line>"));
    EXPECT_EQ(runTool(printJob("--driver 'Plain Text Report Output' --output " + text + " " + little)).status, 0);
    // The successful run has removed the leftover as well as replaced the target, so a single name
    // is left.
    EXPECT_EQ(namesIn(folder.File("out")), std::vector<std::string>{"r.txt"});
    EXPECT_NE(readFileText(text).find("new bytes"), std::string::npos);
}

TEST(PrintJobTool, ListsPrintersAndLayouts)
{
    EXPECT_EQ(runTool(printJob("--layouts label")).out, "Address Labels 30-up 2 5/8 x 1 in\nShipping Labels 10-up 4 x 2 in\n");
    EXPECT_EQ(runTool(printJob("--layouts report")).out, "");
    VxTempFolder folder;
    // The folder offers one driver file, whose alias is the name shown under Text Output. CSV and
    // gdi are listed although no file here describes them.
    folder.Write("text.toi", "[Alias]\nPlain Text\n");
    EXPECT_EQ(runTool(printJob("--drivers " + folder.Path() + " --list")).out,
              "\tCSV\nGDI:\n\tgdi\nBar Code:\nDot Matrix:\nText Output:\n\tPlain Text\n");
}

TEST(PrintJobTool, TrayTagsFillTheLabelsOfALetterSheet)
{
    VxTempFolder folder;
    const std::string sheet = folder.Write("tags.xsl", tagStylesheet());
    // Eleven tags are one more than a sheet takes, which forces a second page holding TAG11 alone.
    const std::string job = folder.Write("tags.xml", tagDocument(sheet, 11));
    const std::string pdf = folder.File("t.pdf");
    const RunResult run = runTool(printJob("--fo --output file:" + pdf + " " + job));
    EXPECT_EQ(run.out, "SUCCESS.\npages: 2\nreturn: \n");
    const std::map<std::string, Word> first = wordsOnPage(pdf, 1);
    // The checks below use at(), which throws for a missing word, so the tags they need are
    // asserted first.
    ASSERT_TRUE(first.count("TAG01") && first.count("TAG02") && first.count("TAG03") && first.count("TAG10"));
    // A point is 1/72 in; the page is rendered at 600 dots an inch.
    EXPECT_NEAR(first.at("TAG01").x / 72, 1.96875 + 0.1, 0.01) << "left margin 1.0 + 0.96875, region 0.1";
    // TAG02 is one column to the right of TAG01 on the same row, and TAG03 starts the next row
    // below TAG01. The sheet is thus filled across, two tags a row, five rows of 1.9375 in. The
    // tolerance of 0.005 in is three dots at 600 an inch.
    EXPECT_NEAR((first.at("TAG02").x - first.at("TAG01").x) / 72, 3.28125, 0.005);
    EXPECT_NEAR(first.at("TAG02").y, first.at("TAG01").y, 0.5);
    EXPECT_NEAR((first.at("TAG03").y - first.at("TAG01").y) / 72, 1.9375, 0.005);
    EXPECT_NEAR(first.at("TAG03").x, first.at("TAG01").x, 0.5);
    EXPECT_EQ(first.count("TAG11"), 0u);
    const std::map<std::string, Word> second = wordsOnPage(pdf, 2);
    ASSERT_EQ(second.count("TAG11"), 1u);
    EXPECT_NEAR(second.at("TAG11").x, first.at("TAG01").x, 0.5) << "the eleventh tag starts a new sheet";
    EXPECT_NEAR(second.at("TAG11").y, first.at("TAG01").y, 0.5);
}

TEST(PrintJobTool, FormattingObjectsWithoutMastersSayWhich)
{
    VxTempFolder folder;
    // Three documents fail for three reasons: a page sequence without a layout master set, a
    // document that names no stylesheet, and a file that does not exist. The expected blocks
    // follow that order.
    const std::string job = folder.Write(
        "bad.fo", "<?xml version=\"1.0\"?><fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\">"
                  "<fo:page-sequence><fo:flow><fo:block>x</fo:block></fo:flow></fo:page-sequence></fo:root>");
    const std::string noSheet = folder.Write("nosheet.xml", "<?xml version=\"1.0\"?><tags><tag>x</tag></tags>");
    const RunResult run = runTool(printJob("--fo --output file:" + folder.File("x.pdf") + " " + job + " " + noSheet +
                                           " " + folder.File("missing.xml")));
    EXPECT_EQ(run.out, "vxPrintEngine.foParser.PARSER_ERROR.MISSING_LAYOUT_MASTER_SET.\npages: 0\nreturn: \n"
                       "vxPrintEngine.foParser.PARSER_ERROR.STYLESHEET_PARSING_ERROR.\npages: 0\nreturn: \n"
                       "vxPrintEngine.foParser.PARSER_ERROR.LIBXML_PARSING_ERROR.\npages: 0\nreturn: \n");
    EXPECT_EQ(run.status, 1);
}

// A bare stylesheet name is looked for in the program folder's reports/, not
// in the current folder: print-job and the library are copied into a
// program folder of the test's own.
TEST(PrintJobTool, ABareStylesheetNameIsReadFromTheProgramFoldersReports)
{
    VxTempFolder folder;
    // The program and its library are copied into the same folder, so the reports/ folder beside
    // them is the one this test fills.
    const fs::path program = folder.File("program");
    fs::create_directories(program / "reports");
    fs::copy_file(printJobTool(), program / "print-job");
    fs::copy_file(std::string(VX_PROGRAM_DIR) + "/libvxPrintEngine.so", program / "libvxPrintEngine.so");
    folder.Write("program/reports/tags.xsl", tagStylesheet());
    // A decoy of the same name in the current folder. It is no stylesheet, so the job would not
    // succeed if this one were picked.
    folder.Write("work/tags.xsl", "<not-a-stylesheet/>");
    const std::string job = folder.Write("work/tags.xml", tagDocument("tags.xsl", 3));
    // The run starts inside work, so the job and t.pdf are relative to it. The fonts are named
    // explicitly because the copied program folder has none of its own.
    const RunResult run = runTool("cd '" + folder.File("work") + "' && '" + (program / "print-job").string() +
                                  "' --fonts " + VX_PROGRAM_DIR + "/fonts --fo --output file:t.pdf tags.xml 2>/dev/null");
    EXPECT_EQ(run.out, "SUCCESS.\npages: 1\nreturn: \n");
    // TAG03 is the last of the three tags, so finding it shows the real stylesheet was applied to
    // the whole document.
    EXPECT_NE(pdfText(folder.File("work/t.pdf")).find("TAG03"), std::string::npos);
}

// Outside XML may name local files in entities; they are not read, in the
// process's first job or in a later one, and a stylesheet may not write files.
TEST(PrintJobTool, DocumentsReadNoEntitiesAndStylesheetsWriteNoFiles)
{
    VxTempFolder folder;
    const std::string secret = folder.Write("secret.txt", "SECRETWORD");
    const std::string sheet = folder.Write("tags.xsl", tagStylesheet());
    // Declares an external entity pointing to the file with the secret word. The second document
    // uses it in its text as A&leak;B, where the word would appear if the entity were read.
    const std::string doctype = "<!DOCTYPE tags [<!ENTITY leak SYSTEM \"file://" + secret + "\">]>\n";
    const std::string plain = folder.Write("plain.xml", tagDocument(sheet, 2));
    const std::string entity = folder.Write("entity.xml", tagDocument(sheet, 2, doctype, "A&leak;B"));
    // The extra element asks the stylesheet processor to write a second file while transforming.
    const std::string writer = folder.Write(
        "writer.xsl", tagStylesheet("<exsl:document href=\"" + folder.File("written.txt") + "\">x</exsl:document>"));
    const std::string writes = folder.Write("writes.xml", tagDocument(writer, 1));

    // Both jobs write the same PDF, so what is read back belongs to the second, which is the
    // entity document in both pairs. The pairs differ in what the process did before it: an
    // ordinary document or the same entity.
    for (const std::string& jobs : {plain + " " + entity, entity + " " + entity}) {
        const std::string pdf = folder.File("e.pdf");
        const RunResult run = runTool(printJob("--fo --output file:" + pdf + " " + jobs));
        EXPECT_EQ(run.out, "SUCCESS.\npages: 1\nreturn: \nSUCCESS.\npages: 1\nreturn: \n");
        const std::string text = pdfText(pdf);
        // Finding a tag first proves that the page has readable text, so the absence of the secret
        // word means something.
        EXPECT_NE(text.find("TAG02"), std::string::npos);
        EXPECT_EQ(text.find("SECRETWORD"), std::string::npos);
    }
    const RunResult run = runTool(printJob("--fo --output file:" + folder.File("w.pdf") + " " + writes));
    EXPECT_EQ(run.out, "vxPrintEngine.foParser.PARSER_ERROR.UNKNOWN ERROR CODE:.8.\npages: 0\nreturn: \n");
    // Failing the job is not enough: the file must not have been made on the way either.
    EXPECT_FALSE(fs::exists(folder.File("written.txt")));
}

// Every file a job makes holds subscribers' names and addresses: a PDF, a
// raw driver's file and label files are readable by their owner alone,
// whatever the umask lets, as backups and exports are.
TEST(PrintJobTool, EveryFileAJobMakesIsItsOwnersAlone)
{
    VxTempFolder folder;
    const std::string report = folder.Write("report.xml", reportJob("<line>Ann Smith, 1 Main St</line>"));
    const std::string labels = folder.Write(
        "labels.xml", "<?xml version=\"1.0\"?><printjob><labels><postallabel automation=\"yes\"><subscriber>1"
                      "</subscriber><name>ANN SMITH</name><address>1 MAIN ST</address><city>SPRINGFIELD</city>"
                      "<state>IL</state><zip5>62701</zip5></postallabel></labels></printjob>");
    struct Case {
        const char* name;
        std::string arguments;  // the output in the folder of the case's name
    };
    const Case cases[] = {
        {"pdf", "--output file:" + folder.File("pdf/r.pdf") + " " + report},
        {"raw", "--driver 'Plain Text Report Output' --output " + folder.File("raw/r.txt") + " " + report},
        {"labels", "--driver CSVHN --output " + folder.File("labels/labels.csv") + " " + labels},
    };
    // This mask alone would leave a new file at 0666 & ~022 = 0644, readable by all. A result of
    // 0600 therefore has to come from the program, which inherits the mask.
    const mode_t mask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes into a folder of its own, so every name found there was made by that
        // job.
        fs::create_directories(folder.File(c.name));
        const RunResult run = runTool(printJob(c.arguments));
        EXPECT_EQ(run.status, 0) << run.out;
        // Without a file the loop below would check nothing and the case would pass.
        ASSERT_FALSE(namesIn(folder.File(c.name)).empty());
        for (const std::string& name : namesIn(folder.File(c.name))) {
            struct stat status {};
            ASSERT_EQ(::stat(folder.File(std::string(c.name) + "/" + name).c_str(), &status), 0);
            // The mask 07777 strips the file type and keeps the permission and special bits, so a
            // stray setuid or sticky bit fails the check too.
            EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
        }
    }
    ::umask(mask);
}

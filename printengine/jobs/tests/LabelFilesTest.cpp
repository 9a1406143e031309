// Label jobs written as label files: split files by list section, headers,
// CR LF line ends, the parser's own CSV rows, and the program's extra
// postal label children.
#include "JobFiles.h"
#include "LibraryParser.h"
#include "printengine/core/PrintEngine.h"
#include "printengine/core/tests/ZintDump.h"
#include "printengine/jobs/XMLParser.h"
#include "printengine/jobs/vxPrintJobs.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

namespace {
// Binary mode keeps CR and LF as they are in the file. A file that can't be opened reads as an
// empty string, so a missing file shows up later as zero lines.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The body must be in windows-1252 as declared: a character such as 0xFC goes in as one byte.
std::string labelsJob(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<printjob><labels>" + body + "</labels></printjob>\n";
}

// The subscriber number is repeated in the name, so a record can be traced to its label:
// subscriber 3 prints as NAME 3. The extra elements go in last, inside the label.
std::string postal(const std::string& subscriber, const std::string& section, const std::string& extra = "")
{
    return "<postallabel automation=\"yes\"><subscriber>" + subscriber + "</subscriber><name>NAME " + subscriber +
           "</name><address>1 MAIN ST</address><city>SPRINGFIELD</city><state>IL</state><zip5>62701</zip5>"
           "<section>" + section + "</section>" + extra + "</postallabel>";
}

// The order of the members matters. They are destroyed from the last to the first, so the parser
// is freed while its engine still exists, and the folder goes after both.
struct FileJob {
    VxTempFolder folder;
    PrintEngine engine;
    LibraryXMLParser made;
    // Bound to the parser that made owns, so it must be declared after made.
    XMLParser& parser = *made;
    std::string output;
    FileJob(const std::string& driver, const std::string& name)
    {
        output = folder.File(name);
        // An EXPECT, since the ASSERT macros can't be used in a constructor. A failed selection is
        // reported and the test goes on.
        EXPECT_EQ(engine.selectPrinter(driver, output), 0);
        parser.SetPrintEngine(&engine);
    }
    // Returns the parser's last message, "SUCCESS." for a good job. The address of parser is the
    // very handle that new_XMLParser gave, which is why the flat function takes it.
    std::string parse(const std::string& text)
    {
        parser.Parse(folder.Write("job.xml", text));
        char buffer[1024];
        xml_GetLastErrorMessage(&parser, buffer, sizeof buffer);
        return buffer;
    }
};

// The lines of a label file, each of which must end with CR LF.
std::vector<std::string> crlfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // For "A\r\n\r\n" the first LF is at 2 and gives "A"; start moves to 3, the next LF is at 4,
    // and the length 4 - 3 - 1 = 0 gives an empty line.
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        // Testing end > start first keeps the look at the byte before from reaching into the
        // previous line.
        EXPECT_TRUE(end > start && bytes[end - 1] == '\r') << "line " << lines.size() + 1 << " ends with CR LF";
        lines.push_back(bytes.substr(start, end - start - 1));
    }
    // Bytes after the last LF are not among the returned lines, so this check is what reports
    // them.
    EXPECT_EQ(start, bytes.size()) << "nothing after the last line end";
    return lines;
}
}  // namespace

TEST(LabelFiles, SplitLb2FilesBySection)
{
    FileJob job("LB2N", "out.lb2");
    // No label of the job is in section 7, so this file can only be a leftover, and the run has to
    // remove it.
    job.folder.Write("out-7.lb2", "stale");
    // The four codes join to the 20 digits 00 270 123456 200800001, which the bar line is checked
    // against below, together with the 11 digits of postnet.
    const std::string imb = "<imbcid>00</imbcid><imstid>270</imstid><immid>123456</immid><imsn>200800001</imsn>"
                            "<postnet>62701123401</postnet>";
    // The sections come as 2, 2, 5, 2, so section 2 is taken up again after another one. Its file
    // must gain the fourth label and not start anew.
    ASSERT_EQ(job.parse(labelsJob(postal("1", "2", imb) + postal("2", "2") + postal("3", "5") + postal("4", "2"))),
              "SUCCESS.");
    EXPECT_FALSE(std::filesystem::exists(job.folder.File("out-7.lb2")));
    // With split files, nothing is written under the output's own name.
    EXPECT_FALSE(std::filesystem::exists(job.output));

    const std::vector<std::string> two = crlfLines(readBytes(job.folder.File("out-2.lb2")));
    // Three records of 16 lines each.
    ASSERT_EQ(two.size(), 48u);
    EXPECT_EQ(two[0], "000001");
    EXPECT_EQ(two[16], "000002");
    // Records are numbered through the whole job, not per file: the third record here is the
    // fourth label, and number 3 is in the file of section 5.
    EXPECT_EQ(two[32], "000004");
    for (int record = 0; record < 3; ++record)
        for (int line = 4; line < 14; ++line)
            EXPECT_EQ(two[static_cast<size_t>(record * 16 + line)].size(), 45u);
    EXPECT_EQ(two[6], "NAME 1" + std::string(39, ' '));
    EXPECT_EQ(two[14], zintIntelligentMailLetters("00270123456200800001", "62701123401"));
    EXPECT_EQ(two[30], "") << "no tracking code, an empty bar line";

    const std::vector<std::string> five = crlfLines(readBytes(job.folder.File("out-5.lb2")));
    ASSERT_EQ(five.size(), 16u);
    EXPECT_EQ(five[0], "000003");
}

TEST(LabelFiles, CsvWithHeaderReadsBackWithPythonCsv)
{
    FileJob job("CSVH", "out.csv");
    // Windows-1252: u with diaeresis is the one byte 0xFC.
    const std::string name = "<name>M\xFCller, \"Jo\"</name>";
    // The label has the break mark # and the package number 42. With the flag set to true, the
    // number is expected in the row, which the script below finds in column 11.
    const std::string replace = "<break>#</break><package>42</package>"
                                "<replace_break_with_bundle_number_in_csv_file>true"
                                "</replace_break_with_bundle_number_in_csv_file><permit line=\"1\">\"P1\"</permit>";
    ASSERT_EQ(job.parse(labelsJob("<postallabel>" + name + "<city>X</city>" + replace + "</postallabel>" +
                                  postal("2", "1") + postal("3", "1"))),
              "SUCCESS.");
    const std::string bytes = readBytes(job.output);
    // In UTF-8 the letter would be two bytes, so this shows that the file keeps the job's
    // encoding.
    EXPECT_NE(bytes.find("M\xFC" "ller"), std::string::npos) << "one byte for the u";
    const std::vector<std::string> lines = crlfLines(bytes);
    ASSERT_EQ(lines.size(), 4u);
    // Counting commas works on the header because its names contain none. The first label's name
    // has a comma inside its quotes, so the rows are left to a real CSV reader.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ',') + 1, 37);

    const std::string script = job.folder.Write(
        "read.py",
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='cp1252')))\n"
        "print(len(rows), len(rows[1]), rows[1][2]==u'M\\u00fcller, \"Jo\"', rows[1][11], rows[2][0]=='', rows[0][36])\n");
    // In order: four rows, 37 columns, the name with its comma and quotes intact, the package
    // number, an empty first column for the second label, and the last header name.
    EXPECT_EQ(runTool("python3 '" + script + "' '" + job.output + "'").out, "4 37 True 42 True FULL_IMBC\n");
}

TEST(LabelFiles, Js2AndLb2xFiles)
{
    FileJob js2("JS2", "out.js2");
    ASSERT_EQ(js2.parse(labelsJob(postal("1", "1") + postal("2", "1"))), "SUCCESS.");
    const std::string bytes = readBytes(js2.output);
    // The header is 41 bytes: the 0x1E that opens a record, 10 zeros, 10 blanks, 7 zeros, 12
    // blanks and a closing 0x1D.
    const std::string header = std::string("\x1E") + std::string(10, '0') + std::string(10, ' ') + std::string(7, '0') +
                               std::string(12, ' ') + "\x1D";
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x1E'), 3) << "the header and two records";
    // One belongs to the header, which leaves 26 for the two records.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x1D'), 27);
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    EXPECT_NE(bytes.find(std::string("\x1E") + "0000000002"), std::string::npos);

    FileJob lb2x("LB2X", "out.lb2x");
    ASSERT_EQ(lb2x.parse(labelsJob(postal("1", "1") + postal("2", "3"))), "SUCCESS.");
    const std::vector<std::string> lines = crlfLines(readBytes(lb2x.output));
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[14], "000002");
}

TEST(LabelFiles, CsvRowsOfOtherLabels)
{
    FileJob job("CSV", "out.csv");
    // One label of each other kind, and one row for each without a header, so the row number
    // follows the order of the labels here.
    ASSERT_EQ(job.parse(labelsJob(
                  "<textlabel break=\"yes\"><line>A</line><line>B \"q\"</line></textlabel>"
                  "<sacklabel i2of5=\"1234\" sack=\"S1\" destination=\"D\" sort=\"SO\" origin=\"O\" zip=\"627\"/>"
                  "<traylabel i2of5=\"5678\" tray=\"T1\" break=\"1\"/>"
                  "<addresslabel planet=\"PL\" postnet=\"62701\"><line>1</line><line>2</line><line>3</line><line>4</line>"
                  "<line>5</line><line>6</line><line>7</line><line>8</line></addresslabel>")),
              "SUCCESS.");
    const std::vector<std::string> lines = crlfLines(readBytes(job.output));
    ASSERT_EQ(lines.size(), 4u);
    // A quote inside a field is doubled, and the break attribute becomes a last field of #.
    EXPECT_EQ(lines[0], "\"A\",\"B \"\"q\"\"\",\"#\"");
    // This label has no break, and its last field is there but empty.
    EXPECT_EQ(lines[1], "\"1234\",\"S1\",\"D\",\"SO\",\"O\",\"627\",\"\"");
    // Attributes the label lacks still take up their empty fields, so the columns keep their
    // places.
    EXPECT_EQ(lines[2], "\"\",\"5678\",\"T1\",\"\",\"\",\"\",\"\",\"\",\"#\"");
    // The planet code comes first and postnet last, with room for seven lines between them.
    EXPECT_EQ(lines[3], "\"PL\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"62701\"") << "the eighth line dropped";
}

TEST(LabelFiles, PostalLabelsPrintOnLabelPages)
{
    VxTempFolder folder;
    PrintEngine engine;
    engine.setFontDirectory(std::string(VX_PROGRAM_DIR) + "/fonts");
    ASSERT_EQ(engine.selectPrinter("gdi", "file:" + folder.File("labels.pdf")), 0);
    // A parser made directly, not through the C interface, so the result is read with
    // GetErrorCode() and not with a flat function.
    XMLParser parser;
    parser.SetPrintEngine(&engine);
    // Three labels fit across exactly: 2 x 2.75 + 2.625 = 8.125 in, and the two margins of 0.1875
    // make 8.5. Two labels therefore stay in the first row of one page.
    const std::string settings = "<settings><pagesize height=\"11\" width=\"8.5\"/>"
                                 "<pagemargins top=\"0.5\" bottom=\"0.5\" left=\"0.1875\" right=\"0.1875\"/>"
                                 "<labelsize width=\"2.625\" height=\"1\"/><labelspacing width=\"2.75\" height=\"1\"/>"
                                 "<font size=\"8\"/></settings>";
    parser.Parse(folder.Write("job.xml", labelsJob(settings + postal("1", "1", "<carrt>C001</carrt>") + postal("2", "1"))));
    EXPECT_EQ(parser.GetErrorCode(), 0);
    ASSERT_EQ(engine.getPageCount(), 1);
    // The document is finished here, before its text is read back from the PDF.
    engine.printDoc();
    const std::string text = pdfText(folder.File("labels.pdf"));
    EXPECT_NE(text.find("NAME 1"), std::string::npos);
    EXPECT_NE(text.find("C001"), std::string::npos);
    EXPECT_NE(text.find("SPRINGFIELD IL 62701"), std::string::npos);
}

// ---- split jobs through print-job ----------------------------------------------

namespace {
// Section 1 comes back after section 2, so its file must hold labels 1 and 3, and the other file
// label 2.
const std::string kSplitJob = labelsJob(postal("1", "1") + postal("2", "2") + postal("3", "1"));

// Maps each regular file's path, relative to the folder, to its bytes, so two snapshots can be
// compared. Folders and device nodes are left out.
std::map<std::string, std::string> filesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = readBytes(entry.path().string());
    return files;
}
}  // namespace

// A split job names its section files from the output's own name, in its own
// folder: folders whose names a cut at the path's last dot would reach keep
// every byte, and the stale files it removes are its own folder's.
TEST(LabelFiles, ASplitJobWritesAndRemovesInItsOwnFolderOnly)
{
    VxTempFolder folder;
    // The output has no extension, so the last dot of its path is in the folder name. A cut there
    // would turn v1.2/labels into v1-1.2/labels for section 1, which is the first of the namesakes
    // below.
    folder.Write("v1.2/labels", "an earlier single file");
    // The job has no section 3, so this file must be gone after the run.
    folder.Write("v1.2/labels-3.csv", "an earlier run's third section");
    for (const char* namesake : {"v1-1.2", "v1-2.2", "v1-3.2"})
        folder.Write(std::string(namesake) + "/labels", std::string("kept in ") + namesake);
    const std::string job = folder.Write("jobs/job.xml", kSplitJob);
    // Taken after the last write and before the run, so that differences between the snapshots
    // come from the tool.
    std::map<std::string, std::string> before = filesIn(folder.Path());
    const RunResult run = runTool(printJobTool() + " --driver CSVHN --output '" + folder.File("v1.2/labels") + "' '" +
                                  job + "' 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "SUCCESS.\npages: 0\nreturn: \n");
    std::map<std::string, std::string> after = filesIn(folder.Path());
    for (const char* namesake : {"v1-1.2/labels", "v1-2.2/labels", "v1-3.2/labels", "jobs/job.xml"}) {
        // A namesake that was removed reads as an empty string here and fails the comparison.
        // Those that were checked are erased, so the count below covers just the output's folder.
        EXPECT_EQ(after[namesake], before[namesake]) << namesake;
        after.erase(namesake);
    }
    // The count of two also proves that the earlier single file and the stale third section are
    // gone.
    ASSERT_EQ(after.size(), 2u) << "only the two sections' files in the output's folder";
    const std::vector<std::string> one = crlfLines(after["v1.2/labels-1.csv"]);
    const std::vector<std::string> two = crlfLines(after["v1.2/labels-2.csv"]);
    // The header and labels 1 and 3; the other file has the header and label 2.
    ASSERT_EQ(one.size(), 3u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(one[0].substr(0, 8), "OEL,KEY,") << "each section file has its header";
    EXPECT_EQ(two[0], one[0]);
    EXPECT_NE(one[2].find("NAME 3"), std::string::npos);
    EXPECT_NE(two[1].find("NAME 2"), std::string::npos);
}

// A pipe, a device or a descriptor is one stream, and a split job's sections
// are files of their own, each with its header: such an output is refused
// before anything is written, and no file is made beside it.
TEST(LabelFiles, ASplitJobToAPipeOrADeviceIsRefusedBeforeAnyWrite)
{
    VxTempFolder folder;
    const std::string job = folder.Write("job.xml", kSplitJob);
    const std::string tool = printJobTool() + " --driver CSVHN --output ";
    const std::string errors = folder.File("errors.txt");
    const bool root = ::geteuid() == 0;
    // The node gets a folder of its own, so that whatever the run might leave beside it can be
    // counted.
    const std::string full = folder.File("devices/full");
    std::filesystem::create_directories(folder.File("devices"));
    if (root) {
        // Major 1, minor 7 is Linux's full device, where a write fails for lack of space.
        ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
    }
    struct Case {
        const char* name;
        std::string command;
        bool runs;
    };
    // Standard error goes to a file, so that the pipe carries the result lines alone and the
    // refusal can be read separately. The redirection empties that file for each run. Process
    // substitution belongs to bash, while popen() runs sh, hence the bash -c.
    const Case cases[] = {
        {"a pipe by process substitution",
         "bash -c \"" + tool + ">(cat) '" + job + "'\" 2>'" + errors + "'", true},
        {"the standard output, a pipe, by /proc/self/fd/1", tool + "/proc/self/fd/1 '" + job + "' 2>'" + errors + "'", true},
        {"the standard output, a pipe, by /dev/stdout", tool + "/dev/stdout '" + job + "' 2>'" + errors + "'", true},
        // Needs root to make the node; the test's own, so a failure leaves nothing in /dev.
        {"a full device's node", tool + "'" + full + "' '" + job + "' 2>'" + errors + "'", root},
        {"/dev/full", tool + "/dev/full '" + job + "' 2>'" + errors + "'", root},
    };
    // Section files a run makes in /dev are taken away again.
    std::vector<std::string> madeInDev;
    // Only names that do not exist yet are noted, so a file that was already in /dev is neither
    // blamed on the runs nor removed.
    for (const char* name : {"/dev/full-1.csv", "/dev/full-2.csv", "/dev/stdout-1.csv", "/dev/stdout-2.csv"})
        if (!std::filesystem::exists(name))
            madeInDev.push_back(name);
    const std::string refusal = ": it is a pipe, a device or an open descriptor, not a file in a folder.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.runs) {
            std::cout << "skipped (making a device node needs root): " << c.name << std::endl;
            continue;
        }
        const RunResult run = runTool(c.command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "vxPrintEngine.XLMParser.PARSER_ERROR.UNKNOWN ERROR CODE:.-1.\npages: 0\nreturn: \n")
            << "the result lines alone reach the pipe";
        // Printed to standard error, so it is looked up in the file and not in run.out.
        const std::string said = readBytes(errors);
        EXPECT_NE(said.find(refusal), std::string::npos) << said;
    }
    // The node itself is no regular file and is not counted, so zero is right with or without
    // root.
    EXPECT_EQ(filesIn(folder.File("devices")).size(), 0u) << "no file beside the device";
    for (const std::string& name : madeInDev) {
        // An EXPECT, so the removal below still runs after a failure. Removing a name that does
        // not exist does no harm.
        EXPECT_FALSE(std::filesystem::exists(name)) << "made in /dev";
        std::filesystem::remove(name);
    }
}

// Report engine timings, run by hand from the program folder:
//   bench-reports
// 1. A cold LoadReportCatalog (the first in the process) over 127
//    definition files of a realistic size, written to a temporary folder,
//    with the categories of the program database.
// 2. 10^6 FormatReportFieldValue calls over a mix of value kinds.
// 3. A memory-only report program printing 100,000 lines: the interpreter,
//    line composition and the print-job writers, into PrintJobLines.
// Prints the time of each and the process's peak memory after each.
#include "platform/fb/VxFBEngine.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/run/TextReportStart.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmProgram.h"

#include <sys/resource.h>

#include "bench/reports/BenchClock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;
using benchclock::PeakKilobytes;
using benchclock::Seconds;

// A definition with 30 questions, 150 template lines, 40 fields and 200
// statements, like the larger reports.
void WriteDefinition(const fs::path& file, const std::string& id, int n)
{
    std::ofstream out(file);
    // The second category runs from 2 to 7: n = 5 gives Category07, n = 6 gives Category02. It
    // can't be 1, which would repeat the Category01 attribute and make the XML malformed. Each
    // fifth report also gets a CRSubDivision of three parts instead of "0".
    out << "<Report\n  Name=\"Report " << n << "\"\n  AlphaReportID=\"" << id << "\"\n  Format=\"List\"\n"
        << "  CharactersPerInch=\"12\"\n  LinesPerInch=\"6\"\n  CharactersPerLine=\"132\"\n  LinesPerPage=\"66\"\n"
        << "  BottomLine=\"60\"\n  BlankLabelsPerPackage=\"0\"\n  NumberOfLabelsAcross=\"1\"\n"
        << "  EachLableDiffernt=\"No\"\n  NorthSouthLabels=\"No\"\n  Category01=\"Yes\"\n  Category0" << (n % 6 + 2)
        << "=\"Yes\"\n  CRSubDivision=\"" << (n % 5 == 0 ? "8,J,K" : "0") << "\"\n  ArchiveFileName=\"a,b,c\"\n"
        << "  OutputReportType=\"\">\n<Questions Format=\"QPv2\">\n";
    for (int q = 1; q <= 30; ++q)
        out << "<Question Number=\"" << q << "\" QuestionString=\"Question " << q
            << "\" AnswerType=\"String\" LengthOfAnswer=\"20\" DefaultAnswer=\"answer\"/>\n";
    out << "</Questions>\n<Template Format=\"QPv2\">\n";
    for (int line = 1; line <= 150; ++line)
        out << "<Item Number=\"" << line << "\" String=\"Line " << line << " ....................................\"/>\n";
    out << "</Template>\n<Fields Format=\"QPv2\">\n";
    for (int f = 1; f <= 40; ++f)
        out << "<Item Line=\"" << f << "\" Column=\"1\" Field=\"Af5\" IndexFieldOrValue=\"\" IndexValue=\"0\" "
            << "MaxLength=\"30\" Decimals=\"0\" EditMask=\"\"/>\n";
    out << "</Fields>\n<Logic Format=\"QPv2\">\n";
    // The same statement 200 times: the volume of logic matters here, not its variety, as these
    // definitions are loaded but not run.
    for (int s = 0; s < 200; ++s)
        out << "<Command Line=\"If Af15 = 1 Then Add 1 To Rmf2 3.\"/>\n";
    out << "</Logic>\n</Report>\n";
}

// 100,000 numbered lines with a counter, a text and a dollar amount.
void WriteMemoryProgram(const fs::path& file)
{
    std::ofstream out(file);
    // The three fields share one template line without overlapping: columns 6 to 14, 17 to 36 and
    // 38 to 55. The text is moved once, before the loop. The loop tests before it increments, so a
    // counter starting at 0 prints 1 to 100,000. The second counter adds these up to
    // 5,000,050,000, which as $5,000,050,000.00 takes 17 of its 18 places. The less-than sign is
    // written as an entity because the statement stands in an XML attribute.
    out << "<Report Name=\"Lines\" AlphaReportID=\"3V\" Format=\"List\" CharactersPerInch=\"12\" LinesPerInch=\"6\" "
        << "CharactersPerLine=\"80\" LinesPerPage=\"66\" BottomLine=\"60\" BlankLabelsPerPackage=\"0\" "
        << "NumberOfLabelsAcross=\"1\" EachLableDiffernt=\"No\">\n"
        << "<Template><Item String=\"Line                                                    \"/></Template>\n"
        << "<Fields><Item Line=\"1\" Column=\"6\" Field=\"Rmf2\" IndexFieldOrValue=\"1\" IndexValue=\"0\" "
        << "MaxLength=\"9\" Decimals=\"0\" EditMask=\",\"/><Item Line=\"1\" Column=\"17\" Field=\"Rmf3\" "
        << "IndexFieldOrValue=\"1\" IndexValue=\"0\" MaxLength=\"20\" Decimals=\"0\" EditMask=\"\"/>"
        << "<Item Line=\"1\" Column=\"38\" Field=\"Rmf2\" IndexFieldOrValue=\"2\" IndexValue=\"0\" MaxLength=\"18\" "
        << "Decimals=\"2\" EditMask=\"$$,\"/></Fields>\n"
        << "<Logic><Command Line=\"Move {Subscriber|line} To Rmf3 1.\"/>"
        << "<Command Line=\"While Rmf2 1 &lt; {100000} Do Increment Rmf2 1. Add Rmf2 1 To Rmf2 2. Print 1. End.\"/>"
        << "</Logic>\n</Report>\n";
}

}  // namespace

int main()
{
    PrepareEmbeddedEngine();
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
    // that ends with them.
    std::string pattern = (fs::temp_directory_path() / "vxbench-reports-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    int n = 0;
    for (const std::string& id : ReportIDs())
        WriteDefinition(folder / ("qprprt" + id + ".xml"), id, ++n);
    // Must come before LoadReportCatalog, which is then timed on the generated definitions.
    SetReportsFolder(folder.string());

    TPdmProgram program;
    // Created ahead of the timing because the catalog takes its categories from the program
    // database; its own start-up is not part of the figure.
    program.DataModuleCreate();
    TReportExecute exec;
    // Nothing before this point may load the catalog, or the figure would no longer be a cold one.
    const auto catalogStart = Clock::now();
    LoadReportCatalog(exec);
    const double catalogSeconds = Seconds(catalogStart);
    std::printf("LoadReportCatalog (cold, 127 files, %zu entries): %.3f s\n", ReportCatalog->size(), catalogSeconds);

    const std::int32_t longInt = -1234567;
    const TReal6Bytes real = ValueToReal6(12345.678L);
    const double dollars = 98765.4321;
    const TPackedDate date = PackDate(2024, 2, 29);
    // The first byte is the length of the text: 5, for the five letters after it.
    const std::uint8_t text[] = {5, 'S', 'm', 'i', 't', 'h'};
    std::string out;
    std::size_t characters = 0;
    const auto formatStart = Clock::now();
    for (int i = 0; i < 1000000; ++i) {
        // The remainder deals the calls out evenly, 200,000 to each of the five kinds. The numeric
        // kinds pass width and decimals packed together; the date and the text pass a bare width
        // of 10.
        switch (i % 5) {
        case 0: FormatReportFieldValue(fmtLongInt | fmtCommas | fmtTrailingSign, &longInt, WidthDecimals(12, 0), out); break;
        case 1: FormatReportFieldValue(fmtReal6 | fmtFloatingDollar, &real, WidthDecimals(12, 2), out); break;
        case 2: FormatReportFieldValue(fmtDouble | fmtCommas, &dollars, WidthDecimals(14, 2), out); break;
        case 3: FormatReportFieldValue(fmtDateMDY, &date, 10, out); break;
        default: FormatReportFieldValue(fmtText, text, 10, out); break;
        }
        // Adding up the lengths and printing the sum makes use of every result, so the formatting
        // can't be dropped as work without effect. It also shows whether two runs produced the
        // same amount of text.
        characters += out.size();
    }
    const double formatSeconds = Seconds(formatStart);
    std::printf("FormatReportFieldValue x 1,000,000 (%zu characters): %.3f s\n", characters, formatSeconds);
    std::printf("Peak memory: %ld KB\n", PeakKilobytes());

    // Written after the catalog load, so this extra file in the same folder has no part in that
    // timing.
    WriteMemoryProgram(folder / "lines.xml");
    ReportCtrlFlds entry;
    entry.AlphaReportID = "3V";
    entry.Format = "LIST";
    entry.LinesPerInch = 6;
    entry.LinesPerPage = 66;
    // Points at a local entry, hence the reset to nullptr before main returns. The entry repeats
    // the 6 lines per inch and 66 lines per page of the definition.
    CurrentReport = &entry;
    TReportExecute& run = ReportExecute;
    run.Quiet = true;
    // The clock also covers reading and compiling the definition, not just the printing of its
    // lines.
    const auto programStart = Clock::now();
    CompileReportDefinition((folder / "lines.xml").string(), ReportImage);
    PrepareReportProgram(run, false);
    // Replaces whatever the job held with its start line, before the run begins to add to it.
    run.PrintJobLines = {PrintJobStartLine()};
    BeginTextReportRun(run);
    RunReportProgram(run);
    EndTextReportRun(run);
    const double programSeconds = Seconds(programStart);
    std::size_t bytes = 0;
    for (const std::string& line : run.PrintJobLines)
        bytes += line.size() + 2;
    std::printf("Memory-only program, 100,000 printed lines (%zu job lines, %zu bytes): %.3f s\n",
                run.PrintJobLines.size(), bytes, programSeconds);
    // Shows the third line from the end: of 10 job lines, the one at index 7. The job must hold at
    // least three lines, as the subtraction is unsigned and would wrap below that.
    std::printf("Last line: %s\n", run.PrintJobLines[run.PrintJobLines.size() - 3].c_str());
    // A peak never falls, so this figure includes the memory that the catalog and the formatting
    // had already needed.
    std::printf("Peak memory: %ld KB\n", PeakKilobytes());
    CurrentReport = nullptr;
    // With an error code remove_all reports a failure there instead of throwing, so a leftover
    // folder doesn't end the program abnormally after its figures are out.
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}

// Report 02 (the Subscriber List) run as the print dialog runs it, over a
// generated list, printed to a PDF file; run by hand from the program folder:
//   bench-report-run [subscribers]          (default 100000)
// Prints the time of each phase (gathering, the program's run, printing),
// the job's size and the process's peak memory, then, beside them, the
// print-job tool on the saved job and isql-fb reading the same rows.
#include "foundation/system/VxOsUtil.h"
#include "platform/fb/VxFBEngine.h"
#include "printing/module/TReportPrintingBridge.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/run/ReportGathering.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/gather/run/GatherReportData.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "tools/make-sample-list/SampleList.h"

#include "bench/reports/BenchClock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;
using benchclock::PeakKilobytes;
using benchclock::Seconds;

// Both times are set from inside RunReportOutput: the first by the gatherer that main installs,
// the second by TTimedPrinting. A phase that is not reached leaves its 0.
double GatherSeconds = 0, PrintSeconds = 0;
// The figures; the print library's own notes go to standard error.
std::FILE* Out = stdout;
std::size_t JobLines = 0, JobBytes = 0;

// The bridge, timing the print.
class TTimedPrinting : public TReportPrintingBridge {
public:
    using TReportPrintingBridge::TReportPrintingBridge;
    // Counts the job before starting the clock, so PrintSeconds covers the inherited PrintJob
    // alone. The counting still falls within the total and so shows up in the run's share. The
    // result goes back unchanged, so RunReportOutput sees what it would see from the plain bridge.
    bool PrintJob(TReportEngineKind engine, bool xslFo, const std::string& name, const TVxLines& lines,
                  const std::string& jobFile, std::string& returnValues) override
    {
        JobLines = lines.size();
        for (const std::string& line : lines)
            JobBytes += line.size() + 2;
        const auto start = Clock::now();
        const bool printed = TReportPrintingBridge::PrintJob(engine, xslFo, name, lines, jobFile, returnValues);
        PrintSeconds = Seconds(start);
        return printed;
    }
};

// The time includes starting the shell and the tool itself. A failing command is named on Out and
// its time is still returned; as the caller prints only afterwards, the failure stands just above
// its figure.
double TimedCommand(const std::string& command)
{
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(Out, "failed: %s\n", command.c_str());
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int subscribers = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Anything still buffered has to leave before descriptor 1 changes its target, or it would
    // come out on standard error.
    std::fflush(stdout);
    // The duplicate must be made before the dup2 below: it keeps the original standard output open
    // for the figures, while whatever the print library writes to descriptor 1 goes to standard
    // error.
    Out = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    const fs::path folder = fs::temp_directory_path() / ("bench-report-run-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    TSampleListOptions options;
    options.ListFile = (folder / "Run.zcl").string();
    options.TemplateFile = GetProgramDir() + "/listmeta.zcb";
    options.Count = subscribers;
    auto start = Clock::now();
    MakeSampleList(options);
    std::fprintf(Out, "Sample list of %d subscribers: %.1f s\n", subscribers, Seconds(start));

    TPdmProgram program;
    program.DataModuleCreate();
    TPdmList list;
    list.OpenList(options.ListFile);
    TReportExecute& exec = ReportExecute;
    exec.Quiet = true;
    LoadReportCatalog(exec);
    CurrentReport = FindReportByID("02");
    ReportSort.Silent = ReportSort.NoMessages = true;
    // Wraps the ordinary gatherer to time it from within the run; the records and the unattended
    // flag pass through untouched.
    SetReportGatherer([](TReportExecute& x, bool unattended) {
        const auto begin = Clock::now();
        TGatheredRecords records = GatherRecordsForReport(x, unattended);
        GatherSeconds = Seconds(begin);
        return records;
    });
    TPdmPrinting printing;
    printing.DataModuleCreate(GetProgramDir());
    printing.SetPopUpErrors(false);
    TTimedPrinting bridge(printing);
    const std::string pdf = (folder / "02.pdf").string(), job = (folder / "02.xml").string();
    TPrintEngine& engine = printing.ReportPrintEngine1;
    // The PDF goes out through the printer name, while PrintFileName below names the job file.
    // Both come from the one run, and print-job reads the job file again later.
    engine.RawPrinter->PrinterName = "file:" + pdf;
    engine.PageLayoutKind = 2;
    engine.PrinterDriver = "gdi";
    engine.Preview = false;
    engine.PopUpErrors = false;
    // The engine gets the address of a local object, so main takes it back with nullptr once the
    // run is over.
    SetReportPrinting(&bridge);

    TvxPrintChoices choices;
    ResetPrintChoices(choices);
    choices.NoQuestions = true;
    choices.ReportID = choices.OutputReportID = "02";
    choices.ReportTitle = "Subscriber List";
    choices.PrintScope = 1;
    choices.PrintToFile = true;
    choices.PrintFileName = job;
    start = Clock::now();
    const int result = RunReportOutput(exec, choices);
    const double total = Seconds(start);
    std::fprintf(Out, "RunReportOutput (result %d): %.1f s\n", result, total);
    // The middle figure is what remains after the two measured phases: a total of 10.0 s with 3.0
    // s gathering and 4.0 s printing gives 3.0 s. It therefore holds everything else
    // RunReportOutput does.
    std::fprintf(Out, "  gathering: %.1f s\n  run: %.1f s\n  printing to PDF: %.1f s\n", GatherSeconds,
                total - GatherSeconds - PrintSeconds, PrintSeconds);
    std::fprintf(Out, "  job: %zu lines, %zu bytes\n", JobLines, JobBytes);
    std::fprintf(Out, "Peak memory: %.1f MB\n", static_cast<double>(PeakKilobytes()) / 1024.0);
    SetReportPrinting(nullptr);
    // The list is committed and closed here because isql-fb opens the same file from a process of
    // its own.
    list.ibtList.Commit();
    list.CloseList();

    const std::string bin = GetProgramDir();
    // Prints to a second PDF, so the first one is left as the run made it. The single quotes keep
    // a path with spaces in one piece for the shell.
    std::fprintf(Out, "print-job on the saved job: %.1f s\n",
                TimedCommand("'" + bin + "/print-job' --output 'file:" + (folder / "again.pdf").string() + "' '" +
                             job + "' > /dev/null 2>&1"));
    const std::string sql = (folder / "rows.sql").string();
    std::FILE* script = std::fopen(sql.c_str(), "w");
    std::fprintf(script, "select ADDRESS_ID, NAME_LAST, NAME_FIRST, ADDR1, CITY, STATE, ZIP, RENEWAL_DATE "
                         "from TBL_ADDRESS order by NAME_LAST, NAME_FIRST;\n");
    // Closing writes out the buffered statement; isql-fb would otherwise find an empty or partial
    // script.
    std::fclose(script);
    std::fprintf(Out, "isql-fb reading the rows: %.1f s\n",
                TimedCommand("isql-fb -q -i '" + sql + "' '" + options.ListFile + "' > /dev/null 2>&1"));
    // Only now can the folder go, since both commands read files in it.
    fs::remove_all(folder);
    std::fclose(Out);
    return 0;
}

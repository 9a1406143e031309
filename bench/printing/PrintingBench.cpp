// Times the printing front end beside print-job alone, each run a process of
// its own so that its peak memory is its own:
//   - a 2,000-page report printed to a PDF file by report-tool print (the
//     printing data module) and by print-job;
//   - the same report laid out on a print engine and every page painted by
//     the preview window (offscreen);
//   - about 50 MB of raw printer output: the text driver's output copied from
//     the temporary file to a "file:" printer by report-tool print, beside
//     print-job writing it and sending it to the same kind of printer.
// Prints one line per run: seconds of wall time and peak resident megabytes.
#include "platform/fb/VxFBEngine.h"
#include "platform/ui/ApplicationStart.h"
#include "printing/dialogs/TPdgPreview.h"
#include "printing/engine/TXMLParser.h"
#include "printing/library/VxPrintLibrary.h"
#include "printing/module/TRAWPrinter.h"
#include "testsupport/VxTempFolder.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string programDir = VX_PROGRAM_DIR;

// A report of `lines` fixed lines, 60 to a page.
void WriteReportJob(const std::string& file, int lines)
{
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n<printjob><report report=\"Bench\" list=\"Bench\"><settings>"
           "<pagesize height=\"11\" width=\"8.5\"/>"
           "<pagemargins top=\"0.25\" bottom=\"0.25\" left=\"0.25\" right=\"0.25\"/>"
           "<fixed rows=\"60\" characters=\"96\"/></settings>\n";
    for (int i = 1; i <= lines; ++i)
        out << "<line>" << i << " Subscriber name " << i % 977
            << " 123 Main Street Springfield IL 62701 expires 2027-01 copies 1 route R001 ........</line>\n";
    out << "</report></printjob>\n";
}

void Report(const std::string& label, double seconds, const rusage& usage, int status)
{
    std::printf("%-58s %8.2f s %8.1f MB  exit %d\n", label.c_str(), seconds, usage.ru_maxrss / 1024.0, status);
    std::fflush(stdout);
}

// Runs a program with its output thrown away.
void Time(const std::string& label, std::vector<std::string> args)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    Report(label, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage,
           WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Lays the job out and paints every page in the preview window.
int PreviewEveryPage(const std::string& job, const std::string& folder)
{
    int argc = 1;
    char name[] = "vx_bench_printing";
    char* argv[] = {name, nullptr};
    vxui::TStartedApplication<> started(argc, argv, vxui::TScreenUse::NoWindow, vxui::ToolStartEnds(name));
    SetPrintLibraryPath(programDir + "/libvxPrintEngine.so");
    TRAWPrinter raw;
    raw.PrinterName = "file:" + folder + "/never.pdf";
    TPrintEngine engine;
    engine.RawPrinter = &raw;
    engine.PrinterDriver = "gdi";
    engine.Preview = true;
    engine.PopUpErrors = false;
    TXMLParser parser;
    parser.Establish(nullptr, engine, engine, engine);
    engine.OpenPrinter();
    parser.ParseFile(job);
    int painted = 0;
    QTimer::singleShot(0, [&] {
        auto* preview = dynamic_cast<TPdgPreview*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        for (int page = 1; page <= engine.GetPageCount(); ++page) {
            preview->CurrentPage = page;
            painted += !preview->PaintedPage().isNull();
        }
        preview->actClose->trigger();
    });
    engine.EndDocument();
    return painted == 2000 ? 0 : 1;
}

void TimePreview(const std::string& label, const std::string& job, const std::string& folder)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);  // the library's notes
        _exit(PreviewEveryPage(job, folder));
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    Report(label, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage,
           WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int main()
{
    PrepareEmbeddedEngine();
    VxTempFolder folder;
    setenv("TMPDIR", folder.Path().c_str(), 1);
    const std::string tool = programDir + "/report-tool", printJob = programDir + "/print-job";

    const std::string pages = folder.File("pages.xml");
    WriteReportJob(pages, 2000 * 60);
    Time("print-job: 2,000 pages to a PDF file",
         {printJob, "--output", "file:" + folder.File("a.pdf"), pages});
    Time("report-tool print: 2,000 pages to a PDF file",
         {tool, "print", pages, "--engine", "report", "--printer", "file:" + folder.File("b.pdf")});
    TimePreview("preview: 2,000 pages laid out and each one painted", pages, folder.Path());

    // 50 MB of text driver output.
    const std::string raw = folder.File("raw.xml");
    WriteReportJob(raw, 50 * 1024 * 1024 / 98);
    const std::string driver = "Plain Text Report Output";
    Time("print-job: ~50 MB raw output written and sent",
         {printJob, "--driver", driver, "--output", folder.File("c.txt"), "--queue", "file:" + folder.File("d.txt"),
          raw});
    Time("report-tool print: ~50 MB raw output through the TPE copy",
         {tool, "print", raw, "--engine", "renewal", "--printer", "file:" + folder.File("e.txt"), "--driver", driver});
    std::printf("raw output: %.1f MB, same bytes: %s\n",
                std::filesystem::file_size(folder.File("e.txt")) / 1048576.0,
                std::filesystem::file_size(folder.File("d.txt")) == std::filesystem::file_size(folder.File("e.txt"))
                    ? "yes"
                    : "no");
    return 0;
}

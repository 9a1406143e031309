// Times the print library against plain Cairo, in one run:
//   labels  50,000 and 100,000 address labels (30 a sheet, with Intelligent
//           Mail bars) laid out and printed to a PDF file;
//   report  a 100,000-line report printed to a PDF file;
// each beside a plain Cairo program writing the same texts, in the same
// faces, at the same places, to a PDF. Every job runs in a child process of
// its own, so its peak resident memory is its own. Then 300 small jobs run
// on one engine and the resident memory after each is compared.
// Each comparison runs five rounds, the two sides alternating. Prints one
// line a round; exits 1 when a figure misses its bound: the library's time at
// most 1.3 times plain Cairo's (for labels in every round, for the report in
// its best round against plain Cairo's best), its peak memory at most
// 100 MB, its peak with 100,000 labels less than 5 % above its peak with
// 50,000, resident growth over the 300 jobs 5 MB.
#include "printengine/core/EngineFonts.h"
#include "printengine/core/IntelligentMailBarcode.h"
#include "printengine/core/PrintEngine.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
const int reportLines = 100000;
const int smallJobs = 300;
const std::string fontFolder = std::string(VX_PROGRAM_DIR) + "/fonts/";

// ---- the texts both sides write ------------------------------------------

std::vector<std::string> labelLines(int i)
{
    char tracking[32];
    std::snprintf(tracking, sizeof tracking, "00270123456%09d", 100000000 + i);
    return {"",
            "Subscriber number " + std::to_string(i),
            std::to_string(100 + i % 9000) + " Main Street Apt " + std::to_string(i % 40),
            "Springfield IL 62701-1234",
            "", "", "", "", "",
            std::string(tracking) + "62701123401"};
}

std::string reportLine(int i)
{
    char line[128];
    std::snprintf(line, sizeof line, "%7d  SUBSCRIBER %-24d  SPRINGFIELD IL 62701  EXPIRES 2027-%02d  %8.2f", i, i,
                  i % 12 + 1, (i % 10000) / 100.0);
    return line;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---- the print library ----------------------------------------------------

void labelsThroughLibrary(int labelCount, const std::string& pdf)
{
    PrintEngine pe;
    pe.setFontDirectory(fontFolder);
    pe.selectPrinter("gdi", "file:" + pdf);
    pe.setPageMargins(0.5, 0.5, 0.1875, 0.1875);
    pe.setLabelSize(2.625, 1);
    pe.setLabelSpacing(2.75, 1);
    pe.setLabelMargins(0.06, 0.04, 0.12, 0.08);
    pe.createLabelEngine(across);
    for (int i = 0; i < labelCount; ++i) {
        const std::vector<std::string> v = labelLines(i);
        const std::string lines[10] = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
        pe.addAddressLabel(lines, false);
    }
    pe.noMoreLabels();
    pe.printDoc();
    pe.closePrinter();
}

void reportThroughLibrary(const std::string& pdf)
{
    PrintEngine pe;
    pe.setFontDirectory(fontFolder);
    pe.selectPrinter("gdi", "file:" + pdf);
    pe.setPageMargins(0.5, 0.5, 0.5, 0.5);
    pe.setFontFaceAndSize("Mono", 9);
    pe.createReportEngine();
    for (int i = 0; i < reportLines; ++i)
        pe.addReportLine(reportLine(i));
    pe.endDoc();
    pe.printDoc();
    pe.closePrinter();
}

// ---- plain Cairo ------------------------------------------------------------

cairo_font_face_t* faceFromFile(FT_Library library, const std::string& path, FT_Face& face)
{
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return nullptr;
    return cairo_ft_font_face_create_for_ft_face(face, 0);
}

cairo_font_face_t* faceFromFontconfig(const char* family)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(pattern);
    FcPatternDestroy(match);
    return face;
}

void showAt(cairo_t* cr, double x, double y, const std::string& text)
{
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

void labelsThroughCairo(int labelCount, const std::string& pdf)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face barFace;
    cairo_font_face_t* bars = faceFromFile(library, fontFolder + "usps4cb.ttf", barFace);
    cairo_font_face_t* text = faceFromFontconfig("DejaVu Sans Mono:bold");
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 612, 792);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < labelCount; ++i) {
        if (i > 0 && i % 30 == 0)
            cairo_show_page(cr);
        const double x = 72 * (0.1875 + (i % 3) * 2.75 + 0.12);
        const double y = 72 * (0.5 + (i % 30) / 3 + 0.06);
        const std::vector<std::string> v = labelLines(i);
        cairo_set_font_face(cr, text);
        cairo_set_font_size(cr, 11);
        for (int line = 1; line <= 3; ++line)
            showAt(cr, x, y + 11 * line, upper(v[static_cast<size_t>(line)]));
        cairo_set_font_face(cr, bars);
        cairo_set_font_size(cr, 16);
        showAt(cr, x, y + 62, encodeIntelligentMail(v[9]));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(text);
    cairo_font_face_destroy(bars);
    FT_Done_Face(barFace);
    FT_Done_FreeType(library);
}

void reportThroughCairo(const std::string& pdf)
{
    cairo_font_face_t* text = faceFromFontconfig("DejaVu Sans Mono");
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 612, 792);
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, text);
    cairo_set_font_size(cr, 9);
    // As many lines a page as the library's report sets in this face.
    const int perPage = 59;
    for (int i = 0; i < reportLines; ++i) {
        if (i > 0 && i % perPage == 0)
            cairo_show_page(cr);
        showAt(cr, 36, 36 + 12.2 * (i % perPage + 1), reportLine(i));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(text);
}

// ---- measuring ----------------------------------------------------------

// Time is the child's processor time (user and system): on a shared machine
// the wall clock measures the neighbours as much as the job.
struct Run {
    double seconds = 0;
    double wallSeconds = 0;
    double peakMB = 0;
    int pages = 0;
};

int pdfPages(const std::string& pdf)
{
    std::string command = "pdfinfo '" + pdf + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    int pages = 0;
    char line[512];
    while (p && std::fgets(line, sizeof line, p))
        if (std::strncmp(line, "Pages:", 6) == 0)
            pages = std::atoi(line + 6);
    if (p)
        pclose(p);
    return pages;
}

// Runs job in a child process; its time, peak memory and the PDF it wrote.
Run inChild(const std::function<void(const std::string&)>& job, const std::string& pdf)
{
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The report engine says on standard output where each page ends.
        if (std::FILE* quiet = std::freopen("/dev/null", "w", stdout))
            (void)quiet;
        job(pdf);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    run.seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (fs::exists(pdf))
        run.pages = pdfPages(pdf);
    fs::remove(pdf);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.seconds = -1;
    return run;
}

double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// 300 one-page label jobs on one engine, as the program runs them; the
// resident memory after the tenth job and after the last.
void smallJobsOnOneEngine(const std::string& pdf, double& afterTen, double& afterAll)
{
    PrintEngine pe;
    for (int job = 1; job <= smallJobs; ++job) {
        pe.setFontDirectory(fontFolder);
        pe.selectPrinter("gdi", "file:" + pdf);
        pe.setPageMargins(0.5, 0.5, 0.1875, 0.1875);
        pe.setLabelSize(2.625, 1);
        pe.setLabelSpacing(2.75, 1);
        pe.setLabelMargins(0.06, 0.04, 0.12, 0.08);
        pe.createLabelEngine(across);
        for (int i = 0; i < 30; ++i) {
            const std::vector<std::string> v = labelLines(job * 30 + i);
            const std::string lines[10] = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
            pe.addAddressLabel(lines, false);
        }
        pe.noMoreLabels();
        pe.printDoc();
        pe.closePrinter();
        if (job == 10)
            afterTen = residentMB();
    }
    afterAll = residentMB();
    fs::remove(pdf);
}

const int rounds = 5;

// Runs both sides in alternating rounds; prints a line a round and whether
// the bounds were met: in every round, or by the least time of each side.
// The largest peak of the library's rounds goes to peakMB.
bool compare(const std::string& name, const std::function<void(const std::string&)>& library,
             const std::function<void(const std::string&)>& cairo, const std::string& pdf, bool everyRound,
             double& peakMB)
{
    bool met = true;
    peakMB = 0;
    double bestOurs = 1e9, bestTheirs = 1e9;
    for (int round = 1; round <= rounds; ++round) {
        const Run ours = inChild(library, pdf);
        const Run theirs = inChild(cairo, pdf);
        const double ratio = ours.seconds / theirs.seconds;
        std::printf("%-14s round %d  library %5.2f s cpu (%5.2f s wall) %5.1f MB peak %5d pages | plain Cairo %5.2f s "
                    "cpu (%5.2f s wall) %5.1f MB peak %5d pages | time ratio %.2f\n",
                    name.c_str(), round, ours.seconds, ours.wallSeconds, ours.peakMB, ours.pages, theirs.seconds,
                    theirs.wallSeconds, theirs.peakMB, theirs.pages, ratio);
        std::fflush(stdout);
        met &= ours.seconds > 0 && theirs.seconds > 0 && ours.peakMB <= 100 && ours.pages == theirs.pages;
        if (everyRound)
            met &= ratio <= 1.3;
        peakMB = std::max(peakMB, ours.peakMB);
        bestOurs = std::min(bestOurs, ours.seconds);
        bestTheirs = std::min(bestTheirs, theirs.seconds);
    }
    if (!everyRound) {
        std::printf("%-14s best rounds: time ratio %.2f\n", name.c_str(), bestOurs / bestTheirs);
        met &= bestOurs / bestTheirs <= 1.3;
    }
    return met;
}
}  // namespace

int main()
{
    const std::string pdf =
        (fs::temp_directory_path() / ("vx-bench-print-" + std::to_string(::getpid()) + ".pdf")).string();
    bool met = true;
    double peak50 = 0, peak100 = 0;
    for (int labels : {50000, 100000}) {
        double& peak = labels == 50000 ? peak50 : peak100;
        met &= compare("labels " + std::to_string(labels / 1000) + "k",
                       [labels](const std::string& out) { labelsThroughLibrary(labels, out); },
                       [labels](const std::string& out) { labelsThroughCairo(labels, out); }, pdf, true, peak);
    }
    const double growth = (peak100 - peak50) / peak50 * 100;
    std::printf("labels         library peak %.1f MB at 50,000, %.1f MB at 100,000 (growth %.1f %%)\n", peak50, peak100,
                growth);
    met &= growth < 5;
    double reportPeak = 0;
    met &= compare("report", reportThroughLibrary, reportThroughCairo, pdf, false, reportPeak);
    double afterTen = 0, afterAll = 0;
    smallJobsOnOneEngine(pdf, afterTen, afterAll);
    std::printf("jobs    %d label jobs on one engine: resident %.1f MB after 10, %.1f MB after %d (growth %.1f MB)\n",
                smallJobs, afterTen, afterAll, smallJobs, afterAll - afterTen);
    met &= afterAll - afterTen <= 5.0;
    std::printf("%s\n", met ? "all bounds met" : "a bound was missed");
    return met ? 0 : 1;
}

// Lays out 50,000 address labels (3 across, 2.625 x 1 in, with Intelligent
// Mail lines) on the Cairo page engine, as a close of issue does; optionally
// also prints them to a PDF file. Reports the time and the peak resident
// memory of the process.
#include "printengine/core/PrintEngine.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
// Lays out the same 50,000 generated labels in two runs, one stopping at the page layout and one
// also printing to a PDF. Each run builds its own engine, selects a file printer, sets the label
// geometry, adds the labels and reads the page count before any printing. The PDF is measured and
// then deleted.
const int labelCount = 50000;

// The process id keeps benchmarks running at the same time from sharing a file.
std::string pdfPath()
{
    return (std::filesystem::temp_directory_path() / ("vx-bench-labels-" + std::to_string(::getpid()) + ".pdf")).string();
}

void layOutLabels(PrintEngine& pe)
{
    pe.setPageMargins(0.5, 0.5, 0.1875, 0.1875);
    pe.setLabelSize(2.625, 1);
    // Spacing is the step from one label to the next: 2.75 less the 2.625 width leaves 0.125 in
    // between columns, while rows touch.
    pe.setLabelSpacing(2.75, 1);
    pe.setLabelMargins(0.06, 0.04, 0.12, 0.08);
    pe.createLabelEngine(across);
    for (int i = 0; i < labelCount; ++i) {
        char tracking[32];
        // Starting at 100000000 keeps the serial at nine digits, making 20 with the prefix; the
        // ZIP digits added below bring it to 31.
        std::snprintf(tracking, sizeof tracking, "00270123456%09d", 100000000 + i);
        const std::string lines[10] = {"",
                                       "Subscriber number " + std::to_string(i),
                                       std::to_string(100 + i % 9000) + " Main Street Apt " + std::to_string(i % 40),
                                       "Springfield IL 62701-1234",
                                       "", "", "", "", "",
                                       std::string(tracking) + "62701123401"};
        pe.addAddressLabel(lines, false);
    }
    pe.noMoreLabels();
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LayOut50000AddressLabels(benchmark::State& state)
{
    const bool print = state.range(0) != 0;
    const std::string pdf = pdfPath();
    int pages = 0;
    for (auto _ : state) {
        PrintEngine pe;
        pe.setFontDirectory(std::string(VX_PROGRAM_DIR) + "/fonts");
        pe.selectPrinter("gdi", "file:" + pdf);
        layOutLabels(pe);
        pages = pe.getPageCount();
        if (print)
            pe.printDoc();
    }
    // The size has to be read before the file is removed.
    if (print && std::filesystem::exists(pdf))
        state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(pdf)) / (1024.0 * 1024.0);
    std::filesystem::remove(pdf);
    state.counters["labels"] = labelCount;
    state.counters["pages"] = pages;
    state.counters["peak_rss_MB"] = peakMegabytes();
}
}  // namespace

// Layout alone is registered first because peak memory never falls within a process: the printing
// run reports at least this run's peak.
BENCHMARK(BM_LayOut50000AddressLabels)->Arg(0)->ArgName("print")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LayOut50000AddressLabels)->Arg(1)->ArgName("print")->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();

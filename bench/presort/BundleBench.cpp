// Packages of one ZIP: a single record of n pieces cut into packages of 10,
// the walk that splits most often. Reports the resident peak of the process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <sys/resource.h>

#include "presort/bundles/VxPackageSortOrders.h"
#include "presort/bundles/VxPackages.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "tools/make-postal-tables/SyntheticMailing.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

namespace {

// Writes the tables on the first call only; later calls, from either size, share them and their
// folder. path is declared before tables because the code that fills tables sets it.
const SyntheticPostalTables& SmallTables(std::string& folder) {
    static std::string path;
    static const SyntheticPostalTables tables = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxbundles-XXXXXX").string();
        path = mkdtemp(pattern.data());
        return WriteSyntheticPostalTables(path);
    }();
    folder = path;
    return tables;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Each pass builds a new engine and table with the timer paused, because the walk splits the
// records in place and a used table would leave less to do. Only the sort and the package making
// are timed.
void BM_BundleOneZip(benchmark::State& state) {
    double before = -1, walk = 0;
    std::string folder;
    const SyntheticPostalTables& tables = SmallTables(folder);
    const std::int32_t pieces = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TVxPostalSort engine(folder);
        engine.AddOptionLine("[Sorting Flags]");
        std::istringstream lines(SyntheticOptionLines(tables, 'S', 'F'));
        std::string line;
        // The first line is read and dropped, as the heading was already added by hand; the second
        // is taken as the flags line.
        std::getline(lines, line);
        std::getline(lines, line);
        engine.AddOptionLine(line.c_str());
        TVxPresortContext& ctx = engine.Context();
        ctx.OptionsList->CurrentSortFlags()->MaxPiecesPerPackage = 10;
        ctx.SortRules->PackageMinimum = 9;
        auto& addresses = ctx.AddressList->Items;
        for (std::int32_t i = 0; i < pieces; ++i) {
            TVxAddress a;
            a.Zip = tables.Zips[5];
            addresses.push_back(a);
        }
        auto r = std::make_unique<TVxPostalSortTableRec>();
        r->Zip = tables.Zips[5];
        r->ListNumber = 1;
        r->Pieces = pieces;
        r->RecordNumber = 1;
        ctx.SortTable->Records.push_back(std::move(r));
        ctx.SortTable->Records.push_back(std::make_unique<TVxPostalSortTableRec>(TVxPostalSortTable::EndMarker()));
        // -1 marks the value as not yet taken. It is read once the first input stands, so walk_MB
        // leaves out the addresses and the tables.
        if (before < 0) before = PeakMegabytes();
        state.ResumeTiming();
        SortTable(ctx, CompareFiveDigit);
        TVxPackageMaker(ctx).MakeLevelPackages(6);
        state.PauseTiming();
        // Kept from the first pass that raises the peak; later passes can reuse freed memory and
        // would show little.
        if (walk == 0) walk = PeakMegabytes() - before;
        state.ResumeTiming();
        // Includes the end marker, so it is one more than the real records.
        state.counters["records"] = static_cast<double>(ctx.SortTable->Records.size());
    }
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["walk_MB"] = walk;  // what the first walk added to the process's peak
}

}  // namespace

// At 10 pieces a package the sizes give about 3000 and 6000 packages; a walk of linear cost should
// take about twice as long on the second.
BENCHMARK(BM_BundleOneZip)->Arg(30000)->Arg(60000)->Unit(benchmark::kMillisecond);

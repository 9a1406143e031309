// Presort engine benchmarks over national-size synthetic postal tables
// (about 42,000 ZIPs): reading the reference files, and creating engines,
// which share the tables loaded once per process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <chrono>
#include <sys/resource.h>

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/outputs/VxPostalSortSteps.h"
#include "tools/make-postal-tables/SyntheticMailing.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

namespace {

// Times reading the postal tables, creating engines, single lookups and a full sort, against one
// generated set of 42,000 ZIPs. The set is written to a temporary folder on the first Get() and
// deleted when the process ends. Each benchmark calls Get() before its timed loop, so writing the
// files is not measured. The folder path goes to the engines and loaders, while the generated Zips
// and DelStatLines supply the lookup keys. The full sort times its two phases itself and reports
// their sum.
struct NationalTables {
    std::string Folder;
    SyntheticPostalTables Tables;
    NationalTables() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxbench-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so pattern has to be a writable string.
        Folder = mkdtemp(pattern.data());
        SyntheticPostalOptions options;
        options.ZipCount = 42000;
        Tables = WriteSyntheticPostalTables(Folder, options);
    }
    ~NationalTables() {
        std::error_code ec;
        // The error_code overload reports a failure through ec; a filesystem_error thrown from a
        // destructor would end the process.
        std::filesystem::remove_all(Folder, ec);
    }
    static const NationalTables& Get() {
        static const NationalTables tables;
        return tables;
    }
};

// Reading the three files from disk, as every instance did before the tables were shared.
void BM_LoadTablesFromFiles(benchmark::State& state) {
    const std::string& folder = NationalTables::Get().Folder;
    for (auto _ : state) {
        TVxTablesLoadStatus status;
        auto data = LoadPostalTableData(folder, status);
        if (!data) state.SkipWithError(status.Message.c_str());
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_LoadTablesFromFiles)->Unit(benchmark::kMillisecond);

// 1,000 engines on the tables already in the shared store.
void BM_Create1000EnginesOnSharedTables(benchmark::State& state) {
    const std::string& folder = NationalTables::Get().Folder;
    for (auto _ : state) {
        TVxTablesLoadStatus status;
        // This call sits inside the timed loop, so its cost counts towards every iteration, unlike
        // in BM_CreateEngineOnSharedTables.
        auto shared = SharedPostalTableData(folder, status);
        for (int i = 0; i < 1000; ++i) {
            // Each engine is destroyed before the next is made, so the time covers 1,000
            // constructions and destructions with one of these engines alive at a time.
            auto engine = std::make_unique<TVxPostalSort>(folder);
            benchmark::DoNotOptimize(engine.get());
        }
    }
}
BENCHMARK(BM_Create1000EnginesOnSharedTables)->Unit(benchmark::kMillisecond);

void BM_CreateEngineOnSharedTables(benchmark::State& state) {
    const std::string& folder = NationalTables::Get().Folder;
    TVxTablesLoadStatus status;
    auto shared = SharedPostalTableData(folder, status);
    for (auto _ : state) {
        TVxPostalSort engine(folder);
        benchmark::DoNotOptimize(&engine);
    }
}
BENCHMARK(BM_CreateEngineOnSharedTables)->Unit(benchmark::kMicrosecond);

void BM_ZipProfile(benchmark::State& state) {
    const NationalTables& n = NationalTables::Get();
    TVxPostalTables tables(n.Folder);
    TVxZipProfile profile;
    std::size_t i = 0;
    for (auto _ : state) {
        // Walks the ZIPs in order and wraps at the end: with 42,000 entries, iteration 42,000 is
        // back at index 0.
        const std::string& zip = n.Tables.Zips[i++ % n.Tables.Zips.size()];
        tables.GetZipProfile(zip, n.Tables.Zips[0], 'F', 'P', "A", profile, 0);  // as the sort table builder asks
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(BM_ZipProfile);

void BM_DeliveryCounts(benchmark::State& state) {
    const NationalTables& n = NationalTables::Get();
    TVxPostalTables tables(n.Folder);
    std::size_t i = 0;
    std::int32_t second = 0;
    for (auto _ : state) {
        // The stride spreads successive lookups over the table instead of reading neighbouring
        // lines: i = 0, 1, 2 gives 0, 7919, 15838 before the modulo. The first nine characters of
        // the line are the key, and cutting them out is part of the measured time.
        const std::string& line = n.Tables.DelStatLines[(i++ * 7919) % n.Tables.DelStatLines.size()];
        benchmark::DoNotOptimize(tables.GetDeliveryCounts(line.substr(0, 9), second));
    }
}
BENCHMARK(BM_DeliveryCounts);

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A million generated address records over the national tables: feeding the
// records (parsing and completion), then the sort up to the built sort table
// (address preparation, sort keys, the build). Peak memory of the process.
void BM_SortMillionAddresses(benchmark::State& state) {
    const NationalTables& n = NationalTables::Get();
    const long count = state.range(0);
    for (auto _ : state) {
        // Taken before the engine is constructed, so feed_s also covers construction and
        // generating the option and address text.
        const auto start = std::chrono::steady_clock::now();
        TVxPostalSort engine(n.Folder);
        std::string options = SyntheticOptionLines(n.Tables, 'P', 'F');
        // Splits the text at newlines. The last line must end in one too: otherwise find returns
        // npos, end + 1 wraps to 0 and the loop starts over. For "AB\nC\n", at goes 0, 3, 5 and
        // stops at the size.
        for (std::size_t at = 0; at < options.size();) {
            const std::size_t end = options.find('\n', at);
            engine.AddOptionLine(options.substr(at, end - at).c_str());
            at = end + 1;
        }
        // Records reach the engine one at a time through the callback, so this function never
        // holds the whole mailing.
        SyntheticAddressLines(n.Tables, count, [&](const std::string& line) { engine.AddAddressLine(line.c_str()); });
        const double fed = Seconds(start);
        const auto sortStart = std::chrono::steady_clock::now();
        if (engine.Sort(PostalSortSteps()) <= 0) state.SkipWithError(engine.ResultText());
        const double sorted = Seconds(sortStart);
        // Leaves out the counter reads below and the engine's destruction.
        state.SetIterationTime(fed + sorted);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["feed_s"] = fed;
        state.counters["sort_s"] = sorted;
        state.counters["pieces"] = static_cast<double>(engine.Context().AddressList->Count());
        state.counters["records"] = static_cast<double>(engine.Context().SortTable->Count());
        // Linux gives ru_maxrss in kilobytes. It is the high-water mark of the whole process, so
        // benchmarks run earlier and the table generation can raise it.
        state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
    }
}
BENCHMARK(BM_SortMillionAddresses)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

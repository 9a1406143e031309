// bench-periodicals-labels: the Periodicals label run over a generated sort
// table whose records mix in-county and outside-county pieces (runs of one to
// three addresses of a kind), so the in-county split cuts most records many
// times. Synthetic tables of a few thousand ZIPs in a temporary folder.
//   bench-periodicals-labels [--pieces N] [--rounds N]
// Prints each round's wall time, the records before and after the run, then
// the median time and the process's peak resident memory; exit status 0, 2
// on bad arguments or a failed run.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "presort/bundles/VxWeightRecords.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/labels/VxPeriodicalsLabels.h"
#include "tools/make-postal-tables/SyntheticMailing.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

namespace {

constexpr int PiecesPerRecord = 20;

// A sort table of `pieces` addresses in records of 20 addresses, 5-digit
// packages in 5-digit sacks, the counties alternating in runs of 1 to 3.
void BuildTable(TVxPresortContext& ctx, const SyntheticPostalTables& tables, long pieces) {
    auto& addresses = ctx.AddressList->Items;
    auto& table = ctx.SortTable->Records;
    unsigned seed = 12345;
    bool inCounty = true;
    int runLeft = 0;
    for (long first = 0, n = 0; first < pieces; first += PiecesPerRecord, ++n) {
        auto r = std::make_unique<TVxPostalSortTableRec>();
        const std::string& zip = tables.Zips[static_cast<std::size_t>(n) % tables.Zips.size()];
        r->ListNumber = r->CombinedListNumber = r->SubListNumber = r->InsertId = 1;
        r->Zip = zip;
        r->EntryZip = r->ListEntryZip = tables.Zips[0];
        r->PackageLevel = 6;
        r->ContainerLevel = 11;
        r->PackageNumber = r->ContainerNumber = r->ContainerLabelNumber = r->RecordNumber = static_cast<std::int32_t>(n + 1);
        r->FirstAddressIndex = static_cast<std::int32_t>(addresses.size());
        const long count = std::min<long>(PiecesPerRecord, pieces - first);
        for (long k = 0; k < count; ++k) {
            if (runLeft == 0) {
                seed = seed * 1103515245u + 12345u;
                runLeft = 1 + static_cast<int>((seed >> 16) % 3);
                inCounty = !inCounty;
            }
            --runLeft;
            TVxAddress a;
            a.Zip = zip;
            a.InCounty = inCounty;
            a.PaidStatus = 'S';
            a.PieceKind = 1;
            addresses.push_back(a);
            ++(inCounty ? r->Pieces : r->OutCountyPieces);
            ++(inCounty ? r->SubscriberPieces : r->OutCountySubscriberPieces);
        }
        table.push_back(std::move(r));
    }
    table.push_back(std::make_unique<TVxPostalSortTableRec>(TVxPostalSortTable::EndMarker()));
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--pieces N] [--rounds N]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long pieces = 200000;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc) return Usage(argv[0]);
        if (std::strcmp(argv[i], "--pieces") == 0) pieces = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[++i]);
        else return Usage(argv[0]);
    }
    if (pieces < 1 || rounds < 1) return Usage(argv[0]);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench-periodicals-labels-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    SyntheticPostalOptions options;
    options.ZipCount = 3000;
    const SyntheticPostalTables tables = WriteSyntheticPostalTables(folder.string(), options);
    std::vector<double> seconds;
    int status = 0;
    for (int round = 1; round <= rounds && status == 0; ++round) {
        try {
            TVxPostalSort engine(folder.string());
            std::istringstream lines(SyntheticOptionLines(tables, 'P', 'F'));
            for (std::string line; std::getline(lines, line);) engine.AddOptionLine(line.c_str());
            TVxPresortContext& ctx = engine.Context();
            ctx.OptionsList->PrepareSackOrder();
            ctx.SortRules->MailClass = 1;
            ctx.SortRules->Shape = 0;
            ctx.SortRules->SequenceSplitFromSort = ctx.SortRules->CountySplitFromSort = true;
            BuildTable(ctx, tables, pieces);
            SetupWeightRecords(ctx);
            const std::size_t before = ctx.SortTable->Records.size() - 1;
            const auto start = std::chrono::steady_clock::now();
            LabelPeriodicals(ctx);
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            std::printf("round %d: %.3f s, %zu records labelled, %zu after the county split\n", round, seconds.back(), before,
                        ctx.SortTable->Records.size() - 1);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "label run failed: %s\n", e.what());
            status = 2;
        }
    }
    std::filesystem::remove_all(folder);
    if (status != 0) return status;
    std::sort(seconds.begin(), seconds.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld pieces: median %.3f s, peak resident memory %ld MB (tables, addresses and table included)\n", pieces,
                seconds[seconds.size() / 2], usage.ru_maxrss / 1024);
    return 0;
}

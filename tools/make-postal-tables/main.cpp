// make-postal-tables: writes synthetic postal reference files into a folder.
//   make-postal-tables <folder> [zip-count]
// The national size is about 42000 ZIPs; the default is 300.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tools/make-postal-tables/SyntheticPostalTables.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <folder> [zip-count]\n", argv[0]);
        return 2;
    }
    SyntheticPostalOptions options;
    if (argc == 3) options.ZipCount = std::atoi(argv[2]);
    if (options.ZipCount < 1) {
        std::fprintf(stderr, "zip-count must be a positive number\n");
        return 2;
    }
    try {
        const SyntheticPostalTables t = WriteSyntheticPostalTables(argv[1], options);
        std::printf("%zu ZIPs in %zu 3-digit areas, %d destination records, %zu route lines, %zu zone exceptions\n",
                    t.Zips.size(), t.Prefixes.size(), t.DestinationCount, t.DelStatLines.size(),
                    t.ZoneExceptionLines.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

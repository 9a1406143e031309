// make-postal-tables: writes synthetic postal reference files into a folder.
//   make-postal-tables <folder> [zip-count [address-count]]
// The national size is about 42000 ZIPs; the default is 300. With an address
// count it also writes a Periodicals flats mailing over those tables:
// "mailing.options" and "mailing.addresses" in the same folder.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <fstream>

#include "tools/make-postal-tables/SyntheticMailing.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <folder> [zip-count [address-count]]\n", argv[0]);
        return 2;
    }
    SyntheticPostalOptions options;
    if (argc >= 3) options.ZipCount = std::atoi(argv[2]);
    const long addresses = argc == 4 ? std::atol(argv[3]) : 0;
    if (options.ZipCount < 1) {
        std::fprintf(stderr, "zip-count must be a positive number\n");
        return 2;
    }
    try {
        const SyntheticPostalTables t = WriteSyntheticPostalTables(argv[1], options);
        std::printf("%zu ZIPs in %zu 3-digit areas, %d destination records, %zu route lines, %zu zone exceptions\n",
                    t.Zips.size(), t.Prefixes.size(), t.DestinationCount, t.DelStatLines.size(),
                    t.ZoneExceptionLines.size());
        if (addresses > 0) {
            std::ofstream(std::string(argv[1]) + "/mailing.options") << SyntheticOptionLines(t, 'P', 'F');
            std::ofstream out(std::string(argv[1]) + "/mailing.addresses");
            SyntheticAddressLines(t, addresses, [&](const std::string& line) { out << line << '\n'; });
            if (!out) throw std::runtime_error("cannot write the mailing");
            std::printf("%ld address records\n", addresses);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

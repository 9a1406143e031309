// make-postal-tables: writes synthetic postal reference files into a folder.
//   make-postal-tables <folder> [zip-count [address-count [class shape]]]
//   make-postal-tables --help
// The national size is about 42000 ZIPs; the default is 300. With an address
// count it also writes a mailing over those tables, of mail class P
// (Periodicals, the default), S (Marketing Mail) or F (First-Class) and
// shape F (flats, the default) or L (letters): "mailing.options" and
// "mailing.addresses" in the same folder.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <fstream>

#include "platform/os/StandardOutput.h"
#include "tools/make-postal-tables/SyntheticMailing.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

namespace {

void PrintUsage(std::FILE* to, const char* program) {
    std::fprintf(to, "usage: %s <folder> [zip-count [address-count [class shape]]]\n", program);
}

}  // namespace

static int MakeTables(int argc, char** argv) {
    // An option is no folder name: --help answers, anything else is refused.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout, argv[0]);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            PrintUsage(stderr, argv[0]);
            return 2;
        }
    }
    if (argc < 2 || argc > 6 || argc == 5) {
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    const char mailClass = argc == 6 ? argv[4][0] : 'P', shape = argc == 6 ? argv[5][0] : 'F';
    if (std::string("PSF").find(mailClass) == std::string::npos || std::string("FL").find(shape) == std::string::npos ||
        (argc == 6 && (argv[4][1] || argv[5][1]))) {
        std::fprintf(stderr, "class must be P, S or F and shape F or L\n");
        return 2;
    }
    SyntheticPostalOptions options;
    if (argc >= 3) options.ZipCount = std::atoi(argv[2]);
    const long addresses = argc >= 4 ? std::atol(argv[3]) : 0;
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
            std::ofstream(std::string(argv[1]) + "/mailing.options") << SyntheticOptionLines(t, mailClass, shape);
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

int main(int argc, char** argv) {
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    return vxos::FinishStandardOutput(MakeTables(argc, argv));
}

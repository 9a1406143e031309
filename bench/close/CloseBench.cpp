// bench-close: the close's Periodicals sort input on a generated list ready
// to close (10 sublists, 20 inserts on up to 500 routes), beside presort-run
// sorting the same input, in one run:
//
//   close-sort-input <list> periodicals <input>   the writer on its sort thread, then the sort
//   presort-run --options --addresses            the sort alone, of the input it wrote
//
//   bench-close [subscribers=100000] [work folder=a new one under /tmp] [all|sort|addresses]
//
// Prints the times, the peak memory of each, the writer's share (the first
// less the second) and the ratio of the two runs. "addresses" (or "all")
// also times the close's carrier statistics, address close and issue
// counts on the same list (close-sort-input <list> addresses), with its
// peak memory. The work folder is removed unless given.
#include "bench/backup/BenchPipe.h"
#include "foundation/system/VxProgramData.h"
#include "tools/make-close-fixture/CloseFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace benchpipe;

namespace {

// The input split at "[ADDRESS RECORDS]" into presort-run's two files; the
// number of address records.
long Split(const std::string& input, const std::string& options, const std::string& addresses)
{
    std::ifstream in(input);
    std::ofstream opt(options), adr(addresses);
    bool records = false;
    long count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == "[ADDRESS RECORDS]") {
            records = true;
            continue;
        }
        (records ? adr : opt) << line << "\n";
        count += records;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::stoi(argv[1]) : 100000;
    const bool ownFolder = argc <= 2 || std::string(argv[2]).empty();
    const std::string parts = argc > 3 ? argv[3] : "all";
    std::string folder;
    if (ownFolder) {
        std::string pattern = (fs::temp_directory_path() / "vxclose-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    } else {
        folder = argv[2];
        fs::create_directories(folder);
    }
    const std::string program = TPVxProgramData().GetProgramFolder();
    int rc = 0;
    try {
        TCloseFixtureOptions options;
        options.ListFile = folder + "/Close.zcl";
        options.TemplateFile = program + "/listmeta.zcb";
        options.Count = count;
        auto start = Clock::now();
        MakeCloseFixture(options);
        std::printf("list        %d subscribers, made in %.1f s\n", count, Seconds(start));

        if (parts == "all" || parts == "addresses") {
            start = Clock::now();
            const long addressKiB = RunChild(program + "/close-sort-input",
                                             {"close-sort-input", options.ListFile, "addresses", folder + "/audit.txt"},
                                             "close-sort-input addresses");
            std::printf("address close and counts  %.2f s  peak %.1f MiB\n", Seconds(start), addressKiB / 1024.0);
        }
        if (parts != "addresses") {
            const std::string input = folder + "/periodicals.txt";
            start = Clock::now();
            const long writerKiB = RunChild(program + "/close-sort-input",
                                            {"close-sort-input", options.ListFile, "periodicals", input}, "close-sort-input");
            const double writerSeconds = Seconds(start);
            const long records = Split(input, folder + "/input.options", folder + "/input.addresses");

            start = Clock::now();
            const long sortKiB = RunChild(program + "/presort-run",
                                          {"presort-run", "--tables", program, "--options", folder + "/input.options",
                                           "--addresses", folder + "/input.addresses", "--dump", folder + "/dump.txt"},
                                          "presort-run");
            const double sortSeconds = Seconds(start);

            std::printf("records     %ld address and dummy records\n", records);
            std::printf("close-sort-input  %.2f s  peak %.1f MiB  (writer and sort)\n", writerSeconds, writerKiB / 1024.0);
            std::printf("presort-run       %.2f s  peak %.1f MiB  (sort alone)\n", sortSeconds, sortKiB / 1024.0);
            std::printf("writer share      %.2f s\n", writerSeconds - sortSeconds);
            std::printf("ratio             %.2f (close-sort-input / presort-run)\n", writerSeconds / sortSeconds);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-close: %s\n", e.what());
        rc = 1;
    }
    if (ownFolder) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    return rc;
}

// bench-close: the close's Periodicals sort input on a generated list ready
// to close (10 sublists, 20 inserts on up to 500 routes), beside presort-run
// sorting the same input, in one run:
//
//   close-sort-input <list> periodicals <input>   the writer on its sort thread, then the sort
//   presort-run --options --addresses            the sort alone, of the input it wrote
//
//   bench-close [subscribers=100000] [work folder=a new one under /tmp] [all|sort|addresses|close]
//
// Prints the times, the peak memory of each, the writer's share (the first
// less the second) and the ratio of the two runs. "addresses" (or "all")
// also times the close's carrier statistics, address close and issue
// counts on the same list (close-sort-input <list> addresses), with its
// peak memory. "close" (or "all") closes the list as a whole through the
// headless road (`Roriravidev close-issue` in the Burn Test run mode, the
// list carrying the committed fixture's cases), with its time, peak memory
// and the time of each step from the lines the close logs. The work folder
// is removed unless given. A list "Pristine.zcl" in a given work folder
// (make-close-fixture <folder>/Pristine.zcl <subscribers> 1 --variety) is
// copied instead of made, so runs of one list start alike.
#include "bench/backup/BenchPipe.h"
#include "foundation/system/VxProgramData.h"
#include "foundation/system/VxUserData.h"
#include "tools/make-close-fixture/CloseFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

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

// A home of the bench's own under the work folder, in the run mode in which
// the close asks nothing.
void UseOwnHome(const std::string& folder)
{
    for (const auto& [name, sub] : {std::pair {"TMPDIR", "tmp"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                                    {"VX_MACHINE_DIR", "machine"}}) {
        fs::create_directories(folder + "/" + sub);
        ::setenv(name, (folder + "/" + sub).c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
}

// Seconds of a log line's "2026-12-14 02:59:16,897" stamp within its day.
double StampSeconds(const std::string& line)
{
    if (line.size() < 23 || line[4] != '-' || line[19] != ',') return -1;
    return std::atoi(line.substr(11, 2).c_str()) * 3600.0 + std::atoi(line.substr(14, 2).c_str()) * 60.0 +
           std::atoi(line.substr(17, 2).c_str()) + std::atoi(line.substr(20, 3).c_str()) / 1000.0;
}

// The close's log lines from "Closing issue for" to its end, each with the
// seconds that passed before the next one.
void PrintStepTimes(const std::string& logFolder)
{
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(logFolder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".log") continue;
        std::ifstream in(entry.path());
        bool inClose = false;
        for (std::string line; std::getline(in, line);) {
            if (line.find("Closing issue for") != std::string::npos) inClose = true;
            if (inClose && StampSeconds(line) >= 0) lines.push_back(line);
            if (line.find("Close Issue completed") != std::string::npos) inClose = false;
        }
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const double step = StampSeconds(lines[i + 1]) - StampSeconds(lines[i]);
        if (step >= 0.5) std::printf("  %7.2f s  %s\n", step, lines[i].substr(24, 150).c_str());
    }
}

void BenchWholeClose(const std::string& program, const std::string& folder, const std::string& list)
{
    const auto start = Clock::now();
    const long kib = RunChild(program + "/Roriravidev", {"Roriravidev", "close-issue", list}, "Roriravidev close-issue");
    const double seconds = Seconds(start);
    const bool closed = fs::exists(fs::path(list).replace_extension(".ci-ok"));
    std::printf("close-issue       %.2f s  peak %.1f MiB  %s\n", seconds, kib / 1024.0,
                closed ? "closed" : "NOT closed (see the logs)");
    std::printf("steps of 0.5 s or more (the time until the next logged line):\n");
    PrintStepTimes(folder + "/tmp");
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
        options.Variety = parts == "all" || parts == "close";
        // A given folder may hold an earlier run's list, mark and logs.
        fs::remove(options.ListFile);
        fs::remove(fs::path(options.ListFile).replace_extension(".ci-ok"));
        fs::remove_all(folder + "/tmp");
        if (options.Variety) UseOwnHome(folder);
        auto start = Clock::now();
        const std::string pristine = folder + "/Pristine.zcl";
        if (fs::exists(pristine)) {
            fs::copy_file(pristine, options.ListFile, fs::copy_options::overwrite_existing);
            std::printf("list        %s copied in %.1f s\n", pristine.c_str(), Seconds(start));
        } else {
            MakeCloseFixture(options);
            std::printf("list        %d subscribers, made in %.1f s\n", count, Seconds(start));
        }

        if (parts == "all" || parts == "addresses") {
            start = Clock::now();
            const long addressKiB = RunChild(program + "/close-sort-input",
                                             {"close-sort-input", options.ListFile, "addresses", folder + "/audit.txt"},
                                             "close-sort-input addresses");
            std::printf("address close and counts  %.2f s  peak %.1f MiB\n", Seconds(start), addressKiB / 1024.0);
        }
        if (parts == "all" || parts == "sort") {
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
        // Last: the close changes the list the other parts read.
        if (options.Variety) BenchWholeClose(program, folder, options.ListFile);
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

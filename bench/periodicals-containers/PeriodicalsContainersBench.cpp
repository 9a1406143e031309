// bench-periodicals-containers: presort-run on a generated Periodicals flats
// mailing that goes onto pallets (bundle pallets, sacks, pallets of sacks
// with placards), over synthetic tables of a few thousand ZIPs.
//   bench-periodicals-containers [--addresses N] [--zips N] [--rounds N] [--presort-run <path>]
// Prints each round's wall time and presort-run's peak resident memory, then
// the median and the largest peak, and how many pieces the last round put
// in containers; exit status 0, 2 when a run fails.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/make-postal-tables/SyntheticMailing.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

// Writes the tables, options and addresses once, then has Run start presort-run on them anew for
// each round. PalletOptions switches the pallets on in the options, and PrintContainers reads the
// last round's result before the folder is removed. The environment declared here is handed on to
// each child.
extern char** environ;

namespace {

// Ok starts false, so a child that cannot be started or waited for counts as failed. The time and
// the peak (kilobytes on Linux) are set only once the child has ended.
struct RunResult {
    bool Ok = false;
    double Seconds = 0;
    long PeakKb = 0;
};

// Runs `argv` (no shell), its output into `log`; wall time and the child's peak.
RunResult Run(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    // posix_spawn wants non-const pointers. They point into the strings of argv, which must stay
    // unchanged until the child is started.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Output is opened on the log first and errors are then joined to it; the other order would
    // send errors to the old output. The log is emptied at each start, so it holds the latest
    // round only.
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // Returns the error number itself and leaves errno out of it, hence strerror(spawned) below.
    // The program is taken as a path and is not looked up in PATH.
    const int spawned = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(spawned));
        return result;
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, so a round's peak is not mixed with that of earlier
    // rounds.
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.PeakKb = usage.ru_maxrss;
    result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.Ok) std::fprintf(stderr, "%s failed (status %d), see %s\n", args[0], status, log.c_str());
    return result;
}

// Takes the folder from the running program's own link, so the current folder does not matter. If
// the link cannot be read, the bare name is returned and is then sought in the current folder.
std::string NextToThisProgram(const std::string& name) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? name : (self.parent_path() / name).string();
}

// The sorting flags of the synthetic mailing with pallets and pallet placards.
std::string PalletOptions(const SyntheticPostalTables& tables) {
    std::istringstream in(SyntheticOptionLines(tables, 'P', 'F'));
    std::string text, line;
    bool flags = false;
    while (std::getline(in, line)) {
        // Changes the first line of at least 416 characters after the heading; the length test
        // keeps both writes inside the line. The columns count from 1, so column 218 is index 217.
        if (flags && line.size() >= 416) {
            line[218 - 1] = 'Y';  // pallets
            line[416 - 1] = 'Y';  // pallet placards: pallets of sacks
            flags = false;
        }
        // Tested after the change above, so the heading itself is never taken for the flags line.
        if (line == "[Sorting Flags]") flags = true;
        text += line + "\n";
    }
    return text;
}

// Containers, pieces in them, pieces in none and pallets of sacks, from presort-run's containers.txt.
void PrintContainers(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // the heading
    long containers = 0, pieces = 0, none = 0;
    std::set<long> pallets;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first, label, level, type, zip;
        long count = 0, packages = 0, pallet = 0;
        fields >> first;
        if (first == "none") {
            fields >> none;
            continue;
        }
        // Columns are split at blanks, so an empty one would shift all those after it. A pallet
        // number of 0 means the container stands on no pallet, and the set counts a shared pallet
        // once.
        fields >> label >> level >> type >> zip >> count >> packages >> pallet;
        ++containers;
        pieces += count;
        if (pallet != 0) pallets.insert(pallet);
    }
    std::printf("last round: %ld containers holding %ld pieces, %zu pallets of sacks, %ld pieces in no container\n",
                containers, pieces, pallets.size(), none);
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--addresses N] [--zips N] [--rounds N] [--presort-run <path>]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long addresses = 200000;
    int zips = 3000, rounds = 3;
    std::string presortRun = NextToThisProgram("presort-run");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value falls through to Usage, so argv is not read past
        // its end.
        const bool hasValue = i + 1 < argc;
        if (arg == "--addresses" && hasValue) addresses = std::atol(argv[++i]);
        else if (arg == "--zips" && hasValue) zips = std::atoi(argv[++i]);
        else if (arg == "--rounds" && hasValue) rounds = std::atoi(argv[++i]);
        else if (arg == "--presort-run" && hasValue) presortRun = argv[++i];
        else return Usage(argv[0]);
    }
    // Text that is no number becomes 0 and is refused here. At least one round is needed, as the
    // median below reads an element of times.
    if (addresses < 2 || zips < 10 || rounds < 1) return Usage(argv[0]);

    std::string pattern = (std::filesystem::temp_directory_path() / "vxbench-periodicals-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return Usage(argv[0]);
    const std::string folder = pattern;
    const std::string options = folder + "/mailing.options", mailing = folder + "/mailing.addresses";
    std::printf("Writing %d-ZIP tables and %ld Periodicals flats into %s\n", zips, addresses, folder.c_str());
    try {
        SyntheticPostalOptions tableOptions;
        tableOptions.ZipCount = zips;
        const SyntheticPostalTables tables = WriteSyntheticPostalTables(folder, tableOptions);
        std::ofstream(options) << PalletOptions(tables);
        // The stream closes at the end of the try block, before the first round reads the
        // addresses.
        std::ofstream out(mailing);
        SyntheticAddressLines(tables, addresses, [&](const std::string& line) { out << line << '\n'; });
        if (!out) throw std::runtime_error("cannot write " + mailing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }

    std::vector<double> times;
    long peakKb = 0;
    const std::string out = folder + "/out";
    for (int round = 1; round <= rounds; ++round) {
        // Clears the previous round's output, so each round starts alike and containers.txt comes
        // from the last one.
        std::filesystem::remove_all(out);
        const RunResult run = Run({presortRun, "--tables", folder, "--options", options, "--addresses", mailing, "--out", out},
                                  folder + "/presort-run.log");
        // Leaves the folder in place, so the log named in the error message can still be read.
        if (!run.Ok) return 2;
        times.push_back(run.Seconds);
        peakKb = std::max(peakKb, run.PeakKb);
        std::printf("round %d: %.2f s, peak %.0f MB\n", round, run.Seconds, run.PeakKb / 1024.0);
    }
    PrintContainers(out + "/containers.txt");
    std::sort(times.begin(), times.end());
    // With 3 rounds the median is the second time; with 4 it is the third, the upper of the middle
    // two. A peak of 200000 KB over 200000 addresses gives 1024 bytes per piece.
    std::printf("presort-run, Periodicals flats on pallets: median %.2f s over %d rounds, peak %.0f MB (%.0f bytes per piece)\n",
                times[times.size() / 2], rounds, peakKb / 1024.0, peakKb * 1024.0 / addresses);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}

// bench-presort-run: the whole presort-run on generated million-address
// mailings (Periodicals flats and Marketing Mail letters) over national-size
// synthetic tables, beside `LC_ALL=C sort` of the same address file, in the
// same run.
//   bench-presort-run [--addresses N] [--rounds N] [--presort-run <path>] [--forms <folder>] [--keep <folder>]
// Each round runs, for each mailing, presort-run with every output of a
// finished sort (--out with the address labels, statistics lines, mailroom
// report, tray tags and placards, --keys with every sort key), then
// presort-replay restoring the sort from its statistics lines and writing
// its outputs and postage statement (with the rate files of --forms, by
// default the synthetic ones of the statement tests), then sort (written to
// a file); the replay's statistics lines must equal the sort's byte for
// byte. Prints every round's times (wall and processor), the medians, their
// ratios and the peak resident memory; exit status 0 when the wall-time
// ratio is at most 2.5 and the peak stays under 1.5 KB per address for
// every mailing and every replay restores its sort, 1 when not, 2 when a
// run fails.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/make-postal-tables/SyntheticMailing.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

extern char** environ;

namespace {

constexpr double MaxRatio = 2.5;
constexpr double MaxBytesPerAddress = 1500.0;

struct Mailing {
    const char* Name;
    const char* Title;
    char MailClass, Shape;
};
const Mailing Mailings[] = {{"periodicals-flats", "Periodicals flats", 'P', 'F'},
                            {"marketing-letters", "Marketing Mail letters", 'S', 'L'}};

struct RunResult {
    bool Ok = false;
    double Seconds = 0;
    double ProcessorSeconds = 0;  // user and system time: a loaded machine disturbs it less
    long PeakKb = 0;
};

// Whether the two files hold the same bytes.
bool SameFile(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Runs `argv` (no shell) with `env`, standard output and error into `log`;
// wall time and the child's peak resident memory.
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(spawned));
        return result;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.PeakKb = usage.ru_maxrss;
    result.ProcessorSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.Ok) std::fprintf(stderr, "%s failed (status %d), see %s\n", args[0], status, log.c_str());
    return result;
}

// The process environment with LC_ALL=C.
std::vector<std::string> CLocaleEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
    env.emplace_back("LC_ALL=C");
    return env;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string NextToThisProgram(const std::string& name) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? name : (self.parent_path() / name).string();
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--addresses N] [--rounds N] [--presort-run <path>] [--forms <folder>] [--keep <folder>]\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long addresses = 1000000;
    int rounds = 3;
    std::string presortRun = NextToThisProgram("presort-run"), keep;
    std::string forms = std::string(VX_SOURCE_DIR) + "/testdata/statements/forms";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--addresses" && hasValue) addresses = std::atol(argv[++i]);
        else if (arg == "--rounds" && hasValue) rounds = std::atoi(argv[++i]);
        else if (arg == "--presort-run" && hasValue) presortRun = argv[++i];
        else if (arg == "--keep" && hasValue) keep = argv[++i];
        else if (arg == "--forms" && hasValue) forms = argv[++i];
        else return Usage(argv[0]);
    }
    if (addresses < 2 || rounds < 1) return Usage(argv[0]);

    std::string folder = keep;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxbench-run-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return Usage(argv[0]);
        folder = pattern;
    }
    SyntheticPostalTables tables;
    try {
        SyntheticPostalOptions tableOptions;
        tableOptions.ZipCount = 42000;
        std::printf("Writing 42,000-ZIP tables into %s\n", folder.c_str());
        tables = WriteSyntheticPostalTables(folder, tableOptions);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    const std::vector<std::string> env = CLocaleEnvironment();
    const std::string presortReplay = (std::filesystem::path(presortRun).parent_path() / "presort-replay").string();
    bool ok = true, replayOk = true;
    for (const Mailing& mailing : Mailings) {
        const std::string options = folder + "/" + mailing.Name + ".options", addressFile = folder + "/" + mailing.Name + ".addresses";
        std::printf("%s: writing %ld addresses\n", mailing.Title, addresses);
        try {
            std::ofstream(options) << SyntheticOptionLines(tables, mailing.MailClass, mailing.Shape);
            std::ofstream out(addressFile);
            SyntheticAddressLines(tables, addresses, [&](const std::string& line) { out << line << '\n'; });
            if (!out) throw std::runtime_error("cannot write " + addressFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
        const std::string out = folder + "/" + mailing.Name + ".out", replayOut = folder + "/" + mailing.Name + ".replay";
        std::vector<double> presortTimes, replayTimes, sortTimes, presortCpu, sortCpu;
        long peakKb = 0;
        for (int round = 1; round <= rounds; ++round) {
            const RunResult presort =
                Run({presortRun, "--tables", folder, "--options", options, "--addresses", addressFile, "--out", out,
                     "--keys", folder + "/" + mailing.Name + ".keys"},
                    env, folder + "/presort-run.log");
            const RunResult replay = Run({presortReplay, "--tables", folder, "--stats", out + "/stats.txt", "--out",
                                          replayOut, "--forms", forms},
                                         env, folder + "/presort-replay.log");
            const RunResult sort = Run({"sort", "-o", folder + "/sorted.addresses", addressFile}, env, folder + "/sort.log");
            if (!presort.Ok || !sort.Ok) return 2;
            const bool sameLines = replay.Ok && SameFile(out + "/stats.txt", replayOut + "/stats.txt");
            if (!replay.Ok) std::printf("presort-replay could not restore the sort; times of the other runs follow\n");
            else if (!sameLines) std::printf("presort-replay wrote other statistics lines than presort-run\n");
            replayOk = replayOk && sameLines;
            presortTimes.push_back(presort.Seconds);
            replayTimes.push_back(replay.Seconds);
            sortTimes.push_back(sort.Seconds);
            presortCpu.push_back(presort.ProcessorSeconds);
            sortCpu.push_back(sort.ProcessorSeconds);
            peakKb = std::max(peakKb, presort.PeakKb);
            std::printf("round %d: presort-run %.2f s (cpu %.2f s), presort-replay %.2f s, LC_ALL=C sort %.2f s (cpu %.2f s), "
                        "ratio %.2f, presort-run peak %.0f MB, replay peak %.0f MB\n",
                        round, presort.Seconds, presort.ProcessorSeconds, replay.Seconds, sort.Seconds,
                        sort.ProcessorSeconds, presort.Seconds / sort.Seconds, presort.PeakKb / 1024.0,
                        replay.PeakKb / 1024.0);
        }
        const double presortMedian = Median(presortTimes), sortMedian = Median(sortTimes);
        const double ratio = presortMedian / sortMedian;
        const double bytesPerAddress = peakKb * 1024.0 / addresses;
        std::printf("%s: presort-run (read, sort, every output): %.2f s   presort-replay: %.2f s   LC_ALL=C sort: %.2f s"
                    "   (medians of %d rounds)\n",
                    mailing.Title, presortMedian, Median(replayTimes), sortMedian, rounds);
        std::printf("%s: ratio %.2f (limit %.1f), of processor time %.2f; peak memory of presort-run %.0f MB, "
                    "%.0f bytes per address (limit %.0f)\n",
                    mailing.Title, ratio, MaxRatio, Median(presortCpu) / Median(sortCpu), peakKb / 1024.0,
                    bytesPerAddress, MaxBytesPerAddress);
        ok = ok && ratio <= MaxRatio && bytesPerAddress < MaxBytesPerAddress;
    }
    if (keep.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::printf("%s%s\n", ok ? "within limits" : "OUT OF LIMITS", replayOk ? "" : " (a restore failed)");
    return ok && replayOk ? 0 : 1;
}

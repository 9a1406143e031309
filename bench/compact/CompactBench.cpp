// bench-compact: the rebuild of Compact List (TPdmBackup::CompactDatabase,
// an uncompressed backup and a restore over the closed list) beside the same
// work done by gbak alone, on the same generated list in one run:
//
//   program   bench-compact --compact <list>
//   pipe      gbak -b <list> stdout | gbak -c stdin <new list>
//
//   bench-compact [subscribers=100000] [rounds=3] [work folder=a new one under /tmp]
//
// Both sides run as child processes, taking turns, so each one's time and
// peak memory are its own (the pipes' peak is that of their largest
// process). Prints the medians, the list sizes before and after, the peaks
// and the time ratio; exits 1 when a run fails. The work folder is removed
// unless given.
#include "bench/backup/BenchPipe.h"
#include "foundation/system/VxProgramData.h"
#include "platform/fb/VxFBEngine.h"
#include "session/backup/TPdmBackup.h"
#include "tools/make-sample-list/SampleList.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace benchpipe;

namespace {

double MiB(const std::string& file) { return static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0); }

// The child's part: one compaction of a closed list.
int CompactOnly(const std::string& list)
{
    TPdmBackup backup;
    TVxPlainProgress progress;
    return backup.CompactDatabase(list, &progress) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    if (argc == 3 && std::strcmp(argv[1], "--compact") == 0) return CompactOnly(argv[2]);
    const int count = argc > 1 ? std::stoi(argv[1]) : 100000;
    const int rounds = std::max(1, argc > 2 ? std::stoi(argv[2]) : 3);
    const bool ownFolder = argc <= 3;
    std::string folder;
    if (ownFolder) {
        std::string pattern = (fs::temp_directory_path() / "vxcompact-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    } else {
        folder = argv[3];
        fs::create_directories(folder);
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    int rc = 0;
    try {
        const std::string list = folder + "/Sample.zcl";
        TSampleListOptions options;
        options.ListFile = list;
        options.TemplateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
        options.Count = count;
        auto start = Clock::now();
        MakeSampleList(options);
        const double madeSize = MiB(list);
        std::printf("list      %d subscribers, %.1f MiB, made in %.1f s\n", count, madeSize, Seconds(start));

        const std::string rebuilt = folder + "/PipeRebuilt.zcl";
        std::vector<double> ours, theirs;
        long ourPeak = 0, theirPeak = 0;
        for (int round = 0; round < rounds; ++round) {
            fs::remove(rebuilt);
            start = Clock::now();
            theirPeak = std::max(theirPeak, RunPipe("gbak -b \"$1\" stdout | gbak -c stdin \"$2\"", list, rebuilt));
            theirs.push_back(Seconds(start));

            start = Clock::now();
            ourPeak = std::max(ourPeak, RunChild(self, {self, "--compact", list}, "the program's compaction"));
            ours.push_back(Seconds(start));
            std::printf("round %d   compact %.2f s   (pipe %.2f s)\n", round + 1, ours.back(), theirs.back());
        }
        std::printf("compact   program %.2f s, list %.1f -> %.1f MiB   gbak -b | gbak -c %.2f s, "
                    "list %.1f MiB   ratio %.3f\n",
                    Median(ours), madeSize, MiB(list), Median(theirs), MiB(rebuilt), Median(ours) / Median(theirs));
        std::printf("peak memory   program %ld KiB   largest pipe process %ld KiB\n", ourPeak, theirPeak);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-compact: %s\n", e.what());
        rc = 1;
    }
    if (ownFolder) fs::remove_all(folder);
    return rc;
}

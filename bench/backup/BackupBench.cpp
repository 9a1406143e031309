// bench-backup: the program's list backup and restore beside the pipes they
// stand for, on the same generated list in one run:
//
//   backup   TPdmBackup::BackupCompressed   vs  gbak -b <list> stdout | bzip2 -1 > <zcb>
//   verb     Roriravidev backup-to <list> <zcb>, as a scheduler runs it
//            (Burn Test, no screen, a home of its own)   vs  the same pipe
//   restore  TPdmBackup::RestoreListFrom    vs  bzip2 -dc <zcb> | gbak -c stdin <list>
//
//   bench-backup [subscribers=100000] [rounds=3] [work folder=a new one under /tmp]
//
// Each side runs `rounds` times, taking turns; the medians are compared. The
// verb's first run, the list's first opening by a program (with its one-time
// conversions), is timed apart. Prints times, sizes, peak memory and the
// three ratios; exits 1 when a ratio is above 1.1 or a run fails. The work
// folder is removed unless given.
#include "bench/backup/BenchPipe.h"
#include "foundation/system/VxProgramData.h"
#include "platform/fb/VxFBEngine.h"
#include "session/backup/TPdmBackup.h"
#include "tools/make-sample-list/SampleList.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace benchpipe;

namespace {

constexpr double kLimit = 1.1;

double MiB(const std::string& file) { return static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0); }

// The program's own home below the work folder, in the Burn Test run mode,
// and no screen: as a scheduler starts it.
void PrepareVerbHome(const std::string& folder)
{
    for (const char* sub : {"config/Vextorial", "data", "machine"}) fs::create_directories(folder + "/" + sub);
    std::ofstream(folder + "/config/Vextorial/user-hive.ini")
        << "[Software\\Vextorial]\nVextorialMode=sz:Burn Test\n\n"
        << "[SOFTWARE\\Vextorial\\Roriravidev]\nVextorial Mode Allowed=sz:True\n";
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ::setenv("VX_MACHINE_DIR", (folder + "/machine").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
}

// One backup-to run of the program; its peak memory in KiB.
long RunVerb(const std::string& list, const std::string& zcb)
{
    const std::string program = TPVxProgramData().GetProgramFolder() + "/Roriravidev";
    fs::remove(zcb);
    return RunChild(program, {program, "backup-to", list, zcb}, "Roriravidev backup-to");
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int count = argc > 1 ? std::stoi(argv[1]) : 100000;
    const int rounds = std::max(1, argc > 2 ? std::stoi(argv[2]) : 3);
    const bool ownFolder = argc <= 3;
    std::string folder;
    if (ownFolder) {
        std::string pattern = (fs::temp_directory_path() / "vxbackup-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    } else {
        folder = argv[3];
        fs::create_directories(folder);
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
    PrepareVerbHome(folder);

    int rc = 0;
    try {
        const std::string list = folder + "/Sample.zcl";
        TSampleListOptions options;
        options.ListFile = list;
        options.TemplateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
        options.Count = count;
        auto start = Clock::now();
        MakeSampleList(options);
        std::printf("list      %d subscribers, %.1f MiB, made in %.1f s\n", count, MiB(list), Seconds(start));

        TPdmBackup backup;
        const std::string zcb = folder + "/Program.zcb";
        const std::string verbZcb = folder + "/Verb.zcb";
        const std::string reference = folder + "/Pipe.zcb";
        start = Clock::now();
        long verbPeak = RunVerb(list, verbZcb);
        std::printf("verb      first opening of the list: backup-to %.2f s\n", Seconds(start));
        std::vector<double> ours, theirs, verb, oursRestore, theirsRestore;
        long pipePeak = 0;
        for (int round = 0; round < rounds; ++round) {
            fs::remove(reference);
            start = Clock::now();
            pipePeak = std::max(pipePeak, RunPipe("gbak -b \"$1\" stdout | bzip2 -1 > \"$2\"", list, reference));
            theirs.push_back(Seconds(start));

            start = Clock::now();
            verbPeak = std::max(verbPeak, RunVerb(list, verbZcb));
            verb.push_back(Seconds(start));

            fs::remove(zcb);
            TVxPlainProgress progress;
            start = Clock::now();
            if (backup.BackupCompressed(zcb, list, &progress) != bsBackupOK)
                throw EVxException("the program's backup failed");
            ours.push_back(Seconds(start));

            const std::string restored = folder + "/Restored.zcl";
            const std::string pipeRestored = folder + "/PipeRestored.zcl";
            fs::remove(pipeRestored);
            start = Clock::now();
            pipePeak = std::max(pipePeak, RunPipe("bzip2 -dc \"$1\" | gbak -c stdin \"$2\"", reference, pipeRestored));
            theirsRestore.push_back(Seconds(start));

            fs::remove(restored);
            std::string via;
            TVxPlainProgress restoreProgress;
            start = Clock::now();
            if (!backup.RestoreListFrom(zcb, restored, via, &restoreProgress))
                throw EVxException("the program's restore failed");
            oursRestore.push_back(Seconds(start));
            std::printf("round %d   backup %.2f s   verb %.2f s   (pipe %.2f s)   restore %.2f s (pipe %.2f s)\n",
                        round + 1, ours.back(), verb.back(), theirs.back(), oursRestore.back(), theirsRestore.back());
        }

        const double backupRatio = Median(ours) / Median(theirs);
        const double verbRatio = Median(verb) / Median(theirs);
        const double restoreRatio = Median(oursRestore) / Median(theirsRestore);
        std::printf("backup    program %.2f s, %.1f MiB   gbak -b | bzip2 -1 %.2f s, %.1f MiB   ratio %.3f\n",
                    Median(ours), MiB(zcb), Median(theirs), MiB(reference), backupRatio);
        std::printf("verb      backup-to %.2f s, %.1f MiB, peak %ld KiB   ratio %.3f\n", Median(verb), MiB(verbZcb),
                    verbPeak, verbRatio);
        std::printf("restore   program %.2f s   bzip2 -dc | gbak -c %.2f s   ratio %.3f\n", Median(oursRestore),
                    Median(theirsRestore), restoreRatio);
        std::printf("peak memory   program %ld KiB   largest pipe process %ld KiB\n", PeakKiB(RUSAGE_SELF),
                    pipePeak);
        if (backupRatio > kLimit || verbRatio > kLimit || restoreRatio > kLimit) {
            std::printf("over the limit of %.1f\n", kLimit);
            rc = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-backup: %s\n", e.what());
        rc = 1;
    }
    if (ownFolder)
        fs::remove_all(folder);
    return rc;
}

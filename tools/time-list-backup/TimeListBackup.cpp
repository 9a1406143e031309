// time-list-backup: makes a list of N subscribers, backs it up to a .zcb and
// restores it under another name, as the program does, and reports the
// time of each step, the sizes and how many progress lines each step gave.
//
//   time-list-backup [count=100000] [work folder=a new one under /tmp]
//
// The work folder is removed at the end unless it was given.
#include "base/VxException.h"
#include "foundation/system/VxProgramData.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StandardOutput.h"
#include "session/backup/TPdmBackup.h"
#include "tools/make-sample-list/SampleList.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Counts the lines a run reports, as a progress dialog would show them.
class CountingProgress : public TVxPlainProgress {
public:
    void AddProgress(const std::string& text) override
    {
        ++progressLines;
        TVxPlainProgress::AddProgress(text);
    }
    void AddInformation(const std::string& text) override
    {
        ++informationLines;
        TVxPlainProgress::AddInformation(text);
    }
    int progressLines = 0;
    int informationLines = 0;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int CountSubscribers(const std::string& list)
{
    TVxFBDatabase db;
    db.DatabaseName = list;
    db.Connect();
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL("select count(*) from TBL_ADDRESS");
    q.ExecQuery();
    const int count = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    db.Disconnect();
    return count;
}

double MiB(const std::string& file) { return static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0); }

}  // namespace

static int TimeBackup(int argc, char** argv)
{
    const int count = argc > 1 ? std::stoi(argv[1]) : 100000;
    std::string folder;
    bool ownFolder = argc <= 2;
    if (ownFolder) {
        std::string pattern = (fs::temp_directory_path() / "vxbackup-timing-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    } else {
        folder = argv[2];
        fs::create_directories(folder);
    }
    ::setenv("TMPDIR", folder.c_str(), 1);  // intermediate files beside the work

    int rc = 0;
    try {
        const std::string list = folder + "/Sample.zcl";
        const std::string zcb = folder + "/Sample.zcb";
        const std::string restored = folder + "/Restored.zcl";

        TSampleListOptions options;
        options.ListFile = list;
        options.TemplateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
        options.Count = count;
        auto start = std::chrono::steady_clock::now();
        MakeSampleList(options);
        std::printf("generate  %7d subscribers  %8.2f s  list %.1f MiB\n", count, Seconds(start), MiB(list));

        TPdmBackup backup;
        // A failure's reason, in the engine's and gbak's words.
        backup.Logger = [](TVxLogLevel level, const std::string& line) {
            if (level <= TVxLogLevel::Error) std::fprintf(stderr, "time-list-backup: %s\n", line.c_str());
        };
        CountingProgress backupProgress;
        backupProgress.SetTask("Backing up " + list + " to " + zcb);
        backupProgress.SetMax(2000);
        start = std::chrono::steady_clock::now();
        const int status = backup.BackupCompressed(zcb, list, &backupProgress);
        std::printf("backup    %-20s  %8.2f s  zcb %.1f MiB  %d progress lines, %d information lines\n",
                    TPdmBackup::StatusText(status).c_str(), Seconds(start), MiB(zcb), backupProgress.progressLines,
                    backupProgress.informationLines);
        if (status != bsBackupOK)
            throw EVxException("the backup failed");

        CountingProgress restoreProgress;
        restoreProgress.SetTask("Restoring list from " + zcb + "...");
        std::string via;
        start = std::chrono::steady_clock::now();
        const bool ok = backup.RestoreListFrom(zcb, restored, via, &restoreProgress);
        std::printf("restore   %-20s  %8.2f s  list %.1f MiB  %d progress lines, %d information lines\n",
                    ok ? "Restore OK" : "Restore failed", Seconds(start), ok ? MiB(restored) : 0.0,
                    restoreProgress.progressLines, restoreProgress.informationLines);
        if (!ok)
            throw EVxException("the restore failed");
        const int found = CountSubscribers(restored);
        std::printf("check     %7d subscribers in the restored list\n", found);
        rc = found == count ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "time-list-backup: %s\n", e.what());
        rc = 1;
    }
    if (ownFolder)
        fs::remove_all(folder);
    return rc;
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::FinishStandardOutput(TimeBackup(argc, argv));
}

// TPdmBackup: makes and restores Firebird database backups and packs them
// into the program's backup files. A list backup (*.zcb, also the templates
// listmeta.zcb and sysmeta.zcb) is one bzip2 stream (100 000-byte blocks)
// holding exactly one gbak backup file; CompressFiles with several files
// writes the multi-file archive of the log-file archives:
//
//   File: <name>\r\n >>>>>>>>\r\n <bytes> <<<<<<<<\r\n <<<<<<<<\r\n File: ...
//
// A backup is made by a services manager: for a local file the one of the
// engine inside this program (so an open list can be backed up), for a list
// on a server ("host:path") that server's, which makes the backup at the
// server's speed and sends it back over the service's connection. Either
// way a list backup is packed while the engine makes it, as the two ends of
// a pipe. A local restore is unpacked while the engine restores it; a
// restore onto a server goes through an intermediate ".zct" file and gbak
// against that server, started from an argument vector with the login in
// its environment. A run
// fails on gbak's exit status, the service's final status, or any output
// line that reports an error. Every operation reports into a progress
// dialog (IVxStatusProgress) and can be cancelled from it.
//
// No operation leaves a half-made result under its final name: backups are
// packed into a temporary name beside the target and renamed when whole; a
// local restore is made into a temporary database beside the target and
// renamed over it only when it succeeded, so a failed or cancelled restore
// (or compaction) leaves the existing database as it was. A server's list
// cannot be renamed over: its restore (RestoreOntoServer, the one road onto
// a server) first proves the backup whole by restoring it here, then keeps
// every other program off the list, takes its backup and replaces it in
// place, and puts that backup back when the replacement fails or is
// cancelled. A compaction holds the list against every engine from its
// first read to the rename. Intermediate ".zct"/".zut" files never stay
// behind.
//
// Used by TPdmList (automatic backups, restores, new lists), TPdmSystem
// (SYSTEM.FDB from sysmeta.zcb) and the main window's backup, restore,
// compact and log-file commands. Main thread only.
#pragma once

#include "platform/fb/TVxFBLogin.h"
#include "platform/fb/VxBackupJob.h"
#include "platform/os/StagedOutput.h"
#include "session/seams/VxLogSink.h"
#include "session/seams/VxStatusProgress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TVxFBFileLock;
struct TUnfinishedRestore;

// Results of the backup operations.
enum TBackupStatus : int { bsBackupFailed = 0, bsBackupOK = 1, bsBackupCancelled = 2, bsListNotOpen = 3 };

// Kinds of automatic list backups; their names are the file-name words.
enum TListBackupKind : int {
    lbkCloseIssue = 0,
    lbkRollback = 1,
    lbkSchema = 2,
    lbkSendList = 3,
    lbkServiceList = 4,
    lbkUpdatedRoriravidev = 5,
    lbkRevertedRoriravidev = 6,
};
// "close-issue", "rollback", "schema", "send-list", "service-list",
// "updated-roriravidev", "reverted-roriravidev".
std::string ListBackupKindName(TListBackupKind kind);

class TPdmBackup {
public:
    TPdmBackup();
    ~TPdmBackup();
    TPdmBackup(const TPdmBackup&) = delete;
    TPdmBackup& operator=(const TPdmBackup&) = delete;

    // ---- collaborators (set by the start-up) ----

    // The program's log; "dmBackup: " is put before every line.
    TVxLogSink Logger;
    // Makes the progress dialog of RunBackup/RunRestore; unset:
    // NewStatusProgress() (the program's progress window when it has one).
    std::function<std::unique_ptr<IVxStatusProgress>()> MakeProgressDialog;

    // ---- backup ----

    // Task "Backing up <database> to <backupFile>", then RunBackup.
    int BackupList(const std::string& backupFile, const std::string& database);
    // Own progress dialog (maximum 2000): hidden on success, otherwise
    // left to finish and wait for the user.
    int RunBackup(const std::string& backupFile, const std::string& database, const std::string& task);
    int BackupCompressed(const std::string& backupFile, const std::string& database, IVxStatusProgress* dialog);
    // The backup engine; returns a TBackupStatus.
    int BackupDatabase(const std::string& backupFile, const std::string& database, bool compress,
                       IVxStatusProgress* dialog);

    // ---- restore ----

    // Task "Restoring <database> from <backupFile>", then RunRestore.
    bool RestoreList(const std::string& backupFile, const std::string& database);
    bool RunRestore(const std::string& backupFile, const std::string& database, const std::string& task);
    bool RestoreListFrom(const std::string& backupFile, const std::string& database, std::string& intermediate,
                         IVxStatusProgress* dialog);
    // The restore engine. `intermediate` is the uncompressed backup restored
    // (a new ".zct" when decompressing, else `backupFile`, which the restore
    // consumes). A damaged archive raises EBzip2Damaged (logged first) and
    // leaves `database` untouched.
    bool RestoreDatabase(const std::string& backupFile, const std::string& database, bool decompress,
                         std::string& intermediate, IVxStatusProgress* dialog);

    // ---- compaction, packing, housekeeping ----

    // Rebuilds a closed local database through a backup and a restore,
    // holding it against every program from the start to the rename; the
    // database is replaced only when the restore succeeded.
    bool CompactDatabase(const std::string& database, IVxStatusProgress* dialog);
    bool CompressFile(const std::string& source, const std::string& archive, IVxStatusProgress* dialog);
    // False when cancelled; failures other than cancel raise after logging.
    bool CompressFiles(const std::vector<std::string>& files, const std::string& archive,
                       IVxStatusProgress* dialog);
    // The same into an archive its caller puts in place.
    bool CompressFilesInto(const std::vector<std::string>& files, vxos::StagedOutput& archive,
                           IVxStatusProgress* dialog);
    bool DecompressFile(const std::string& archive, const std::string& target, IVxStatusProgress* dialog);
    // PruneBackupsIn on every folder of the program's own list backups
    // (VxListBackups.h) and on the program's temporary folder, where older
    // versions kept them.
    void PruneBackups();
    // Deletes every plain "*.zcb" file of `folder` older than 90 days but
    // the held ones, and the temporary files that killed runs left there
    // (RemoveLeftovers).
    void PruneBackupsIn(const std::string& folder);

    // A backup a running command still needs (the roll-back's, while its
    // safety backup prunes the folder and the restore reads it): the
    // clean-up passes it over until the hold ends.
    class THold {
    public:
        THold(TPdmBackup& owner, std::string file);
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TPdmBackup& owner_;
        std::string file_;
    };
    [[nodiscard]] THold HoldBackup(const std::string& backupFile);
    bool IsHeld(const std::string& backupFile) const;

    // A served list a restore left shut or part replaced (a run ended
    // outright): its own backup from before the restore put back, or, when
    // none was made, the list let go. True when the list is whole and open
    // to every program again (the note of the restore then goes).
    bool PutBackUnfinishedRestore(const TUnfinishedRestore& restore, IVxStatusProgress* dialog);

    // "Backup Failed", "Backup OK", "Backup Cancelled", "List Not Open",
    // anything else "Unknown".
    static std::string StatusText(int status);

    void LogError(const std::string& text);
    void LogInfo(const std::string& text);
    void LogDebug(const std::string& text);

    // Where gbak is looked for, for restores onto a server ("<folder>/devdll/gbak"
    // first, then PATH); the program folder unless set.
    std::string ToolFolder;

private:
    struct TGbakOutcome {
        bool Succeeded = false;
        bool Cancelled = false;
        std::string LastLine;  // the last output line before the failure
    };
    // What runs a backup job instead of the services manager (the server's
    // gbak of a restore onto a server).
    using TEngineRun = std::function<TVxBackupRunResult(const TVxBackupJob&, const TVxBackupLineEvent&,
                                                        const TVxBackupIdleEvent&)>;
    // The outcome of a restore onto a server: when it failed, what became
    // of the list, in the words of the progress line.
    struct TServedRestore {
        bool Restored = false;
        std::string LastLine;
        std::string ListState;
    };
    // A local backup or restore streamed through the packing (both ends
    // of the pipe run at once); idle shows the packing's progress.
    struct TGbakStream {
        std::function<void(const char*, std::size_t)> write;
        std::function<std::size_t(char*, std::size_t)> read;
        std::function<void()> idle;
    };
    TGbakOutcome RunGbak(bool backup, const std::string& database, const std::string& backupFile,
                         IVxStatusProgress* dialog, const TGbakStream& stream = {}, const TEngineRun& engine = {});
    static TVxFBLogin BackupLogin();
    // Removes one of its work files when there is one.
    static void RemoveQuietly(const std::string& path);
    // The restore engine; a local list's replacement under `held`, the hold
    // its caller keeps on the list (compaction), or else under its own.
    bool RestoreDatabase(const std::string& backupFile, const std::string& database, bool decompress,
                         std::string& intermediate, IVxStatusProgress* dialog, const TVxFBFileLock* held);

    // ---- the restore onto a server (TPdmBackupServed.cpp) ----
    TServedRestore RestoreOntoServer(const std::string& backupFile, const std::string& database,
                                     IVxStatusProgress* dialog);
    bool ProveRestorable(const std::string& backupFile, IVxStatusProgress* dialog, std::string& lastLine);
    TServedRestore RestoreAsNewList(const std::string& backupFile, const std::string& database,
                                    IVxStatusProgress* dialog);
    std::string PutListBack(const std::string& database, const std::string& before, const std::string& safety,
                            const std::string& note, IVxStatusProgress* dialog);
    static void UnpackWhole(const std::string& archive, const std::string& work);
    // `holdEndSignals`: gbak runs to its end whatever end signal comes.
    TGbakOutcome RunServerGbak(const std::string& backupFile, const std::string& database, IVxStatusProgress* dialog,
                               bool holdEndSignals = false);
    // Lets every program back onto a list it held; what the user is told of it.
    std::string ReleaseServedList(const std::string& database);
    // The same, and the note of the restore goes when the list is open again.
    std::string LetListGo(const std::string& database, const std::string& note);
    static std::string ServedListUnchanged(const std::string& database);
    int BackupStreamed(vxos::StagedOutput& packed, const std::string& database, bool compress,
                       IVxStatusProgress* dialog, std::string& lastLine);
    bool RestoreStreamed(const std::string& backupFile, const std::string& database, IVxStatusProgress* dialog,
                         std::string& lastLine);
    void StreamProgress(std::int64_t position);

    IVxStatusProgress* dialog_ = nullptr;  // for the duration of one (de)compression
    std::int64_t processed_ = 0;
    std::vector<std::string> held_;  // one entry per hold, as full paths
};

// The process-wide module, published by its creation.
extern TPdmBackup* dmBackup;

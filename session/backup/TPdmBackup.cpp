// TPdmBackup: gbak backups and restores packed into bzip2 list backups, the
// multi-file archive, compaction and the 90-day clean-up (see TPdmBackup.h).
#include "session/backup/TPdmBackup.h"

#include "foundation/system/VxFileUtil.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBFileLock.h"
#include "platform/fb/TVxFBServiceRunner.h"
#include "platform/fb/VxListFileReplace.h"
#include "session/backup/Bzip2File.h"
#include "session/backup/VxListBackups.h"
#include "session/backup/VxSafeFiles.h"
#include "session/list/TPdmUser.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

// Backs up list databases and restores them by running gbak, compacts local ones, and packs files
// with bzip2. Control goes down from calls that make a progress dialog to BackupDatabase and
// RestoreDatabase, which choose between a streamed run and a plain file and end in RunGbak.
// Callbacks carry the bytes between the engine and a bzip2 writer or reader, and new content is
// staged first and put in place only after success. The packing calls share dialog_ and processed_
// with StreamProgress, while pruning consults held_ before it deletes. This pointer names the
// TPdmBackup constructed last.
TPdmBackup* dmBackup = nullptr;

namespace {

constexpr std::size_t kChunkSize = 61440;
// Checked against the staged file after a run that reported success: 1023 bytes turn it into a
// failure, 1024 pass.
constexpr std::int64_t kMinBackupSize = 1024;
constexpr int kRestorePageBuffers = 200;
constexpr int kPruneDays = 90;
const char* const kCrLf = "\r\n";

// Indexed by the numeric value of TListBackupKind, so the order here must follow the enum. A kind
// without a name at its position yields an empty string from ListBackupKindName.
const char* const kBackupKindNames[] = {"close-issue", "rollback", "schema", "send-list",
                                        "service-list", "updated-roriravidev", "reverted-roriravidev"};

// An unreadable or absent file counts as 0 bytes. The callers use the size only to scale the
// progress, so a failure here must not stop their work.
std::int64_t FileSizeOf(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

// Replaces the whole of `from` in `text` by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty: it would be found at each position and the loop would not
    // end.
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// "host:path" names a server; a plain path (colons and all) runs on the
// embedded engine.
bool IsServerName(const std::string& database)
{
    return TVxFBDatabase::IsRemoteName(database);
}

// The dialog's task, scale, progress and cancel handler, put back when the
// scope ends.
class TDialogState {
public:
    explicit TDialogState(IVxStatusProgress& dialog)
        : dialog_(dialog), task_(dialog.GetTask()), max_(dialog.GetMax()), progress_(dialog.GetProgress()),
          onCancel_(dialog.GetOnCancel())
    {
    }
    ~TDialogState()
    {
        // The cancel handler goes back whatever restoreTask says, because the packing calls
        // install one that is bound to their own local reader or writer.
        dialog_.SetOnCancel(onCancel_);
        if (restoreTask) {
            dialog_.SetTask(task_);
            dialog_.SetMax(max_);
            dialog_.SetProgress(progress_);
        }
    }
    // RestoreDatabase clears this for a restore without unpacking, so the task and the progress
    // reached stay on the dialog when it returns to its caller.
    bool restoreTask = true;

private:
    IVxStatusProgress& dialog_;
    std::string task_;
    std::int64_t max_;
    std::int64_t progress_;
    IVxStatusProgress::TCancelHandler onCancel_;
};

}  // namespace

std::string ListBackupKindName(TListBackupKind kind)
{
    const int index = static_cast<int>(kind);
    if (index < 0 || index >= static_cast<int>(std::size(kBackupKindNames)))
        return {};
    return kBackupKindNames[index];
}

TPdmBackup::TPdmBackup()
{
    dmBackup = this;
}

TPdmBackup::~TPdmBackup()
{
    // A newer instance may have taken over the pointer; destroying the older one must then leave
    // it alone.
    if (dmBackup == this)
        dmBackup = nullptr;
}

std::string TPdmBackup::StatusText(int status)
{
    switch (status) {
    case bsBackupFailed: return "Backup Failed";
    case bsBackupOK: return "Backup OK";
    case bsBackupCancelled: return "Backup Cancelled";
    case bsListNotOpen: return "List Not Open";
    default: return "Unknown";
    }
}

void TPdmBackup::LogError(const std::string& text)
{
    if (Logger)
        Logger(TVxLogLevel::Error, "dmBackup: " + text);
}

void TPdmBackup::LogInfo(const std::string& text)
{
    if (Logger)
        Logger(TVxLogLevel::Info, "dmBackup: " + text);
}

void TPdmBackup::LogDebug(const std::string&) {}

// Takes an empty path and a file that is already gone without complaint, so clean-up code may call
// it twice for one file, as CompactDatabase does.
void TPdmBackup::RemoveQuietly(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    fs::remove(path, ec);
}

TVxFBLogin TPdmBackup::BackupLogin()
{
    TVxFBLogin login;
    TPdmUser::ApplyConnectionParams(login);
    return login;
}

// ---- the gbak road -------------------------------------------------------

TPdmBackup::TGbakOutcome TPdmBackup::RunGbak(bool backup, const std::string& database,
                                             const std::string& backupFile, IVxStatusProgress* dialog,
                                             const TGbakStream& stream, const TEngineRun& engine)
{
    // Runs one gbak job in either direction and boils its output down to an outcome. LastLine is
    // the line printed just before the first error, or the last line of a run without one.
    // `dialog` must not be null here; the public calls put a TVxPlainProgress in its place first.
    TGbakOutcome outcome;
    const TVxFBLogin login = BackupLogin();
    TVxBackupJob job;
    job.Operation = backup ? TVxBackupJob::Backup : TVxBackupJob::Restore;
    job.Database = database;
    job.BackupFile = backupFile;
    job.UserName = login.UserName;
    job.Password = login.Password;
    job.PageBuffers = backup ? 0 : kRestorePageBuffers;
    // Without a stream both callbacks stay empty, and BackupFile is then the real file to write or
    // read.
    job.WriteBackup = stream.write;
    job.ReadBackup = stream.read;
    job.PipeFolder = GetProgramTempDir();

    bool errorSeen = false;
    std::string previous;
    // Example: after "writing data", "ERROR: a", "ERROR: b" LastLine stays "writing data", since
    // only the first error stores the previous line. That is the step at which the run broke;
    // later errors are often just its consequences.
    const TVxBackupLineEvent onLine = [&](const std::string& line) {
        // "gbak: ERROR:..." and the bare "ERROR: Backup incomplete" of a
        // backup that ends early alike.
        if (line.find("ERROR:") != std::string::npos) {
            if (!previous.empty())
                LogInfo(previous);
            LogError(line);
            if (!errorSeen)
                outcome.LastLine = previous;
            errorSeen = true;
        }
        previous = line;
        // gbak's own lines: the engine's information, not a step of the work.
        dialog->AddInformation(line);
    };
    // Messages are processed before the flag is read, so a click on Cancel that is still waiting
    // counts in this same call. The returned flag is how the run learns of it.
    const TVxBackupIdleEvent onIdle = [&] {
        if (stream.idle)
            stream.idle();
        dialog->ProcessMessages();
        return dialog->GetIsCancelled();
    };

    TVxBackupRunResult result;
    // A given engine takes the place of the service runner but gets the same job and callbacks, so
    // the evaluation below is the same for both.
    if (engine) {
        result = engine(job, onLine, onIdle);
    } else {
        // A local file: the engine in this program, which may hold the list
        // open; a list on a server: that server's engine, its backup
        // received over the connection. A restore onto a server goes only
        // through RestoreOntoServer.
        TVxFBServiceRunner service;
        service.OnLine = onLine;
        service.OnIdle = onIdle;
        result = service.Run(job);
    }
    // An exception raised in a stream callback comes back here and is thrown on with its own type;
    // RestoreStreamed relies on that to catch EBzip2Error. It goes first, so that an engine error
    // which merely follows from the broken stream does not hide the cause.
    if (result.StreamError)
        std::rethrow_exception(result.StreamError);
    // Covers a run that failed without printing an ERROR line. If one was printed, LastLine
    // already holds the line before it and is kept.
    if (!result.Error.empty()) {
        if (!previous.empty() && !errorSeen)
            LogInfo(previous);
        LogError(result.Error);
        if (!errorSeen)
            outcome.LastLine = previous;
        dialog->AddProgress(result.Error);
        errorSeen = true;
    }

    if (result.Cancelled) {
        dialog->SetSecondLabelVisible(true);
        dialog->AddProgress(backup ? "Waiting for backup to be cancelled..." : "Waiting for restore to be cancelled...");
        dialog->ProcessMessages();
        dialog->SetSecondLabelVisible(false);
        outcome.Cancelled = true;
    }
    if (!errorSeen)
        outcome.LastLine = previous;
    // Both conditions are needed: a run that reports success but printed an ERROR line counts as
    // failed.
    outcome.Succeeded = result.Succeeded && !errorSeen;
    return outcome;
}

// ---- backup ----------------------------------------------------------------

int TPdmBackup::BackupList(const std::string& backupFile, const std::string& database)
{
    return RunBackup(backupFile, database, "Backing up " + database + " to " + backupFile);
}

int TPdmBackup::RunBackup(const std::string& backupFile, const std::string& database, const std::string& task)
{
    std::unique_ptr<IVxStatusProgress> dialog =
        MakeProgressDialog ? MakeProgressDialog() : NewStatusProgress();
    dialog->SetTask(task);
    dialog->SetMax(2000);
    dialog->Show();
    // A cancelled backup has its own status, not bsBackupOK, so it too ends in FinishAndWait
    // rather than Hide.
    const int status = BackupCompressed(backupFile, database, dialog.get());
    if (status == bsBackupOK)
        dialog->Hide();
    else
        dialog->FinishAndWait();
    return status;
}

int TPdmBackup::BackupCompressed(const std::string& backupFile, const std::string& database,
                                 IVxStatusProgress* dialog)
{
    return BackupDatabase(backupFile, database, true, dialog);
}

// Reports through its status: what is thrown while the backup is made is logged and becomes
// bsBackupFailed. RestoreDatabase differs, as it throws such exceptions on after cleaning up.
int TPdmBackup::BackupDatabase(const std::string& backupFile, const std::string& database, bool compress,
                               IVxStatusProgress* dialog)
{
    TVxPlainProgress ownProgress;
    if (!dialog)
        dialog = &ownProgress;
    // The dialog may be reused, as CompactDatabase does for its backup and restore; a cancel left
    // from earlier work would stop this run at its first idle call.
    dialog->SetIsCancelled(false);

    // A list backup is packed as the engine makes it; a server's backup
    // comes back over its connection, packed or not; only a local backup
    // left unpacked is written by the engine itself. The result is written
    // beside the backup file and takes its place only when whole: a failed,
    // cancelled or stopped backup leaves the old one.
    const bool streamed = compress || IsServerName(database);
    // Failure is the starting value, so only a path that reaches its own success line can lead to
    // the Commit below.
    int status = bsBackupFailed;
    std::string lastLine;
    try {
        vxos::StagedOutput result(backupFile, vxos::StagedOutput::Access::Private);
        if (streamed) {
            if (compress)
                LogInfo("Compressing the backup for " + database);
            status = BackupStreamed(result, database, compress, dialog, lastLine);
        } else {
            // The engine writes to the staged file's path, not to backupFile, so the old backup
            // stays untouched while gbak runs.
            const TGbakOutcome outcome = RunGbak(true, database, result.Path(), dialog);
            lastLine = outcome.LastLine;
            if (outcome.Succeeded)
                status = bsBackupOK;
        }
        // Must come after the streamed run has closed its writer, or bytes still held by the
        // packer would be missing from the size.
        if (status == bsBackupOK && static_cast<std::int64_t>(result.Size()) < kMinBackupSize) {
            const std::string message = compress ? "The compressed backup file is under 1KB in size."
                                                 : "The backup file is under 1KB in size.";
            dialog->AddProgress(message);
            LogError(message);
            status = bsBackupFailed;
        }
        if (status == bsBackupOK)
            result.Commit();
    } catch (const std::exception& e) {
        LogError(e.what());
        status = bsBackupFailed;
    }

    if (status != bsBackupOK) {
        dialog->SetSecondLabelVisible(true);
        // The dialog's flag alone decides between cancelled and failed. It is looked at only after
        // a run that did not succeed, so a cancel that comes too late leaves a finished backup as
        // bsBackupOK.
        if (dialog->GetIsCancelled()) {
            dialog->AddProgress("Backup cancelled.");
            status = bsBackupCancelled;
        } else {
            dialog->AddProgress("Backup failed.");
            if (!lastLine.empty())
                LogInfo(lastLine);
            LogError("Backup failed.");
        }
    }
    return status;
}

// The engine's backup runs into the packing (or straight into the file)
// as through a pipe, so packing takes no time of its own; the progress is
// the bytes passed so far.
int TPdmBackup::BackupStreamed(vxos::StagedOutput& packed, const std::string& database, bool compress,
                               IVxStatusProgress* dialog, std::string& lastLine)
{
    // Stays empty for an unpacked server backup, and the callback then writes straight to
    // `packed`. The writer does not own the staged file, so committing it remains BackupDatabase's
    // task.
    std::optional<Bzip2Writer> writer;
    if (compress)
        writer.emplace(packed);
    // Atomic because the write callback adds to it while idle reads it, and the two need not run
    // on the same thread.
    std::atomic<std::int64_t> passed {0};
    TGbakStream stream;
    stream.write = [&](const char* data, std::size_t size) {
        if (writer)
            writer->Write(data, size);
        else
            packed.Write(data, size);
        passed += static_cast<std::int64_t>(size);
    };
    stream.idle = [&] { dialog->AddInformation(std::to_string(passed.load()) + " bytes."); };
    // The target name only labels the job here; the bytes arrive through stream.write.
    const TGbakOutcome outcome = RunGbak(true, database, packed.Target(), dialog, stream);
    lastLine = outcome.LastLine;
    // Leaves without Close, so the writer abandons its stream. The half-written file is not
    // committed, because the caller commits only on bsBackupOK.
    if (!outcome.Succeeded)
        return bsBackupFailed;
    if (writer) {
        // Packs the last chunk, waits for the blocks in flight and writes the end of the stream.
        // An error here is thrown to BackupDatabase and fails the backup.
        writer->Close();
        dialog->AddInformation("Finished compressing.");
    }
    return bsBackupOK;
}

// ---- restore ---------------------------------------------------------------

bool TPdmBackup::RestoreList(const std::string& backupFile, const std::string& database)
{
    return RunRestore(backupFile, database, "Restoring " + database + " from " + backupFile);
}

bool TPdmBackup::RunRestore(const std::string& backupFile, const std::string& database, const std::string& task)
{
    std::unique_ptr<IVxStatusProgress> dialog =
        MakeProgressDialog ? MakeProgressDialog() : NewStatusProgress();
    dialog->SetTask(task);
    dialog->SetMax(0);
    dialog->Show();
    std::string intermediate;
    const bool ok = RestoreListFrom(backupFile, database, intermediate, dialog.get());
    if (ok)
        dialog->Hide();
    else
        dialog->FinishAndWait();
    return ok;
}

bool TPdmBackup::RestoreListFrom(const std::string& backupFile, const std::string& database,
                                 std::string& intermediate, IVxStatusProgress* dialog)
{
    return RestoreDatabase(backupFile, database, true, intermediate, dialog);
}

bool TPdmBackup::RestoreDatabase(const std::string& backupFile, const std::string& database, bool decompress,
                                 std::string& intermediate, IVxStatusProgress* dialog)
{
    return RestoreDatabase(backupFile, database, decompress, intermediate, dialog, nullptr);
}

// Returns false for a failed or cancelled restore and throws for errors such as a damaged archive.
// `intermediate` receives the name of the file the backup is read from. `held`, when given, is the
// caller's lock on the list and must stay valid through the replacement.
bool TPdmBackup::RestoreDatabase(const std::string& backupFile, const std::string& database, bool decompress,
                                 std::string& intermediate, IVxStatusProgress* dialog, const TVxFBFileLock* held)
{
    TVxPlainProgress ownProgress;
    if (!dialog)
        dialog = &ownProgress;
    TDialogState remembered(*dialog);
    remembered.restoreTask = decompress;
    // A restore without unpacking cannot be cancelled from the dialog; the button is enabled again
    // both at the normal end and in the catch block below.
    if (!decompress)
        dialog->SetEnableCancel(false);
    dialog->SetIsCancelled(false);
    const std::int64_t room = dialog->GetMax() - dialog->GetProgress();
    if (room < 2250)
        dialog->SetMax(room + 2250);

    // A local database is restored beside itself and takes its place only
    // when the restore succeeded; a server's list is replaced only once the
    // backup restored whole, and put back when its replacement fails
    // (RestoreOntoServer). A local list backup is unpacked straight into the
    // engine, as a pipe; a server's gbak reads an unpacked intermediate file.
    const bool local = !IsServerName(database);
    const bool streamed = decompress && local;
    // Three cases: a local packed backup is read in place, a server's packed backup gets a .zct
    // work file, and an unpacked backup is its own intermediate file.
    intermediate = streamed ? backupFile : decompress ? UniqueWorkFile(".zct") : backupFile;
    // With `decompress` false the intermediate file is backupFile itself, so the caller's file is
    // removed whether the restore succeeds or not. Pass only a file that may go, as
    // CompactDatabase does with its work file.
    const bool consumes = !streamed;  // the intermediate file is removed at the end
    // For a held list the folder comes from the lock's path, so the new file lies beside the file
    // that is really held.
    const std::string restored = local ? TemporaryBeside(held ? held->Path() : database, ".fdb") : database;

    bool ok = false;
    std::string lastLine;
    // What became of a server's list when its restore failed.
    std::string listState = local ? std::string() : ServedListUnchanged(database);
    try {
        if (intermediate.empty())
            throw EVxException("Unable to make a temporary file for the restore.");
        if (streamed) {
            ok = RestoreStreamed(backupFile, restored, dialog, lastLine);
        } else if (!decompress || DecompressFile(backupFile, intermediate, dialog)) {
            if (local) {
                const TGbakOutcome outcome = RunGbak(false, restored, intermediate, dialog);
                lastLine = outcome.LastLine;
                ok = outcome.Succeeded;
            } else {
                const TServedRestore outcome = RestoreOntoServer(intermediate, database, dialog);
                lastLine = outcome.LastLine;
                listState = outcome.ListState;
                ok = outcome.Restored;
            }
        }
        // A replacement that fails turns the whole restore into a failure. The old list then
        // stays, and the restored file is removed further down.
        if (ok && local) {
            // Only while no program has the list open: one that had would
            // go on writing into the file taken away.
            try {
                if (held)
                    ReplaceListFile(restored, *held);
                else
                    ReplaceListFile(restored, database);
            } catch (const EVxException& e) {
                dialog->AddProgress(e.what());
                LogError(e.what());
                ok = false;
            }
        }
    } catch (...) {
        // A streamed backup is the user's own file and is never removed here; consumes is false
        // for it.
        if (consumes)
            RemoveQuietly(intermediate);
        if (local)
            RemoveQuietly(restored);
        dialog->SetEnableCancel(true);
        throw;
    }

    if (!ok) {
        dialog->SetSecondLabelVisible(true);
        if (dialog->GetIsCancelled()) {
            dialog->AddProgress("Restore cancelled.");
            LogError("Restore cancelled.");
        } else {
            dialog->AddProgress("Restore failed.");
            if (!lastLine.empty())
                LogInfo(lastLine);
            LogError("Restore failed.");
        }
        if (!listState.empty()) {
            dialog->AddProgress(listState);
            LogError(listState);
        }
    }
    if (consumes)
        RemoveQuietly(intermediate);
    // Only after a failure: on success this file has already taken the list's place.
    if (local && !ok)
        RemoveQuietly(restored);
    dialog->SetEnableCancel(true);
    return ok;
}

// The list backup is unpacked ahead of the engine on a worker thread and
// handed to it as its input, as through a pipe. A damaged archive raises
// EBzip2Damaged after the engine has stopped.
bool TPdmBackup::RestoreStreamed(const std::string& backupFile, const std::string& database,
                                 IVxStatusProgress* dialog, std::string& lastLine)
{
    // The dialog's text begins with one verb or the other, so "Restoring A from B" becomes
    // "Decompressing A from B". RestoreDatabase's TDialogState puts the old text back.
    dialog->SetTask(ReplaceAll(ReplaceAll(dialog->GetTask(), "Restoring ", "Decompressing "), "Unpacking ",
                               "Decompressing "));
    const std::int64_t packedSize = FileSizeOf(backupFile);
    // The unpacked size is not known beforehand, so ten times the packed size serves as an
    // estimate: a 3 MB archive gives a scale of 30 MB. The idle callback clips to it when the data
    // turns out larger.
    dialog->SetMax(packedSize * 10);
    std::optional<Bzip2Reader> reader;
    try {
        // Opening the archive before the engine starts means that a missing file ends the restore
        // without a gbak run.
        reader.emplace(backupFile);
    } catch (const std::exception&) {
        LogError("Error during decompression.");
        throw;
    }
    std::atomic<std::int64_t> passed {0};
    TGbakStream stream;
    // Runs on the worker thread, so it touches only the reader and the atomic counter and leaves
    // the dialog to idle. Damage raises an exception instead of returning 0, so a cut archive does
    // not look like the end of the input.
    stream.read = [&](char* data, std::size_t size) {
        const std::size_t got = reader->Read(data, size);
        passed += static_cast<std::int64_t>(got);
        return got;
    };
    stream.idle = [&] { dialog->SetProgress(std::min(passed.load(), dialog->GetMax())); };
    TGbakOutcome outcome;
    try {
        outcome = RunGbak(false, database, backupFile, dialog, stream);
    } catch (const EBzip2Error&) {
        LogError("Error during decompression.");
        throw;
    }
    lastLine = outcome.LastLine;
    if (outcome.Succeeded)
        dialog->AddInformation("Finished decompressing.");
    return outcome.Succeeded;
}

// ---- compaction --------------------------------------------------------------

bool TPdmBackup::CompactDatabase(const std::string& database, IVxStatusProgress* dialog)
{
    // Compacts by a backup and a restore: lock the list, copy it, back up the copy unpacked,
    // restore that beside the list and replace the list under the same lock. Failures are reported
    // on the dialog and in the log and return false.
    TVxPlainProgress ownProgress;
    if (!dialog)
        dialog = &ownProgress;
    if (IsServerName(database)) {
        // Only a file this program can replace whole may be compacted.
        LogError("Unable to compact " + database + ": a list on a server is compacted on that server.");
        return false;
    }
    // The list is held from its first read to the rename, so no program
    // writes to it meanwhile: what the rebuild puts in its place is all it
    // holds. A list another program has open is refused at once.
    std::optional<TVxFBFileLock> held;
    try {
        held.emplace(ListFileNamed(database));
    } catch (const EVxException& e) {
        dialog->AddProgress(e.what());
        LogError(e.what());
        return false;
    }
    dialog->SetMax(7500);
    const std::string copy = UniqueWorkFile(".fdb");
    const std::string zut = UniqueWorkFile(".zut");
    bool ok = false;
    try {
        // The work names are checked only inside the try, so an empty one takes the ordinary
        // failure path; RemoveQuietly ignores empty names.
        if (copy.empty() || zut.empty())
            throw EVxException("Unable to make a temporary file for the compaction.");
        // No engine opens a file held against it: the engine backs up a
        // copy of the held list, whole since no engine has it open.
        CopyFileOver(held->Path(), copy);
        const int status = BackupDatabase(zut, copy, false, dialog);
        // Removed as soon as it has been backed up, which frees its disk space before the restore
        // writes another database. The call after the try covers a backup that threw.
        RemoveQuietly(copy);
        std::string intermediate;
        // The restore runs only after a good backup and gets the lock, so it can replace the list
        // without letting go of it. It reads the .zut file as it is, hence `decompress` false, and
        // the last test confirms that this was the file used.
        ok = status == bsBackupOK && RestoreDatabase(zut, database, false, intermediate, dialog, &*held) &&
             intermediate == zut;
    } catch (const std::exception& e) {
        dialog->AddProgress(e.what());
        LogError(e.what());
        ok = false;
    }
    RemoveQuietly(copy);
    RemoveQuietly(zut);
    return ok;
}

// ---- packing -----------------------------------------------------------------

void TPdmBackup::StreamProgress(std::int64_t position)
{
    processed_ = position;
    // Set only while CompressFilesInto or DecompressFile is running; both clear it when they
    // finish, since it may point to a progress object local to them.
    if (!dialog_)
        return;
    // The position can pass the maximum: archive headers are counted in it but not in the files'
    // total, and the unpacking scale is only an estimate.
    dialog_->SetProgress(std::min(processed_, dialog_->GetMax()));
    dialog_->AddInformation(std::to_string(processed_) + " bytes.");
    // Lets a click on Cancel run its handler in the middle of the packing; the next Write or Read
    // then raises EBzip2Cancelled.
    dialog_->ProcessMessages();
}

bool TPdmBackup::CompressFile(const std::string& source, const std::string& archive, IVxStatusProgress* dialog)
{
    return CompressFiles({source}, archive, dialog);
}

bool TPdmBackup::CompressFiles(const std::vector<std::string>& files, const std::string& archive,
                               IVxStatusProgress* dialog)
{
    vxos::StagedOutput packed(archive, vxos::StagedOutput::Access::Private);
    // False means cancelled. The staged file is then dropped without Commit, and an earlier
    // archive of that name stays.
    if (!CompressFilesInto(files, packed, dialog))
        return false;
    try {
        packed.Commit();
    } catch (...) {
        LogError("Error during compression.");
        throw;
    }
    return true;
}

// Writes the finished stream into `archive` but leaves the Commit to its owner. Returns false when
// cancelled and throws on other errors.
bool TPdmBackup::CompressFilesInto(const std::vector<std::string>& files, vxos::StagedOutput& archive,
                                   IVxStatusProgress* dialog)
{
    TVxPlainProgress ownProgress;
    if (!dialog)
        dialog = &ownProgress;
    TDialogState remembered(*dialog);
    std::string task = ReplaceAll(ReplaceAll(dialog->GetTask(), "Backing up ", "Compressing "), "Packing ", "Compressing ");
    dialog->SetTask(task);
    std::int64_t total = 0;
    for (const auto& f : files)
        total += FileSizeOf(f);
    dialog->SetMax(total);

    bool cancelled = false;
    std::optional<Bzip2Writer> stream;  // outlives the cancel handler bound to it
    try {
        Bzip2Writer& writer = stream.emplace(archive);
        dialog_ = dialog;
        processed_ = 0;
        writer.OnProgress = [this](std::int64_t position) { StreamProgress(position); };
        dialog->SetOnCancel([&writer] { writer.Cancel(); });
        // A single file is packed bare, so it unpacks to exactly its own bytes. Several files a
        // and b give: "File: a", ">>>>>>>>", data, "<<<<<<<<", "<<<<<<<<", "File: b", ">>>>>>>>",
        // data, "<<<<<<<<". No line break is added after the data.
        const bool framed = files.size() > 1;
        std::vector<char> chunk(kChunkSize);
        for (std::size_t i = 0; i < files.size(); ++i) {
            try {
                if (framed)
                    writer.Write((i > 0 ? std::string("<<<<<<<<") + kCrLf : std::string()) + "File: " + files[i] +
                                 kCrLf + ">>>>>>>>" + kCrLf);
                std::ifstream in(files[i], std::ios::binary);
                if (!in)
                    throw EVxException("Unable to open " + files[i]);
                while (in) {
                    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                    // The last read is usually short and sets the end and fail flags, yet its
                    // bytes still count. A file of 100 000 bytes gives 61 440 and then 38 560;
                    // testing the stream instead of gcount would lose the second part.
                    if (in.gcount() > 0)
                        writer.Write(chunk.data(), static_cast<std::size_t>(in.gcount()));
                }
                // Reaching the end sets the fail flag too, so only bad() tells a real read error
                // from a normal end.
                if (in.bad())
                    throw EVxException("Unable to read " + files[i]);
                if (framed)
                    writer.Write(std::string("<<<<<<<<") + kCrLf);
            } catch (const std::exception&) {
                // Once cancelled, Write throws; that is swallowed here so the call ends by
                // returning false instead of raising an error.
                if (!writer.Cancelled() && !dialog->GetIsCancelled())
                    throw;
                LogError("Compression cancelled.");
            }
        }
        // Either flag may be set first: the writer's by the handler, the dialog's by itself. Close
        // is skipped then, so the stream gets no end.
        cancelled = writer.Cancelled() || dialog->GetIsCancelled();
        if (!cancelled)
            writer.Close();
    } catch (const std::exception&) {
        dialog_ = nullptr;
        LogError("Error during compression.");
        throw;
    }
    dialog_ = nullptr;
    if (cancelled) {
        dialog->AddInformation("Compression cancelled.");
        return false;
    }
    dialog->AddInformation("Finished compressing.");
    return true;
}

// Returns false when cancelled and throws when the archive is damaged. In both cases `target` is
// removed, even a file that stood there before the call, so it must be a name the caller can give
// up, such as a work file.
bool TPdmBackup::DecompressFile(const std::string& archive, const std::string& target, IVxStatusProgress* dialog)
{
    TVxPlainProgress ownProgress;
    if (!dialog)
        dialog = &ownProgress;
    TDialogState remembered(*dialog);
    dialog->SetTask(ReplaceAll(ReplaceAll(dialog->GetTask(), "Restoring ", "Decompressing "), "Unpacking ",
                               "Decompressing "));
    dialog->SetMax(FileSizeOf(archive) * 10);

    bool cancelled = false;
    std::optional<Bzip2Reader> stream;  // outlives the cancel handler bound to it
    try {
        Bzip2Reader& reader = stream.emplace(archive);
        vxos::StagedOutput out(target, vxos::StagedOutput::Access::Private);
        dialog_ = dialog;
        processed_ = 0;
        reader.OnProgress = [this](std::int64_t position) { StreamProgress(position); };
        dialog->SetOnCancel([&reader] { reader.Cancel(); });
        std::vector<char> chunk(kChunkSize);
        while (!reader.Cancelled() && !dialog->GetIsCancelled()) {
            std::size_t got = 0;
            try {
                got = reader.Read(chunk.data(), chunk.size());
            } catch (const EBzip2Cancelled&) {
                break;
            }
            // Zero means the stream's proper end; a cut or corrupt archive throws from Read
            // instead, so the Commit below is reached only with whole data.
            if (got == 0)
                break;
            out.Write(chunk.data(), got);
        }
        cancelled = reader.Cancelled() || dialog->GetIsCancelled();
        if (!cancelled)
            out.Commit();
    } catch (const std::exception&) {
        dialog_ = nullptr;
        LogError("Error during decompression.");
        RemoveQuietly(target);
        throw;
    }
    dialog_ = nullptr;
    if (cancelled) {
        dialog->AddInformation("Decompression cancelled.");
        LogError("Decompression cancelled.");
        RemoveQuietly(target);
        return false;
    }
    dialog->AddInformation("Finished decompressing.");
    return true;
}

// ---- housekeeping ------------------------------------------------------------

void TPdmBackup::PruneBackups()
{
    // Gathers the direct subfolders of the lasting backup folder and then the former folder
    // itself. If the lasting one cannot be determined, the former is still pruned.
    std::vector<std::string> folders;
    try {
        const std::string lasting = ListBackupsFolder();
        std::error_code ec;
        for (fs::directory_iterator it(lasting, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            // Linked folders are left out, so pruning does not follow a link to files kept
            // elsewhere.
            if (it->is_directory(typeError) && !it->is_symlink(typeError))
                folders.push_back(it->path().string());
        }
    } catch (const EVxException& e) {
        LogError(e.what());
    }
    folders.push_back(FormerListBackupsFolder());
    for (const std::string& folder : folders)
        if (!folder.empty())
            PruneBackupsIn(folder);
}

namespace {

// One spelling per file, so a hold matches what the folder search finds.
std::string HeldName(const std::string& file)
{
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist yet, so a hold can be
    // taken before its backup is written.
    const fs::path full = fs::weakly_canonical(fs::absolute(file, ec), ec);
    return ec ? file : full.string();
}

}  // namespace

TPdmBackup::THold::THold(TPdmBackup& owner, std::string file) : owner_(owner), file_(std::move(file))
{
    owner_.held_.push_back(file_);
}

TPdmBackup::THold::~THold()
{
    // Removes one entry only, so a file held twice stays held until both holds end. The hold keeps
    // a reference to its owner, which must outlive it.
    auto& held = owner_.held_;
    if (const auto it = std::find(held.begin(), held.end(), file_); it != held.end())
        held.erase(it);
}

TPdmBackup::THold TPdmBackup::HoldBackup(const std::string& backupFile)
{
    // Built directly in the caller's object, so exactly one entry is added and it lasts as long as
    // that object. A caller that ignores the result ends the hold at once.
    return THold(*this, HeldName(backupFile));
}

bool TPdmBackup::IsHeld(const std::string& backupFile) const
{
    return std::find(held_.begin(), held_.end(), HeldName(backupFile)) != held_.end();
}

void TPdmBackup::PruneBackupsIn(const std::string& folder)
{
    RemoveLeftovers(folder);
    // Uses the file clock, the one last_write_time reports in, so the two compare directly: 24 *
    // 90 = 2160 hours back.
    const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24 * kPruneDays);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError))
            continue;
        std::string extension = it->path().extension().string();
        // Lower-cased so that a file ending in ".ZCB" is pruned as well.
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension != ".zcb")
            continue;
        const auto written = it->last_write_time(entryError);
        // The error test is essential: when last_write_time fails it returns the smallest time
        // there is, which would pass for a very old file. A backup that is held or being restored
        // from stays whatever its age, and a removal that fails is passed over.
        if (!entryError && written < limit && !IsHeld(it->path().string()) &&
            !RestoreUnderWayWith(it->path().string()))
            fs::remove(it->path(), entryError);
    }
}

// TPdmBackup: the one road by which a backup is restored onto a list on a
// server (see TPdmBackup.h). A server renames nothing for its clients and
// its gbak drops the list before it reads the backup, so the list's own
// backup is what makes the replacement safe:
//
//   1. the backup is restored here first, into a work file: a cut or
//      damaged backup fails before anything of the list is touched;
//   2. a note that the list is being restored is kept with the list's
//      backups (VxListBackups.h), so a run that ends outright leaves the
//      list named, with its backup, at its next opening;
//   3. the list is held (single-user maintenance; refused while any
//      program has it open) and its backup is received;
//   4. the server's gbak replaces the list in place;
//   5. when that fails or is cancelled, and the list is no longer the one
//      it was (a new creation stamp, or none), the list's backup is put
//      back, with no cancel and whatever end signal comes; when it is, the
//      hold ends. The note goes once the list is whole and open again.
//
// From the hold on, a second end signal waits for the list to be whole.
// What the user is told of the list when it failed comes from what was
// found, never assumed.
#include "session/backup/TPdmBackup.h"

#include "base/VxException.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxProgramData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxGbakRunner.h"
#include "platform/fb/VxFBServedList.h"
#include "platform/os/Signals.h"
#include "session/backup/Bzip2File.h"
#include "session/backup/VxListBackups.h"
#include "session/backup/VxSafeFiles.h"
#include "session/list/TPdmProgram.h"
#include "session/seams/VxCommitPoint.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The list's file name on its server, without the folder (either kind of
// slash) or the extension.
std::string ServedListStem(const std::string& database)
{
    std::string name = database.substr(database.find_last_of(":/\\") + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? "list" : name;
}

// The name of the list's own backup, taken before it is replaced: in the
// lasting folder of the list backups, so a run ended midway, or a reboot,
// leaves it to restore from. Raises EVxException.
std::string SafetyBackupName(const std::string& database)
{
    return FreeBackupName(ListBackupsSubfolder("Restores"),
                          ServedListStem(database) + " before-restore " + DateToISO(WorkingToday()) + " ");
}

// Writes the whole of `size` bytes; raises with the reason.
void WriteWhole(int fd, const char* data, std::size_t size, const std::string& file)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            throw EVxException("Unable to write " + file + ": " + std::strerror(wrote < 0 ? errno : ENOSPC));
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
}

}  // namespace

std::string TPdmBackup::ServedListUnchanged(const std::string& database)
{
    return "The list " + database + " is unchanged.";
}

TPdmBackup::TServedRestore TPdmBackup::RestoreOntoServer(const std::string& backupFile, const std::string& database,
                                                         IVxStatusProgress* dialog)
{
    TServedRestore result;
    result.ListState = ServedListUnchanged(database);
    if (!ProveRestorable(backupFile, dialog, result.LastLine))
        return result;

    const TVxFBLogin login = BackupLogin();
    std::optional<std::string> before;
    std::string safety, note;
    bool held = false;
    std::optional<vxos::TEndDeferred> untilWhole;
    try {
        if (!ServedDatabaseStamp(database, login))
            return RestoreAsNewList(backupFile, database, dialog);
        // Noted before the list is held: a run ended from there on leaves
        // the list named at its next opening.
        safety = SafetyBackupName(database);
        note = NoteRestoreUnderWay(database, safety);
        untilWhole.emplace();
        HoldServedDatabase(database, login);
        held = true;
        // Taken under the hold: no other restore can make it another list.
        before = ServedDatabaseStamp(database, login);
        if (!before) {
            result.ListState.clear();
            throw EVxException("The list " + database + " went from its server while it was being restored.");
        }
    } catch (const EVxException& e) {
        dialog->AddProgress(e.what());
        LogError(e.what());
        if (held && before)
            result.ListState = LetListGo(database, note);
        else if (held)
            ReleaseServedList(database);
        if (!held || !before)
            ForgetRestoreUnderWay(note);
        return result;
    }

    dialog->AddProgress("Backing up the list as it is...");
    if (BackupDatabase(safety, database, true, dialog) != bsBackupOK) {
        // No list is replaced without its own backup to put back.
        if (!dialog->GetIsCancelled())
            dialog->AddProgress("The list " + database + " could not be backed up, so it was not replaced.");
        RemoveQuietly(safety);
        result.ListState = LetListGo(database, note);
        return result;
    }
    dialog->AddProgress("Replacing the list on the server...");
    const TGbakOutcome replaced = RunServerGbak(backupFile, database, dialog);
    if (replaced.Succeeded) {
        // Fixed while the end signals still wait: a second one that came
        // during the replacement ends the run only at the end of this hold.
        ReachCommitPoint(TCommitPoint::ListRestored);
        // The note goes first: one without its backup would name a list
        // already whole as left shut.
        ForgetRestoreUnderWay(note);
        RemoveQuietly(safety);
        result.Restored = true;
        return result;
    }
    result.LastLine = replaced.LastLine;
    result.ListState = PutListBack(database, *before, safety, note, dialog);
    return result;
}

bool TPdmBackup::PutBackUnfinishedRestore(const TUnfinishedRestore& restore, IVxStatusProgress* dialog)
{
    TVxPlainProgress ownProgress;
    if (!dialog)
        dialog = &ownProgress;
    const vxos::TEndDeferred untilWhole;
    // No backup of it was made: the replacement never began, and the list
    // is whole, only held.
    std::error_code ec;
    if (!fs::exists(restore.Backup, ec)) {
        const std::string state = LetListGo(restore.Database, restore.Note);
        dialog->AddProgress(state);
        return state == ServedListUnchanged(restore.Database);
    }
    // Whatever stands under the name now is not the list as it was.
    const std::string state = PutListBack(restore.Database, std::string(), restore.Backup, restore.Note, dialog);
    dialog->AddProgress(state);
    return state == ServedListUnchanged(restore.Database);
}

// The backup restored here, into a work file that goes again: the engine
// reads it to its end, so a backup that is cut or damaged fails here.
bool TPdmBackup::ProveRestorable(const std::string& backupFile, IVxStatusProgress* dialog, std::string& lastLine)
{
    dialog->AddProgress("Checking that the backup restores whole...");
    const std::string work = UniqueWorkFile(".fdb");
    if (work.empty()) {
        LogError("Unable to make a temporary file for the restore.");
        return false;
    }
    RemoveQuietly(work);  // the engine makes it
    // Handed to the engine as a stream, whose end ends the restore: read
    // from the file, a backup cut short has the engine ask at its console
    // for the rest.
    std::ifstream in(backupFile, std::ios::binary);
    if (!in) {
        LogError("Unable to open " + backupFile);
        return false;
    }
    TGbakStream stream;
    stream.read = [&in](char* data, std::size_t size) {
        in.read(data, static_cast<std::streamsize>(size));
        if (in.bad())
            throw EVxException("Unable to read the backup.");
        return static_cast<std::size_t>(in.gcount());
    };
    const TGbakOutcome proof = RunGbak(false, work, backupFile, dialog, stream);
    RemoveQuietly(work);
    lastLine = proof.LastLine;
    return proof.Succeeded;
}

// No list under the name yet: gbak makes it, and a failure drops what it
// left, so no half-made list stands there.
TPdmBackup::TServedRestore TPdmBackup::RestoreAsNewList(const std::string& backupFile, const std::string& database,
                                                        IVxStatusProgress* dialog)
{
    TServedRestore result;
    dialog->AddProgress("Making the list on the server...");
    const TGbakOutcome made = RunServerGbak(backupFile, database, dialog);
    result.Restored = made.Succeeded;
    result.LastLine = made.LastLine;
    if (made.Succeeded)
        return result;
    const TVxFBLogin login = BackupLogin();
    try {
        if (ServedDatabaseStamp(database, login))
            DropServedDatabase(database, login);
        result.ListState = "No list was made at " + database + ".";
    } catch (const EVxException& e) {
        LogError(e.what());
        result.ListState = "A list restored in part may be left at " + database + ".";
    }
    return result;
}

// After a failed or cancelled replacement: a list still the one it was is
// let go; one gbak dropped or began to make anew gets its backup back. The
// backup is unpacked by this function itself, not the staged writer, which
// puts nothing in place after an end signal, and the server's gbak holds the
// end signals: the list is whole before any signal is acted on.
std::string TPdmBackup::PutListBack(const std::string& database, const std::string& before,
                                    const std::string& safety, const std::string& note, IVxStatusProgress* dialog)
{
    const TVxFBLogin login = BackupLogin();
    std::optional<std::string> now;
    try {
        now = ServedDatabaseStamp(database, login);
    } catch (const EVxException& e) {
        LogError(e.what());
        now = "";  // unknown: put it back
    }
    if (now == before) {
        RemoveQuietly(safety);
        return LetListGo(database, note);
    }

    // Nothing stops the putting back: neither a Cancel nor a failure of it
    // leaves the user a list in part.
    const bool cancelled = dialog->GetIsCancelled();
    const bool cancellable = dialog->GetEnableCancel();
    dialog->SetIsCancelled(false);
    dialog->SetEnableCancel(false);
    dialog->AddProgress("Putting the list back as it was...");
    const std::string unpacked = UniqueWorkFile(".zct");
    bool back = false;
    try {
        if (unpacked.empty())
            throw EVxException("Unable to make a temporary file to put the list back.");
        UnpackWhole(safety, unpacked);
        back = RunServerGbak(unpacked, database, dialog, true).Succeeded;
    } catch (const std::exception& e) {
        LogError(e.what());
    }
    RemoveQuietly(unpacked);
    dialog->SetIsCancelled(cancelled);
    dialog->SetEnableCancel(cancellable);
    if (back) {
        ForgetRestoreUnderWay(note);
        RemoveQuietly(safety);
        return ServedListUnchanged(database);
    }
    return "The list " + database + " could not be put back as it was; its backup from before the restore is " +
           safety + ".";
}

// The list's backup unpacked into the work file made for it, written and
// synced here whatever end signal came.
void TPdmBackup::UnpackWhole(const std::string& archive, const std::string& work)
{
    Bzip2Reader reader(archive);
    const int fd = ::open(work.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw EVxException("Unable to write " + work + ": " + std::strerror(errno));
    try {
        std::vector<char> chunk(61440);
        for (std::size_t got; (got = reader.Read(chunk.data(), chunk.size())) > 0;)
            WriteWhole(fd, chunk.data(), got, work);
        if (::fsync(fd) != 0)
            throw EVxException("Unable to write " + work + ": " + std::strerror(errno));
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw EVxException("Unable to write " + work + ": " + std::strerror(errno));
}

// The server's own restore tool, gbak, replacing the database or making it.
TPdmBackup::TGbakOutcome TPdmBackup::RunServerGbak(const std::string& backupFile, const std::string& database,
                                                   IVxStatusProgress* dialog, bool holdEndSignals)
{
    const TEngineRun gbak = [this, holdEndSignals](const TVxBackupJob& given, const TVxBackupLineEvent& onLine,
                                   const TVxBackupIdleEvent& onIdle) {
        const std::string programFolder =
            dmProgram ? dmProgram->ProgramFolder() : TPVxProgramData().GetProgramFolder();
        TVxBackupJob job = given;
        job.Tool = TVxGbakRunner::LocateTool(ToolFolder.empty() ? programFolder : ToolFolder);
        job.WorkingDir = programFolder;
        job.HoldEndSignals = holdEndSignals;
        if (job.Tool.empty()) {
            TVxBackupRunResult missing;
            missing.Error = "Unable to locate gbak to perform the list restore.";
            return missing;
        }
        TVxGbakRunner runner;
        runner.OnLine = onLine;
        runner.OnIdle = onIdle;
        return runner.Run(job);
    };
    return RunGbak(false, database, backupFile, dialog, {}, gbak);
}

std::string TPdmBackup::ReleaseServedList(const std::string& database)
{
    try {
        ReleaseServedDatabase(database, BackupLogin());
        return ServedListUnchanged(database);
    } catch (const EVxException& e) {
        LogError(e.what());
        return "The list " + database + " is unchanged, but the server still lets only one program at a time open "
               "it, until its administrator brings it back online.";
    }
}

// The hold ends; the note of the restore goes once the list is open again.
std::string TPdmBackup::LetListGo(const std::string& database, const std::string& note)
{
    const std::string state = ReleaseServedList(database);
    if (state == ServedListUnchanged(database))
        ForgetRestoreUnderWay(note);
    return state;
}

// The close's backup on a thread of its own (see TCloseBackup.h).
#include "closeissue/run/TCloseBackup.h"

#include "foundation/system/VxFileUtil.h"
#include "session/backup/TPdmBackup.h"

#include <utility>

namespace closeissue {

TCloseBackup::TCloseBackup(std::string database, std::string backupFile) : backupFile_(std::move(backupFile))
{
    thread_ = std::thread([this, database = std::move(database)] {
        try {
            if (dmBackup) status_ = dmBackup->BackupCompressed(backupFile_, database, &progress_);
        } catch (const std::exception& e) {
            // The module logs its own failures; anything else ends here.
            if (dmBackup) dmBackup->LogError(e.what());
        } catch (...) {
        }
    });
}

TCloseBackup::~TCloseBackup()
{
    if (thread_.joinable()) thread_.join();
}

int TCloseBackup::Await()
{
    if (awaited_) return status_;
    awaited_ = true;
    if (thread_.joinable()) thread_.join();
    if (status_ == bsBackupOK && !SyncToDisk(backupFile_)) {
        if (dmBackup) dmBackup->LogError("The backup " + backupFile_ + " could not be written to disk.");
        status_ = bsBackupFailed;
    }
    return status_;
}

}  // namespace closeissue

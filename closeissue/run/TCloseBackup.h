// TCloseBackup: the close-issue backup of the list, made beside the close.
// The engine's backup reads the list in a snapshot transaction of its own,
// on a thread of its own, while the close works in its transaction; the
// close commits nothing before Await has the backup whole and on disk, so
// the backup holds the list as it was before the close. A close whose
// backup failed is rolled back: a close is kept only with its backup.
//
//   TCloseBackup backup(list.GetListPath(), list.NewBackupFile(lbkCloseIssue, ""));
//   ... the close's steps, nothing committed ...
//   if (backup.Await() != bsBackupOK) ... roll the close back
//
// The program's backup module works on the backup's thread meanwhile; the
// close uses it on no other thread. The destructor waits for the backup.
#pragma once

#include "session/seams/VxStatusProgress.h"

#include <string>
#include <thread>

namespace closeissue {

class TCloseBackup {
public:
    // Starts the backup of `database` into `backupFile`.
    TCloseBackup(std::string database, std::string backupFile);
    ~TCloseBackup();
    TCloseBackup(const TCloseBackup&) = delete;
    TCloseBackup& operator=(const TCloseBackup&) = delete;

    // Waits for the backup; its TBackupStatus: bsBackupOK only when the
    // file is whole and on disk (its pages and its name).
    int Await();
    const std::string& File() const { return backupFile_; }

private:
    std::string backupFile_;
    TVxPlainProgress progress_;
    int status_ = 0;
    bool awaited_ = false;
    std::thread thread_;
};

}  // namespace closeissue

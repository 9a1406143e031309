// The list schema check: a list whose schema is below the program's is
// brought up to it by the program's Python module updatelist, after a
// backup of the list; when the update fails the backup is restored.
//
//   TSchemaCheckRecord check = CheckListSchemaUpdate(!unattended, force);
//   if (!check.Usable) ... the list does not fit this program ...
#pragma once

#include "foundation/system/VxThreadUtil.h"

#include <cstdint>
#include <string>
#include <thread>

struct TSchemaCheckRecord {
    bool NoBackup = false;       // no backup exists to fall back on
    int32_t ListSchema = 0;      // -1 when it cannot be read
    int32_t ProgramSchema = 0;   // as the update module reports it
    bool Usable = false;         // the list may be used
    bool Declined = false;       // an update was refused or skipped
    bool UpToDate = false;       // the two numbers were equal
    bool Updated = false;        // an update ran successfully
};

// Lists below this schema cannot be updated: 1 is the first schema of this
// program's lists.
constexpr int32_t kLowestUpdatableSchema = 1;

// The thread that runs the update on the closed list's database.
class TUpdateListWorker {
public:
    TUpdateListWorker(const TSchemaCheckRecord& record, const std::string& databaseName);
    ~TUpdateListWorker();
    TUpdateListWorker(const TUpdateListWorker&) = delete;
    TUpdateListWorker& operator=(const TUpdateListWorker&) = delete;

    void Start();
    void Execute();

    TVxThreadBoolean Active;
    TVxThreadString DatabaseName;
    // Read only once the worker has stopped.
    TSchemaCheckRecord Record;
    std::string FatalMessage;  // the exception that ended the worker

private:
    std::thread thread_;
};

// The program's schema number, from the update module.
int32_t ProgramSchemaNumber();

// The check of the open list (nothing without one). `ask`: the user may be
// asked; `force`: update without asking. A failed update with a message
// raises it once the list was restored from its backup.
TSchemaCheckRecord CheckListSchemaUpdate(bool ask, bool force);

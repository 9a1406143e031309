/*
 * Compares the open list's schema number with the program's and, when the list is behind and the
 * update is wanted, backs it up, closes it and updates it on a worker thread. The check record
 * carries the outcome: the worker changes its own copy, which the main thread takes over once
 * Active is cleared. Success reopens the list; failure restores the backup and then raises the
 * worker's message. The backup comes before the close, and without one nothing is updated.
 */
#include "online/workers/utUpdateList.h"

#include "base/VxException.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxUserData.h"
#include "platform/python/VxPython.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/python/TPfmPythonReport.h"

#include <QApplication>

#include <chrono>


namespace {

constexpr int kPauseMs = 500;

TVxPythonEngine& Engine()
{
    if (!PfmPythonReport)
        throw EVxException("The Python engine is not running.");
    return PfmPythonReport->peMain();
}

TVxPyObject NewUpdateList()
{
    // The import must come first, as the expression below names the module. Engine() also throws
    // here when PfmPythonReport is null, before the next line dereferences it.
    ExecPythonScript("import updatelist", Engine());
    return ExecPythonExpression("updatelist.UpdateList()", PfmPythonReport->pdv(), Engine());
}

int32_t ReadListSchema()
{
    try {
        TVxFBDataSet& schema = dmList->DataSet("fdsSchema");
        schema.Open();
        schema.Last();
        // Takes the number from the last row the data set delivers. An empty table gives -1, just
        // as a failed read does, and -1 is below the lowest updatable schema.
        const int32_t number = schema.IsEmpty() ? -1 : schema.FieldByName("SCHEMA_ID").AsInteger();
        schema.Close();
        return number;
    } catch (const std::exception&) {
        return -1;
    }
}

// Whether the update is wanted: forced, declined without a question, asked
// in the support run modes, else wanted.
bool UpdateWanted(TSchemaCheckRecord& record, bool ask, bool force)
{
    // With program schema 15, a list at 12 goes on, while one at 15, 16 or -1 stops here without
    // being marked as declined.
    if (record.ListSchema >= record.ProgramSchema || record.ListSchema < kLowestUpdatableSchema)
        return false;
    if (force)
        return true;
    if (!ask) {
        record.Declined = true;
        return false;
    }
    if (!TPVxUserData().IsSupportMode())
        return true;
    const int answer = vxui::MessageDlg(
        "The list that you want to open has a schema ID of " + std::to_string(record.ListSchema) + ", " +
            "but the program has a schema ID of " + std::to_string(record.ProgramSchema) + "." + "\r\n\n" +
            "Do you want to update the list to the new schema?",
        vxui::MsgDlgType::mtInformation, vxui::mbYesNoCancel);
    // Only No counts as declined; Cancel also prevents the update but leaves Declined false.
    if (answer == vxui::mrNo)
        record.Declined = true;
    return answer == vxui::mrYes;
}

// The caller sets Active before this call, or the loop could end before the thread has done
// anything. When it returns, the worker has finished writing Record and FatalMessage.
void WaitFor(TUpdateListWorker& worker)
{
    worker.Start();
    while (worker.Active.GetValue()) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ReopenList(TPVxStatusDialog& dialog, const std::string& listPath)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    if (!dmList->IsListOpen())
        dmList->OpenList(listPath);
    dialog.AddProgress("The list has been re-opened.");
}

// The backup is restored beside a local list and takes its place whole,
// under the engine's lock on the list (a server's list is restored in
// place): a restore that fails, or that another program holding the list
// refuses, leaves the list as the update left it.
void RestoreFromBackup(TPVxStatusDialog& dialog, const std::string& backupFile, const std::string& listPath)
{
    dialog.AddInformation("Restoring list from backup...");
    bool restored = false;
    try {
        // A null dmBackup counts as a failed restore.
        restored = dmBackup && dmBackup->RestoreList(backupFile, listPath);
        // Opening the list is part of the restore: if it throws, the restore is reported as failed
        // too.
        if (restored)
            dmList->OpenList(listPath);
    } catch (const std::exception&) {
        restored = false;
    }
    if (!restored)
        throw EVxException("Unable to restore " + listPath + " from the backup " + backupFile + ".");
}

void RunUpdate(TSchemaCheckRecord& record, TPVxStatusDialog& dialog)
{
    dialog.SetTask("Performing automatic list update...");
    dialog.SetMax(5);
    dialog.AddProgress("Backing up the list...");
    // Made in the support run modes too, which skip other automatic
    // backups: no list is updated without a backup to fall back on.
    const int status = dmList->BackupList(lbkSchema, std::to_string(record.ListSchema), true);
    const std::string backupFile = dmList->GetLastBackupFile();
    // Both an OK status and a file name are needed, since the restore is given that name.
    // Returning here leaves the list open and Usable false.
    record.NoBackup = status != bsBackupOK || backupFile.empty();
    if (record.NoBackup) {
        dialog.AddProgress("The list was not updated: there is no backup to fall back on.");
        return;
    }
    dialog.AddProgress("Backup done.");
    const std::string listPath = dmList->GetListPath();
    // Kept for the message, because the worker's record replaces this one and its ListSchema is
    // then what updateList returned.
    const int32_t oldSchema = record.ListSchema;
    dmList->CloseList();
    TUpdateListWorker worker(record, listPath);
    worker.Active.SetValue(true);
    dialog.AddProgress("Updating the list...");
    WaitFor(worker);
    // An empty message means success; Execute puts in a text of its own when an exception has
    // none.
    const std::string failure = worker.FatalMessage;
    record = worker.Record;
    if (failure.empty()) {
        record.Updated = true;
        record.Usable = true;
        dialog.AddProgress("The list has been updated from schema " + std::to_string(oldSchema) + " to schema " +
                           std::to_string(record.ProgramSchema) + ".");
        ReopenList(dialog, listPath);
        return;
    }
    dialog.AddProgress("Automatic list update failed.");
    record.Usable = false;
    // If the restore fails as well, its exception leaves from here and takes the place of the
    // update's failure.
    RestoreFromBackup(dialog, backupFile, listPath);
    record.ListSchema = ReadListSchema();
    // The restore left the list open; it is closed again, so the caller gets the exception with no
    // list open.
    dmList->CloseList();
    throw EVxException(failure);
}

}  // namespace

TUpdateListWorker::TUpdateListWorker(const TSchemaCheckRecord& record, const std::string& databaseName)
    : Record(record)
{
    DatabaseName.SetValue(databaseName);
}

TUpdateListWorker::~TUpdateListWorker()
{
    // Waits for a running update, so the thread cannot outlive the members it writes to.
    if (thread_.joinable())
        thread_.join();
}

void TUpdateListWorker::Start()
{
    thread_ = std::thread([this] { Execute(); });
}

void TUpdateListWorker::Execute()
{
    try {
        // Stays false unless updateList returns and its result converts to a number.
        Record.Usable = false;
        TVxPyObject update = NewUpdateList();
        Record.ListSchema = update.Call("updateList", {TVxVariant(DatabaseName.GetValue())}).AsInt32();
        Record.Usable = true;
    } catch (const std::exception& error) {
        FatalMessage = error.what();
        // An exception without text would otherwise look like success to RunUpdate.
        if (FatalMessage.empty())
            FatalMessage = "The list update failed.";
    }
    // The last step, since the main thread reads Record and FatalMessage once this is false.
    Active.SetValue(false);
}

// Makes a new update object at each call and throws when the Python engine is not running;
// CheckListSchemaUpdate lets that exception through.
int32_t ProgramSchemaNumber()
{
    return NewUpdateList().Call("getSchema").AsInt32();
}

TSchemaCheckRecord CheckListSchemaUpdate(bool ask, bool force)
{
    TSchemaCheckRecord record;
    // The record returned here has its defaults, so Usable is false without an open list.
    if (!dmList || !dmList->IsListOpen())
        return record;
    TPVxStatusDialog dialog;
    dialog.SetTask("Running automatic update checks on the list...");
    dialog.SetEnableCancel(false);
    dialog.show();
    QApplication::processEvents();

    record.ListSchema = ReadListSchema();
    record.ProgramSchema = ProgramSchemaNumber();
    // Numbers 7 and 7 set both flags. A list at 9 under a program at 7 sets neither and is not
    // updated, so it stays unusable.
    record.UpToDate = record.Usable = record.ListSchema == record.ProgramSchema;
    bool wanted = UpdateWanted(record, ask, force);
    if (wanted && dmList->GetConnectedUserCount() > 1) {
        vxui::MessageDlg("Unable to update list while another user is connected.", vxui::MsgDlgType::mtWarning,
                         vxui::mbCancel);
        wanted = false;
        // Being blocked by another user is not a refusal, so the caller can tell the two apart.
        record.Declined = false;
        record.Usable = false;
    }
    if (wanted)
        RunUpdate(record, dialog);
    return record;
}

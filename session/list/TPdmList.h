// TPdmList: the open list. One connection dbcList to the list's database
// (a *.zcl file on the embedded engine, or "host:path" on a server), its two
// transactions, the datasets of ordinary list work, and the life of a list:
// opening (with the schema number, the four stored procedures every list
// must hold and the program-version log), closing, automatic backups and
// their names, restoring a list from a backup, and binding the
// configuration's List. keys to the open list.
//
// Typical use by the opening road and the commands:
//   TPdmList list;                          // publishes dmList
//   list.OpenList("/home/me/.../Weekly.zcl");
//   if (list.ProgramNewerThanLog()) list.AppendVersionLog();
//   auto& rates = list.DataSet("ridsRates"); rates.Open(); ...
//   int status = list.BackupList(lbkCloseIssue, "", false);
//   list.CloseList();
//   std::string restored = list.RestoreListToDataDir(zcb, nullptr, false);
//
// Questions and messages are boxes of the program's one message-box
// function (vxui::MessageDlg), which tests and the unattended run modes
// answer without a screen; the restore's save dialog is the hook
// ChooseRestoreFile (unset: the user cancels). Main thread only.
#pragma once

#include "base/VxCalendar.h"
#include "base/VxException.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/backup/TPdmBackup.h"
#include "session/backup/VxListBackups.h"
#include "session/seams/VxLogSink.h"
#include "session/seams/VxStatusProgress.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TVxNamedDataSets;

// Raised when a list lacks one of the stored procedures every list needs.
class EListMissingProcedure : public EVxException {
public:
    using EVxException::EVxException;
};

// ---- field and edit helpers of the list's forms (HighlightRequiredEdit, which
// touches a widget, is in foundation/forms/VxRequiredEdit.h) ----

// The field's value, or `defaultValue` when the field is null.
TVxFBValue FieldValueOrDefault(const TVxFBField& field, const TVxFBValue& defaultValue);
// Puts the dataset into edit state unless it is editing or inserting, then
// assigns the named field.
void SetDataSetField(TVxFBDataSet& ds, const std::string& fieldName, const TVxFBValue& value);
// Stores every non-null fixed-length text field of the current row trimmed
// of leading and trailing blanks where that changes it.
void TrimStringFields(TVxFBDataSet& ds);

class TPdmList {
public:
    // File names and filters of lists and backups.
    static constexpr const char* kTemplateFileName = "listmeta.zcb";
    static constexpr const char* kListExtension = ".zcl";
    static constexpr const char* kBackupExtension = ".zcb";
    static constexpr const char* kListFilter = "Roriravidev List|*.zcl";
    static constexpr const char* kBackupFilter = "Roriravidev List Backup|*.zcb";
    // The list's TBL_CONFIG row of its identity for its backups (BackupOwner).
    static constexpr const char* kBackupIdentityKey = "List.Backup.Identity";
    // Red 239, green 223, blue 223 in blue-green-red byte order.
    static constexpr unsigned kRequiredFieldColour = 0x00DFDFEF;
    // The procedures every list must hold, in the order they are reported.
    static const std::vector<std::string>& RequiredProcedures();

    TPdmList();
    ~TPdmList();
    TPdmList(const TPdmList&) = delete;
    TPdmList& operator=(const TPdmList&) = delete;

    // ---- collaborators and hooks (set by the start-up / main window) ----

    // The program's log; Log writes "dmList: " + message at error level.
    TVxLogSink Logger;
    // The running program's version, four dotted numbers.
    std::string ProgramVersion = "32767.32767.32767.32767";
    // The restore save dialog (dlgRestore: the user's data folder, ".zcl",
    // "Roriravidev List|*.zcl"), preset with a file name; empty when cancelled.
    std::function<std::string(const std::string& presetFileName)> ChooseRestoreFile;
    // Makes the progress dialog of BackupListTo; unset: NewStatusProgress().
    std::function<std::unique_ptr<IVxStatusProgress>()> MakeProgressDialog;

    // ---- a list's life ----

    bool IsListOpen() const { return dbcList.Connected(); }
    // Closes any open list, connects `fileName` (binding the List. keys to
    // it), refuses a list another program holds to itself (EListHeld with
    // the text for the user, naming the work under way: see TListHold.h)
    // and a list that lacks a required stored procedure
    // (EListMissingProcedure with the text for the user; the list is closed
    // again), stores the file's name in List.Name from schema 64 on, and
    // compares the last logged program version with this program's.
    // Connection errors propagate unchanged.
    void OpenList(const std::string& fileName);
    void CloseList();
    // A row with this program's version in TBL_VERSION_LOG, committed.
    void AppendVersionLog();
    // SCHEMA_ID of the last TBL_SCHEMA row; 0 without a list.
    int GetSchemaVersion();
    // Programs connected to the list, this one included; 0 without a list.
    int GetConnectedUserCount();
    // While others are connected, asks the user to wait (Retry) or give up
    // (Cancel); false when the user gave up.
    bool WarnOtherUsersConnected(const std::string& operation);
    // Shows the active transactions of the list connection.
    void ShowActiveTransactions(const std::string& message);
    // The file-name part of the database name ("No List Open" without a
    // list), and the full name ("No list open").
    std::string GetListFileName() const;
    std::string GetListPath() const;
    // A new GUID, stored in List.Backup.ServiceList.GUID; empty without a list.
    std::string NewListID();
    bool ProgramNewerThanLog() const { return programNewerThanLog_; }
    bool ProgramOlderThanLog() const { return programOlderThanLog_; }
    // The stored procedures of RequiredProcedures the open list lacks.
    std::vector<std::string> MissingStoredProcedures();
    // The text that reports missing procedures to the user.
    static std::string MissingProcedureMessage(const std::vector<std::string>& missing, const std::string& phone);

    // ---- new lists and restores (result: the list file, empty on failure) ----

    std::string CreateListFromTemplate(const std::string& newListPath, bool quiet);
    // List.Newspaper.Type := 1.
    void SetDefaultNewspaperType();
    std::string RestoreListToDataDir(const std::string& backupFile, IVxStatusProgress* dialog, bool exactDestination);
    std::string RestoreListFile(const std::string& backupFile, bool exactDestination);
    // The restore road: the backup is restored into a temporary list first;
    // the list's name comes from the caller, else from inside the backup
    // (only ever as a plain file name), else from the backup's file name.
    // An existing list is replaced only with the user's word (or with the
    // exact-destination flag) and only by a finished copy. Raises "Cannot
    // restore while a list is open"; every later failure is logged, shown
    // unless `noMessage`, and gives an empty result.
    std::string RestoreList(const std::string& backupFile, const std::string& destination, IVxStatusProgress* dialog,
                            const std::string& listName, bool exactDestination, bool noMessage);

    // ---- backups ----

    // Automatic backup into the list's own folder of backups (VxListBackups.h), named
    // "<list> <kind>[-<detail>] <yyyy-mm-dd> <n>.zcb"; skipped (status 1, no
    // file) in the support run modes unless forced.
    int BackupList(TListBackupKind kind, const std::string& detail, bool force);
    // The file of the next automatic backup of that kind, named as above
    // (the old backups pruned first), from now on the last backup; the
    // caller backs the list up into it (BackupList does so at once).
    // Raises EVxException when the list's folder of backups cannot be made.
    std::string NewBackupFile(TListBackupKind kind, const std::string& detail);
    // Backs the open list up into `backupFile`, compressed, with a progress
    // dialog of its own.
    int BackupListTo(const std::string& backupFile);
    std::string GetLastBackupFile() const { return lastBackupFile_; }
    // The newest automatic backup of the open list of that kind, found by
    // the list's identity (VxListBackups.h); empty when none.
    std::string FindLatestBackup(TListBackupKind kind);
    // Whether `backupFile` is one of the open list's own automatic backups.
    bool IsOwnBackup(const std::string& backupFile);
    // The open list's identity for its backups; `give`: a list that has
    // none here (new, or a copy standing elsewhere) gets a new stamp, kept
    // in the list at once, so its backups carry it.
    TListBackupOwner BackupOwner(bool give);
    // BackupOwner(true) as the program opens a list for work, so that no
    // later work (a verb's backup, made before the verb's commit) changes
    // the list to give it; when it cannot be given now (logged), the list's
    // first backup gives it.
    void GiveBackupIdentity();
    // The name of automatic backup number `n` (no folder).
    static std::string AutoBackupName(const std::string& listFileName, const std::string& kindText, TDateTime day,
                                      int n);

    // ---- the List. configuration keys ----

    void ReregisterList();
    // Points the List. scope of the configuration service at the open list
    // (TvxConfig::ChangeDatabase "List", name, User.Multiuser.User and
    // .Password); does nothing before the configuration tree exists.
    void BindListConfig();
    // The same with an empty name: the List. keys are unbound.
    void UnbindListConfig();

    void Log(const std::string& message);
    void PutBackLeftList(const TUnfinishedRestore& restore);
    bool GetServiceFlag() const { return serviceFlag_; }
    void SetServiceFlag(bool value) { serviceFlag_ = value; }

    // ---- connection, transactions, datasets ----

    TVxFBDatabase dbcList;
    TVxFBTransaction ibtList {dbcList, TVxFBTransaction::Mode::ReadWrite};
    TVxFBTransaction ibtListSetup {dbcList, TVxFBTransaction::Mode::ReadWrite};
    // A dataset of the list by its name ("ridsRates", "fdsZone", ...), made
    // on first use; raises for an unknown name. Needs an open list.
    TVxFBDataSet& DataSet(const std::string& name);
    // A statement holder whose SQL its user sets ("fbQuery", "ibq_RFile1",
    // "jgQ1", ...), on ibtList.
    TVxFBQuery& Query(const std::string& name);

    // The calculated fields of fdsMessages.
    static std::string MessageTitle(int msgNo, int msgTypeId);
    static std::string MessageSampleText(const std::string& msg);
    static int MessageNumber(int msgId);

private:
    void dbcListBeforeConnect();
    void ConnectList(const std::string& databaseName);
    void DisconnectList();
    bool TableExists(const std::string& table);
    std::string RestoredListName(const std::string& given, const std::string& backupFile, std::string& phase);

    std::unique_ptr<TVxNamedDataSets> dataSets_;
    std::map<std::string, std::unique_ptr<TVxFBQuery>> queries_;
    bool exactDestination_ = false;
    bool serviceFlag_ = false;
    bool programNewerThanLog_ = false;
    bool programOlderThanLog_ = false;
    std::string lastBackupFile_;
};

extern TPdmList* dmList;

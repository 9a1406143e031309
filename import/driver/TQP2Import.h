// TQP2Import: the import of the older product's lists, without a screen.
// The import dialog (and tools/import-qpv2) walks the chosen lists and hands
// each to ImportList, which checks the list's files, creates a new list from
// the template, runs the converters in their fixed order on the one import
// transaction, writes the conversion log, audits the new list and adds the
// list's result lines to ImportResults.
//
// The new list is built under a work name beside its own (a temporary name
// with the process's id, ".<name>.zcl.~<pid>-<tag>.zcl") and takes its name
// only when whole, so an import that fails, is cancelled or is killed never
// leaves a half list under the list's name. The work file of a killed import
// goes at the program's next start or with any import into that folder. A
// list whose conversion fails or is cancelled leaves nothing behind: the
// import transaction is rolled back and the work file deleted (on a cancel
// the log too), and its result line says so. The conversion log is named
// after the list ("<list name>_cnv.log").
//
//   TQP2Import import;
//   import.BeginRun(folder);                       // ImportDataFolder
//   for (auto& entry : ReadListIndex(ListIndexFileName(folder)))
//       if (!import.ImportList(entry.StoredName, entry.Code)) break;
//   import.EndRun();                               // the list is disconnected
//   for (auto& line : import.ImportResults) ...
#pragma once

#include "base/Currency.h"
#include "import/driver/TConversionLog.h"
#include "import/files/QP2Encodings.h"
#include "import/files/TImportState.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IVxStatusProgress;
class TBulkIndexes;
class TImportDataSet;
class TListConfigSession;
class TPdmImport;
class TVxPythonVar;
namespace utListConfig { class TutListConfigRootNode; }
using utListConfig::TutListConfigRootNode;

class TQP2Import {
public:
    TQP2Import();
    ~TQP2Import();
    TQP2Import(const TQP2Import&) = delete;
    TQP2Import& operator=(const TQP2Import&) = delete;

    // ---- hooks (set by the dialog or the tool) ----

    // The progress dialog of one list; unset: NewStatusProgress().
    std::function<std::unique_ptr<IVxStatusProgress>()> MakeStatusDialog;
    // The new list's file is made without asking (the Debug and Test run modes).
    bool OverwriteQuietly = false;
    // The user's data folder; empty: the data module's.
    std::string DataDir;
    // The warning after a cancel; unset: a message box.
    std::function<void(const std::string&)> ShowCancelWarning;

    // ---- the run ----

    void BeginRun(const std::string& folder);
    // One list of the index; false when the walk must end (cancel or failure).
    bool ImportList(const std::string& storedName, const std::string& code);
    // Disconnects the list database.
    void EndRun();

    // The Cancel of the status dialog (and of a caller); any thread may call it.
    void CancelImport() { cancelled_ = true; }
    bool Cancelled() const;

    std::vector<std::string> ImportResults;
    TImportState State;

    // ---- the steps of one list ----
    bool CheckListFiles();
    bool CheckCopyName();
    // The new list's file name: the name in the user's data folder, or
    // another the user chose instead of overwriting; empty when declined.
    std::string ChooseImportList(const std::string& name);
    // The work file the list is built in until it is whole.
    static std::string WorkListFile(const std::string& listFile);
    // Creates and opens the list from the template under `workFile`; false
    // when its schema cannot be brought up to date.
    bool CreateImportList(const std::string& workFile);
    void CreateImportConfig();
    void ReleaseImportConfig();
    void SetUpImportedIncome();

    // ---- the converters (import/converters) ----
    void ConvertRates();
    void ConvertCarriers();
    void ConvertAddresses();
    void ConvertAuxiliaryAddresses();
    void ConvertCarrierStatistics();
    void ConvertIncomeTransactions();
    void ConvertInserts();
    void ConvertBundleRoutes();
    void ConvertDistrictStats();
    void ConvertMessages();
    void ConvertListInfoFiles();
    void Convert3553Report();
    void ConvertCassErrorReport();
    void ConvertImportReports();  // the report definitions, mode "I"

    // The import data module over the open list, its datasets opened (the
    // driver's step before the converters), and its end: commit or roll
    // back, datasets closed, module freed.
    void OpenImportDataModule();
    void CloseImportDataModule(bool commit);

    // The log of the list being imported and its status dialog.
    TConversionLog ConversionLog;
    IVxStatusProgress* ImportStatusDialog = nullptr;
    TPdmImport& dmImport() { return *dmImport_; }
    // The import's own configuration tree, bound to the new list.
    TutListConfigRootNode& ImportListConfigRoot();

    // A converter's "modal result is Cancel" test; keeps the window alive.
    bool CancelRequested();
    // The information line after every fifth record.
    void CountLine(const std::string& label, std::int64_t count);
    // A record that cannot be converted (a date that does not convert): its
    // log line is written and the conversion goes on with the next record;
    // the list's result line counts such records.
    void SkipRecord(const std::string& logLine);
    std::int64_t SkippedRecords() const { return skippedRecords_; }

private:
    struct TStepOutcome {
        bool cancelled = false;
        bool failed = false;
        int notBuilt = 0;
    };
    TStepOutcome RunConverters();
    void FinishList(const std::string& listName, const TStepOutcome& outcome, const std::string& listFile,
                    const std::string& workFile);
    // Gives the whole list its name (replacing an older list there) and opens it.
    void InstallList(const std::string& workFile, const std::string& listFile);
    // Closes the list and deletes the work file (none: nothing to delete).
    void RemoveWorkList(const std::string& workFile);
    // The closed work file as the list must stay: forced writes on in its
    // header, as the template has them, and every page on disk.
    void SettleWorkList(const std::string& workFile);
    void ClearWorkListOptions();
    void AddResult(const std::string& line);
    void AddLogLinesToResults();
    std::string UserDataDir() const;

    std::atomic<bool> cancelled_ {false};
    std::int64_t skippedRecords_ = 0;
    std::unique_ptr<TPdmImport> dmImport_;
    std::unique_ptr<TBulkIndexes> bulkIndexes_;
    std::unique_ptr<TVxPythonVar> exchange_;
    std::unique_ptr<TListConfigSession> importConfig_;
};

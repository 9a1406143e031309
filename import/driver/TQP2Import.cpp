// The import of the older product's lists (see TQP2Import.h).
#include "import/driver/TQP2Import.h"

#include "foundation/config/utListConfig.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxStrUtil.h"
#include "import/converters/ConvertReportDefinitions.h"
#include "import/data/TBulkIndexes.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2ListIndex.h"
#include "import/files/QP2RecordFile.h"
#include "platform/fb/VxListFileReplace.h"
#include "platform/python/VxPython.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/VxSafeFiles.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/python/VxListAudit.h"
#include "session/seams/VxNeighbourServices.h"
#include "session/seams/VxStatusProgress.h"
#include "subscribers/income/VxEarnedIncomeSetUp.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The engine's page cache while the work file is filled (8 KB pages).
constexpr int kWorkListPageBuffers = 16384;

// Every page of `file` and its name in its folder on disk.
void SyncImportedFile(const std::string& file)
{
    // Turns a false return into an exception, so an import never goes on with a list that may not
    // be on disk.
    if (!SyncToDisk(file)) throw EVxException("The imported list could not be written to disk: " + file);
}

// One row of the conversion table that RunConverters walks. Rows run from top to bottom, so moving
// one changes the order in which the new list is filled.
struct TConverterStep {
    const char* heading;
    void (TQP2Import::*convert)();  // nullptr: a step this version does not convert
};

// The converters in their order, each after its log heading.
const TConverterStep kConverterSteps[] = {
    {"Now setting up the rates", &TQP2Import::ConvertRates},
    {"Now setting up the cdra file", &TQP2Import::ConvertCarriers},
    {"Now setting up the cdra stat file", &TQP2Import::ConvertCarrierStatistics},
    {"Now setting up the address file", &TQP2Import::ConvertAddresses},
    {"Now setting up the auxiliary address file", &TQP2Import::ConvertAuxiliaryAddresses},
    {"Now setting up the income tran file", &TQP2Import::ConvertIncomeTransactions},
    {"Now setting up the insert table", &TQP2Import::ConvertInserts},
    {"Now setting up the bundle route table", &TQP2Import::ConvertBundleRoutes},
    {"Now setting up the district stats table", &TQP2Import::ConvertDistrictStats},
    {"Now setting up the message table", &TQP2Import::ConvertMessages},
    {"Now setting up the list info files", &TQP2Import::ConvertListInfoFiles},
    {"Now setting up the 3553 file", &TQP2Import::Convert3553Report},
    {"Now setting up the Cass Error file", &TQP2Import::ConvertCassErrorReport},
    {"RPRT Reports", &TQP2Import::ConvertImportReports},
};

// Compared as text, character by character, not number by number. "2.A6.03.22" sorts below it and
// is refused, and so is an empty version.
constexpr const char* kMinimumVersion = "2.A6.03.23";
// These three limits are the highest values still accepted: a term of 48 passes, 49 is reported.
constexpr int kLargestTermLength = 48;
constexpr double kLargestTermRate = 500;
constexpr double kLargestTermTax = 50;

// Blocks the calling thread for a quarter of a second; no messages are handled meanwhile.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }

std::string UserName()
{
    // The signed-in user comes first; without a user module the environment's name is used, and an
    // empty string when that is unset too.
    if (dmUser) return dmUser->GetUserName();
    const char* name = std::getenv("USER");
    return name ? name : "";
}

// The list schema check of a new list; an update runs without asking.
bool ListSchemaFits()
{
    if (IOnlineService* online = NeighbourServices().online) {
        const TSchemaCheck check = online->CheckListSchemaUpdate(false, true);
        // With the online service present, a declined update or an error text fails the check even
        // if the schemas are reported equal.
        return check.equal && !check.declined && check.error.empty();
    }
    // Without the service the two version numbers must match exactly. With no program module there
    // is nothing to compare with, and the list is accepted.
    return !dmProgram || dmList->GetSchemaVersion() == dmProgram->GetSchemaNumber();
}

std::string UpperCase(std::string text)
{
    // The cast to unsigned char matters: toupper is undefined for the negative values that bytes
    // above 127 have where char is signed.
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// Accepts printable ASCII only, 32 to 126. A tab (9) or an accented letter's byte such as 233
// makes the name bad.
bool HasBadCharacter(const std::string& text)
{
    for (unsigned char ch : text)
        if (ch < 32 || ch > 126) return true;
    return false;
}

}  // namespace

TQP2Import::TQP2Import() = default;

TQP2Import::~TQP2Import()
{
    ReleaseImportConfig();
    dmImport_.reset();
}

// A cancel can come from this object's own flag or from the status dialog; either is enough. This
// only reads the state and handles no messages.
bool TQP2Import::Cancelled() const { return cancelled_ || (ImportStatusDialog && ImportStatusDialog->GetIsCancelled()); }

// Lets the status dialog handle waiting messages first, so that a click on its cancel button is
// seen before the answer is given. Long loops need this one rather than Cancelled.
bool TQP2Import::CancelRequested()
{
    if (ImportStatusDialog) ImportStatusDialog->ProcessMessages();
    return Cancelled();
}

void TQP2Import::CountLine(const std::string& label, std::int64_t count)
{
    // Shows every fifth count, such as 0, 5 and 10, to spare the dialog an update for each record.
    if (count % 5 == 0 && ImportStatusDialog) ImportStatusDialog->AddInformation(label + std::to_string(count));
}

// An explicitly set DataDir wins over the user module's folder, and the default folder is the last
// resort.
std::string TQP2Import::UserDataDir() const
{
    if (!DataDir.empty()) return DataDir;
    return dmUser ? dmUser->GetDataDir() : TPdmUser::DefaultDataDir();
}

// The count ends up in the list's result line, which points the user to the log for the reasons
// written here.
void TQP2Import::SkipRecord(const std::string& logLine)
{
    ConversionLog.WriteLine(logLine);
    ++skippedRecords_;
}

void TQP2Import::AddResult(const std::string& line) { ImportResults.push_back(line); }

void TQP2Import::AddLogLinesToResults()
{
    // Reads the log back from its file, so callers close it first.
    for (const std::string& line : ConversionLog.ReadLines()) AddResult(line);
}

void TQP2Import::BeginRun(const std::string& folder)
{
    // Results are cleared per run, not per list: the lists imported after this call add their
    // lines to the same report.
    ImportResults.clear();
    cancelled_ = false;
    RemoveLeftovers(UserDataDir());
    // The folder is stored with a trailing slash, taken from where the list index lies rather than
    // from the text the caller passed.
    State.ImportDataFolder = fs::path(ListIndexFileName(folder)).parent_path().string() + "/";
}

void TQP2Import::EndRun()
{
    // The configuration session was built on the open list's database, so it goes before the list
    // is closed.
    ReleaseImportConfig();
    if (dmList) dmList->CloseList();
}

// Imports one list from checks to audit. A list refused by the early checks returns true although
// its result line says it failed; false means no target list was made, a step failed or the user
// cancelled.
bool TQP2Import::ImportList(const std::string& storedName, const std::string& code)
{
    const std::string listName = Trim(storedName);
    State.ImportListCode = code;
    // State is shared by all lists of a run, so what the previous list left in it is reset before
    // anything reads it.
    State.ResetCarrierAndZipMaps();
    State.SetUpIncomeAfterImport = false;
    State.ResetRenewalNotice();
    skippedRecords_ = 0;

    const std::string addressFile = qp2::FileName(State.ImportDataFolder, "addr", code);
    std::int64_t addressRecords = 0;
    try {
        // Doubles as the test that the list's main file can be read; the count then sizes the
        // address map.
        addressRecords = TQP2RecordFile(addressFile, qp2::kAddressSize).RecordCount();
    } catch (const EInOutError&) {
        if (!ImportResults.empty()) AddResult("");
        AddResult("Import for list " + listName + " failed!");
        AddResult("Unable to access file " + addressFile);
        return true;
    }
    State.ResetAddressMap(addressRecords);
    State.ImportListName = ImportFileBaseName(listName);
    ConversionLog.Create(UserDataDir() + "/" + State.ImportListName + "_cnv.log");

    // CheckListFiles raises when the two whole records cannot be read.
    if (!CheckListFiles() || !CheckCopyName()) {
        if (!ImportResults.empty()) AddResult("");
        AddResult("Import for list " + listName + " failed!");
        // Closed before its lines are copied into the results, where the user sees why the list
        // was refused.
        ConversionLog.Close();
        AddLogLinesToResults();
        return true;
    }

    std::unique_ptr<IVxStatusProgress> status = MakeStatusDialog ? MakeStatusDialog() : NewStatusProgress();
    ImportStatusDialog = status.get();
    status->SetSecondLabelVisible(true);
    status->SetOnCancel([this] { CancelImport(); });
    status->Show();
    status->SetTask("Importing - " + listName);
    status->SetMax(35);
    // Declared after status, so it is destroyed first: the dialog is hidden and the raw pointer
    // cleared while the dialog still exists, on every return and on exceptions.
    struct TStatusScope {
        TQP2Import& import;
        std::unique_ptr<IVxStatusProgress>& status;
        ~TStatusScope()
        {
            status->Hide();
            import.ImportStatusDialog = nullptr;
        }
    } statusScope {*this, status};

    const std::string listFile = ChooseImportList(State.ImportListName);
    if (!listFile.empty()) {
        // The log goes by the list's own name.
        const std::string stem = fs::path(listFile).stem().string();
        // The names differ when the user chose another target, such as "Daily copy 1" for "Daily".
        // The log was already begun under the first name, so it is moved.
        if (stem != State.ImportListName) ConversionLog.MoveTo(UserDataDir() + "/" + stem + "_cnv.log");
    }
    // An empty listFile means that no target was chosen; workFile then stays empty too, and
    // RemoveWorkList accepts that.
    const std::string workFile = listFile.empty() ? std::string() : WorkListFile(listFile);
    if (listFile.empty() || !CreateImportList(workFile)) {
        // The flag stays set after this return, so Cancelled keeps answering true until BeginRun
        // clears it.
        cancelled_ = true;
        RemoveWorkList(workFile);
        ConversionLog.WriteLine(
            "User chose to not overwrite existing list, then cancelled out of choosing a new list name");
        ConversionLog.Close();
        AddResult("Import for list " + listName + " failed!");
        return false;
    }
    ConversionLog.WriteLine("Data Base has been created and opened");

    TStepOutcome outcome;
    try {
        bulkIndexes_ = std::make_unique<TBulkIndexes>(dmList->dbcList);
        // Deferred before the first row is written; FinishList restores the indexes once the rows
        // are committed.
        bulkIndexes_->Defer();
        OpenImportDataModule();
        outcome = RunConverters();
    } catch (const std::exception& e) {
        // An exception becomes an outcome here so that FinishList still runs and removes the work
        // file. The assignment from RunConverters never happened then, so cancelled and notBuilt
        // keep their initial values.
        outcome.failed = true;
        ConversionLog.WriteLine();
        ConversionLog.WriteLine(e.what());
    }
    FinishList(listName, outcome, listFile, workFile);
    // Steps that were not converted do not count against success; they are only named in the
    // result line.
    return !outcome.failed && !outcome.cancelled;
}

TQP2Import::TStepOutcome TQP2Import::RunConverters()
{
    TStepOutcome outcome;
    bool first = true;
    for (const TConverterStep& step : kConverterSteps) {
        // A cancel is looked for between steps, and the first step starts without asking. A
        // converter that runs long has to check for itself.
        if (!first && CancelRequested()) break;
        first = false;
        ConversionLog.WriteLine();
        ConversionLog.WriteLine(step.heading);
        if (step.convert) {
            (this->*step.convert)();
        } else {
            ConversionLog.WriteLine("Not converted in this version.");
            ++outcome.notBuilt;
        }
    }
    // Asked again after the loop, so a cancel during the last converter, which no later check
    // would see, still counts.
    outcome.cancelled = Cancelled();
    if (!outcome.cancelled) {
        ConversionLog.WriteLine();
        ConversionLog.WriteLine("Conversion is done");
    }
    return outcome;
}

// Settles the list after the converters: commit or discard, install under the final name, audit,
// then report. The log is closed first, because its lines may be read back and its name is handed
// to the audit.
void TQP2Import::FinishList(const std::string& listName, const TStepOutcome& outcome, const std::string& listFile,
                            const std::string& workFile)
{
    ConversionLog.Close();
    if (!outcome.failed && !outcome.cancelled) {
        // Converters keep the old list's numbers; new rows must start above them.
        if (dmImport_) dmImport_->CatchUpGenerators();
        CloseImportDataModule(true);
        // Comes after the commit in CloseImportDataModule, when the import's transaction has
        // ended.
        bulkIndexes_->Restore();
    } else {
        // Nothing of a failed or cancelled list stays: its database goes.
        CloseImportDataModule(false);
        // The configuration session refers to the work file, so it is released before that file is
        // closed and deleted.
        ReleaseImportConfig();
        RemoveWorkList(workFile);
    }

    if (!ImportResults.empty()) AddResult("");
    if (outcome.failed) {
        AddResult("Import for list " + listName + " failed!");
        AddLogLinesToResults();
        // A failed list keeps its log on disk and copies its lines into the results; a cancelled
        // one has its log deleted further down.
        return;
    }
    std::string result;
    if (outcome.cancelled) {
        result = "Import for list " + listName + " cancelled.";
        ImportStatusDialog->AddProgress(result);
    } else {
        result = "Import for list " + listName + " completed";
        // The result grows in parts, for example "Import for list Daily completed without 2 steps,
        // 3 records skipped (see Daily_cnv.log) and the audit was successful."
        if (outcome.notBuilt > 0) result += " without " + std::to_string(outcome.notBuilt) + " steps";
        if (skippedRecords_ > 0)
            result += ", " + std::to_string(skippedRecords_) + " records skipped (see " +
                      fs::path(ConversionLog.FileName()).filename().string() + ")";
        ImportStatusDialog->AddProgress(result);
        ImportStatusDialog->AddProgress("Auditing the imported list...");
        // InstallList closes the work file's database, so the configuration session built on it
        // must be gone by then.
        ReleaseImportConfig();
        // The list is put in place before the audit, which therefore runs on the final file. A
        // failed audit changes the result line but does not take the list away.
        InstallList(workFile, listFile);
        Pause();
        bool passed = false;
        try {
            passed = AuditListAfterImport(ConversionLog.FileName());
        } catch (const std::exception& e) {
            // An audit that raises counts as failed: passed is still false, and the import itself
            // stands.
            ImportStatusDialog->AddInformation(e.what());
        }
        if (passed) {
            ImportStatusDialog->AddProgress("The audit was successful.");
            result += " and the audit was successful.";
            // Income is set up only on a list that passed its audit, and not if the user cancelled
            // in the meantime.
            if (!Cancelled()) SetUpImportedIncome();
        } else {
            ImportStatusDialog->AddProgress("The audit failed.");
            result += ", but the audit failed.";
        }
    }
    AddResult(result);
    if (outcome.cancelled) {
        ConversionLog.Delete();
        const std::string warning = "You chose to cancel importing " + State.ImportListName + " from QPv2." +
                                    "\r\n\n" + "All files that were created for Vextorial Roriravidev" + "\r" +
                                    "\n" + "have been removed.";
        if (ShowCancelWarning) ShowCancelWarning(warning);
        else vxui::MessageDlg(warning, vxui::MsgDlgType::mtWarning, vxui::mbOK);
    }
}

void TQP2Import::OpenImportDataModule()
{
    // Without a program module the program database is passed as null.
    dmImport_ = std::make_unique<TPdmImport>(dmList->dbcList, dmProgram ? &dmProgram->dbcProgram : nullptr);
    // A letter the new list cannot keep is said in the log, with its place.
    dmImport_->SetLettersBlankedHandler([this](const TImportDataSet& ds, const std::string& column,
                                               const std::string& text) {
        ConversionLog.WriteLine(ds.Table() + " " + ds.RowKey().AsString() + " " + column + ": \"" + text +
                                "\" has letters the list cannot keep; they were blanked.");
    });
    dmImport_->OpenListDataSets();
}

void TQP2Import::CloseImportDataModule(bool commit)
{
    // Nothing to close when the failure came before the module was created.
    if (!dmImport_) return;
    try {
        if (dmImport_->ibtImport.InTransaction()) {
            if (commit) dmImport_->ibtImport.Commit();
            else dmImport_->ibtImport.Rollback();
        }
    } catch (...) {
        // The data sets and the module are released even when ending the transaction fails. A
        // failed commit is raised again, since the rows are lost; a failed rollback is swallowed,
        // because the caller deletes the whole work file.
        dmImport_->CloseListDataSets();
        dmImport_.reset();
        if (commit) throw;
    }
    if (dmImport_) dmImport_->CloseListDataSets();
    dmImport_.reset();
}

// Decides whether the old list is fit to import and fills State with its two whole records. After
// the damage check the tests do not stop at the first failure, so one attempt logs all that the
// user has to put right.
bool TQP2Import::CheckListFiles()
{
    const std::string& folder = State.ImportDataFolder;
    const std::string& code = State.ImportListCode;

    // Every file the list's import reads is checked whole before anything is
    // built: a damaged one is named with what is wrong with it, not read as
    // garbage, and its records are not taken for the checks below.
    const std::vector<std::string> damages = ListFileDamages(folder, code);
    for (const std::string& damage : damages) ConversionLog.WriteLine(damage);
    // Leaves before any record is read, since offsets into a damaged file would give meaningless
    // values.
    if (!damages.empty()) return false;

    bool passed = true;
    State.GeneralInfoRecord = TQP2RecordFile::ReadFirstRecord(qp2::FileName(folder, "gifl", code), qp2::kGeneralInfoSize);
    State.UseTaxDistricts = ReadByte(State.GeneralInfoRecord, qp2::kTaxDistrictFlagOffset) != 0;
    const std::string version = ReadShortString(State.GeneralInfoRecord, qp2::kVersionOffset, qp2::kVersionMaxLength);
    if (version < kMinimumVersion) {
        ConversionLog.WriteLine(
            "You must upgrade QPv2 to the latest version and open this list before attempting to import.");
        passed = false;
    }

    State.ListConfigRecord = TQP2RecordFile::ReadFirstRecord(qp2::FileName(folder, "lcfg", code), qp2::kListConfigSize);
    if (ReadInt32(State.ListConfigRecord, qp2::kLastCloseDateOffset) < 1) {
        ConversionLog.WriteLine("You need to close an issue for this list in QPv2 before attempting to import.");
        passed = false;
    }

    bool badRates = false;
    for (int n = 1; n <= qp2::kRateEntries; ++n) {
        // Entries are numbered from 1, so entry 3 starts two entry sizes past the table's offset.
        const std::size_t entry = qp2::kRateTableOffset + static_cast<std::size_t>(n - 1) * qp2::kRateEntrySize;
        const std::string name = ReadShortString(State.GeneralInfoRecord, entry, qp2::kRateNameMax);
        // A rate without a name is an unused slot; its terms are not examined.
        if (name.empty()) continue;
        auto complain = [&](const std::string& what) {
            // The text brings its own line end and WriteLine adds another, so a blank line follows
            // each complaint.
            ConversionLog.WriteLine("Rate: " + name + "      " + what + "\r\n");
            badRates = true;
        };
        if (HasBadCharacter(name)) complain("Bad Name");
        // Each of the four terms is tested three ways, so one rate can log up to 13 complaints:
        // one for its name and twelve for its terms.
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t term = entry + qp2::kRateTermOffset + qp2::kRateTermSize * k;
            if (ReadUInt16(State.GeneralInfoRecord, term + qp2::kTermLengthOffset) > kLargestTermLength)
                complain("One of the terms is over 48");
            if (ReadDouble(State.GeneralInfoRecord, term + qp2::kTermRateOffset) > kLargestTermRate)
                complain("One of the rates is over 500");
            if (ReadReal48(State.GeneralInfoRecord, term + qp2::kTermTaxOffset) > kLargestTermTax)
                complain("One of the tax is over 50");
        }
    }
    if (badRates) {
        ConversionLog.WriteLine(
            "This list has bad rates. \r\nThis is an indication that the general information file is corrupted\r\n"
            "You need to open this list in QPv2 and check each of the screens under\r\nSETUP and ensure that all "
            "information is valid before you import.\r\n\n");
        passed = false;
    }
    return passed;
}

bool TQP2Import::CheckCopyName()
{
    const std::string name = UpperCase(State.ImportListName);
    // Matches names such as "List0012Copy as of May": LIST, four characters of any kind, then the
    // 11 characters "COPY AS OF ". The length test of 19 (8 + 11) comes before substr(8), which
    // would throw on a shorter name.
    if (name.substr(0, 4) == "LIST" && name.size() >= 19 && name.substr(8, 11) == "COPY AS OF ") {
        ConversionLog.WriteLine(
            "QPv2 lists with \"Copy As Of\" in the name can not be imported. You need\r\nto either locate the "
            "original list or rename the copy before importing.");
        return false;
    }
    return true;
}

// Returns the full path of the list to create, or an empty string when the user settles on none.
// Agreeing to overwrite deletes nothing here; the old list stays until InstallList replaces it.
std::string TQP2Import::ChooseImportList(const std::string& name)
{
    const std::string path = UserDataDir() + "/" + name + TPdmList::kListExtension;
    std::error_code ec;
    if (OverwriteQuietly || !fs::exists(path, ec)) return path;
    const std::string file = fs::path(path).filename().string();
    if (vxui::MessageDlg(file + " already exists.\r\n\nDo you want to overwrite it?", vxui::MsgDlgType::mtWarning,
                         vxui::mbYesNo) == vxui::mrYes)
        return path;
    // Another name, offered as the first free "<name> copy n".
    std::string candidate;
    // With "Daily copy 1" and "Daily copy 2" on disk, this stops at "Daily copy 3".
    for (int n = 1;; ++n) {
        candidate = UserDataDir() + "/" + name + " copy " + std::to_string(n) + TPdmList::kListExtension;
        if (!fs::exists(candidate, ec)) break;
    }
    // The candidate is only a suggestion to the chooser. With no chooser set the answer is empty,
    // which ImportList treats as a cancel.
    return dmList->ChooseRestoreFile ? dmList->ChooseRestoreFile(candidate) : std::string();
}

std::string TQP2Import::WorkListFile(const std::string& listFile)
{
    // Named as every temporary file beside a target is, with this process's
    // id: a later start, or an import into the folder, removes it once this
    // process has ended, however it ended.
    return TemporaryBeside(listFile, TPdmList::kListExtension);
}

// Makes the empty work list and leaves it open with its configuration ready. On false a file may
// already exist and be open; the caller clears both away with RemoveWorkList.
bool TQP2Import::CreateImportList(const std::string& workFile)
{
    if (dmList->IsListOpen()) dmList->CloseList();
    // Work files left by imports that were killed are nobody's list.
    RemoveLeftovers(fs::path(workFile).parent_path().string());
    if (dmList->CreateListFromTemplate(workFile, true).empty()) return false;
    // Until the rename the file is nobody's list: a crash loses only the
    // import, so pages need not reach the disk one by one. The setting goes
    // into the file's header; the options serve this one attachment.
    dmList->dbcList.ForcedWrites = false;
    dmList->dbcList.PageBuffers = kWorkListPageBuffers;
    try {
        dmList->OpenList(workFile);
    } catch (...) {
        // Cleared on failure as well as success, or the next list opened through this shared
        // connection would inherit the fast but less durable settings.
        ClearWorkListOptions();
        throw;
    }
    ClearWorkListOptions();
    Pause();
    const bool fits = ListSchemaFits();
    Pause();
    if (!fits) return false;
    // Comes last because the configuration session takes its database name from the list just
    // opened.
    CreateImportConfig();
    return true;
}

void TQP2Import::RemoveWorkList(const std::string& workFile)
{
    // An open database would hold the file, so the list is closed before the removal. An empty
    // name or a file already gone is no error.
    if (dmList->IsListOpen()) dmList->CloseList();
    std::error_code ignored;
    if (!workFile.empty()) fs::remove(workFile, ignored);
}

void TQP2Import::ClearWorkListOptions()
{
    dmList->dbcList.ForcedWrites.reset();
    dmList->dbcList.PageBuffers = 0;
}

// Turns forced writes back on in the finished file. Connecting once is enough to store the
// setting, so the list must be closed before and is closed again after.
void TQP2Import::SettleWorkList(const std::string& workFile)
{
    TVxFBDatabase& db = dmList->dbcList;
    db.DatabaseName = workFile;
    db.ForcedWrites = true;
    try {
        db.Connect();
        db.Disconnect();
    } catch (...) {
        ClearWorkListOptions();
        throw;
    }
    ClearWorkListOptions();
    // The contents must be on disk before the file takes the list's name; otherwise a crash could
    // leave that name on an incomplete database.
    SyncImportedFile(workFile);
}

// Moves the finished work file to the list's own name. The order is fixed: close, settle and sync,
// replace, sync again under the new name, then reopen for the audit that follows.
void TQP2Import::InstallList(const std::string& workFile, const std::string& listFile)
{
    dmList->CloseList();
    SettleWorkList(workFile);
    // A list of that name another program has open is not replaced under
    // it; the imported list is then dropped, as a failed one is.
    try {
        ReplaceListFile(workFile, listFile);
    } catch (const EVxException&) {
        RemoveWorkList(workFile);
        throw;
    }
    SyncImportedFile(listFile);
    dmList->OpenList(listFile);
}

void TQP2Import::CreateImportConfig()
{
    Pause();
    // A session left from an earlier list goes first, as both would use the same exchange variable
    // name.
    ReleaseImportConfig();
    TVxPythonEngine* engine = TVxPythonEngine::Current();
    if (!engine) throw EVxException("The configuration service is not running");
    exchange_ = std::make_unique<TVxPythonVar>(*engine, "importvar");
    // The program module knows its folder; without it the folder is asked of the system helper.
    const std::string programDir = dmProgram ? dmProgram->ProgramFolder() : GetProgramDir();
    importConfig_ = std::make_unique<TListConfigSession>(*engine, *exchange_, programDir + "/vxConfig.xml",
                                                         dmList->dbcList.DatabaseName);
    importConfig_->Tree().List.Batch_Name.SetAsString("Import QPv2");
    importConfig_->Tree().List.User_Name.SetAsString(UserName());
    Pause();
}

// The reference points into the current session and is dead after ReleaseImportConfig, so
// converters must not keep it from one list to the next.
TutListConfigRootNode& TQP2Import::ImportListConfigRoot()
{
    if (!importConfig_) throw EVxException("The import's configuration is not set up");
    return importConfig_->Tree();
}

void TQP2Import::ConvertImportReports() { ConvertReportDefinitions(dmImport(), 'I', ImportStatusDialog); }

void TQP2Import::ReleaseImportConfig()
{
    // The session holds a reference to the exchange variable, so it is destroyed first, in the
    // reverse order of their creation. Calling this with nothing set up does nothing.
    importConfig_.reset();
    exchange_.reset();
}

void TQP2Import::SetUpImportedIncome()
{
    // ImportList clears this flag for each list, so the set-up runs only when something during
    // this list's import has asked for it.
    if (!State.SetUpIncomeAfterImport) return;
    IncomeContext& context = TheIncomeContext();
    // The context is shared with other users of the income code, so a value left there earlier is
    // overwritten.
    context.OneMonthBack = false;
    SetUpEarnedIncome(context, State.ImportListName, true, false, 0);
}

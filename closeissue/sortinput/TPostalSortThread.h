// TPostalSortThread: the close's presort worker. The close makes one for
// each sort, gives it a copy of the close's settings and the next
// Intelligent Mail serial numbers, hands it the list connection with the
// close's transaction, lets it run Sort once and takes the serial numbers
// back. Sort creates the presort engine, chooses the USPS price version
// from the mailing date, writes the sort input (the sorting flags and
// postage-statement record, the option sections, the sample and bundle
// routes, the sublist passes with their inserts and the address records),
// sorts, and has each output of the engine archived.
//
// Its parts live in several files: the run here and in
// TPostalSortThread.cpp, the sorting-flags and postage-statement records in
// TPostalSortThreadFlags.cpp, the option sections in
// TPostalSortThreadOptions.cpp, the sublist passes and address records in
// TPostalSortThreadAddresses.cpp, the sample routes and inserts in
// TPostalSortThreadRoutes.cpp.
#pragma once

#include "closeissue/run/TCloseIssueCache.h"
#include "closeissue/sortinput/TSortKeys.h"
#include "foundation/system/VxThreadUtil.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class THeldSubscriberValues;
class TVxFBDatabase;
class TVxFBTransaction;
class TVxPostalSort;

namespace closeissue {
// The newspaper-run flag of the sort input being written (true for the
// Periodicals and the newspaper's Marketing Mail run, false for the
// shopper's), read by the report data gathering.
extern bool ReportSortNewspaperRun;
}  // namespace closeissue

// The outputs of a sort, in the order they are archived.
enum class TSortOutput { Stats, Qual, AddressLabels, SackTags, PalletPlacards, PostageInfo };

// Why a sort failed; all false at the start.
struct TSortFailures {
    bool failed = false;
    bool noInput = false;      // engine "001", or the writer found fewer than two addresses
    bool bundleSize = false;   // engine "002"
    bool noEcr = false;        // engine "003"
    bool stats = false;
    bool qual = false;
    bool addressLabels = false;
    bool sackTags = false;
    bool palletPlacards = false;
    bool postageInfo = false;
};

// One row of the postal exception tables.
struct TPostalExceptionRow {
    bool hasDatum = false;
    std::string datum;
    bool hasOrder = false;
    std::int64_t order = 0;
    int table = 0;
    bool hasEntry = false;
    int entry = 0;
};

// A sublist condition the close refused to run.
class EVxSublistRefused : public EVxException {
public:
    using EVxException::EVxException;
};

class TPostalSortThread : public TVxThreadRunner {
public:
    // The thread works on `db` and `tr` only while they are handed to it.
    TPostalSortThread(TVxFBDatabase& db, TVxFBTransaction& tr);
    ~TPostalSortThread() override;

    // ---- thread-safe properties, set before the run ----
    TVxThreadString MailClass;
    TVxThreadDateTime next_issue_post_date;
    TVxThreadBoolean DoPerSort;
    TVxThreadBoolean DoStdSortNP;
    TVxThreadBoolean DoStdSortShpr;
    TVxThreadBoolean Done;  // read only: Sort has finished

    // ---- the thread's own copies, set before the run ----
    TCloseIssueCache CloseIssueCache;
    TSortKeys Keys;
    std::int64_t NextSerialNumbers[6] = {-1, -1, -1, -1, -1, -1};
    // The single-copy weight of the class being sorted (the Marketing Mail
    // value is a tray count for letters) and the second weight (0).
    double SingleCopyWeight = 0;
    double SecondWeight = 0;
    // The close's dates: the issue date (current issue date) and the close date.
    TDateTime IssueDate = 0;
    std::string ListFileName;     // the list's file name
    std::string ProgramVersion;   // four dotted numbers
    std::string PostalDataFolder; // empty: the configured one
    // Debug copies of the line mirror: a folder for "sortfile_per.txt" and
    // the other files (empty: none), and the test-bed files (empty: none).
    std::string DebugFolder;
    std::string TestBedPeriodicalFile;
    std::string TestBedStandardFile;
    // Where the sort marks and in-county flags go when a close holds them
    // for its last sort run, with what its address close set (see
    // THeldSubscriberValues.h); none: written as the address records end.
    THeldSubscriberValues* HeldValues = nullptr;

    // ---- reports back (called on the worker thread; may be unset) ----
    std::function<void(const std::string&)> OnProgressStep;
    std::function<void(const std::string&)> OnInformation;
    std::function<void(const std::string&)> OnWarning;
    // Archives one output of the engine; negative when the engine gave none.
    std::function<int(TPostalSortThread&, TVxPostalSort&, TSortOutput)> ArchiveOutput;
    // Receives the line mirror of each sort input.
    std::function<void(const std::vector<std::string>&)> OnLineMirror;

    // ---- the run ----
    // The published method the runner executes.
    void Sort();
    const TSortFailures& Failures() const { return failures_; }
    // The engine's result of the last sort (above 0 on success, 0 when the
    // writer found nothing to sort) and its result text ("" on success).
    int SortResult() const { return sortCode_; }
    const std::string& SortResultText() const { return sortResult_; }

    // ---- the sort input writers ----
    bool WritePeriodicalSortInput(bool newspaperRun);
    bool WriteMarketingSortInput(bool newspaperRun);
    bool WriteSortInput(char addressSelectOption, bool samplingRoutes, bool periodicals, bool useSkipTable,
                        bool insertNames, bool newspaperRun);
    // The insert codes of the current pass (three digits).
    std::string FindRouteInsertCode(const std::string& zip, const std::string& route) const;
    std::string FindZipInsertCode(const std::string& zip, bool allRouteFlag) const;

    // The connection and transaction handed to the thread (the archive's rows go there).
    TVxFBDatabase& Database() { return db_; }
    TVxFBTransaction& Transaction() { return tr_; }

    // The engine of the running sort; a test may give its own before the writers run.
    TVxPostalSort* Engine() const { return engine_; }
    void UseEngine(TVxPostalSort* engine) { engine_ = engine; }

    // The USPS price version of a mailing date.
    static int PriceVersion(TDateTime mailingDate);

private:
    struct TPassState;
    static void EngineProgress(void* context, const char* stepText);
    void RunOneSort(int kind);
    bool WriteInput(int kind);
    void ArchiveAll(int kind);
    // Lines to the engine and the mirror.
    void Option(const std::string& line);
    void Record(const std::string& line);
    void Progress(const std::string& text);
    void Warn(const std::string& text);
    void SaveMirror(const std::string& debugName, const std::string& testBedFile);

    // Records (TPostalSortThreadFlags.cpp).
    std::string PeriodicalFlags();
    std::string MarketingFlags(bool newspaperRun);
    std::string Periodical3541();
    std::string Marketing3602();
    std::string Last3553Date();
    std::string EarliestCassDate(const std::string& select);

    // Option sections (TPostalSortThreadOptions.cpp).
    std::vector<TPostalExceptionRow> TableRows(int table) const;
    void Refused(int table, const std::string& datum);
    void BuildEntryOfficeGroup();
    void WriteOverrides(const std::string& key, const char* containerClass, bool& cleared);
    void WriteExceptionTable(int table);
    void WriteEntryOfficeGroup(const std::string& prefix, const std::string& suffix);
    void WriteSackExceptions();
    void WriteItemsSection(const std::string& header, const std::string& key);
    void WriteB001(int table, bool newspaperRun);
    void WriteDigitsTable(int table, bool entryGroupAfterPoe, int exactLength);
    void WriteScfStandard();
    void WriteExtraInCounty();
    void WriteSackOrder(int table, bool periodicals);
    void WriteAdditionalEntries(char option, int sackOrderTable, bool shopperRun);
    void WriteApoeRecords();

    // Passes and records (TPostalSortThreadAddresses.cpp).
    std::string StatusCondition(char option) const;
    bool Included(char option, int rateId) const;
    void RunListPasses(char option, bool shopperRun, bool insertNames, bool newspaperRun);
    // The insert codes of one pass over the list: the route table's codes
    // by "ZIP   ROUTE" (the first of each), whether it had any, and the
    // all-route names and line of the pass.
    struct TPassCodes {
        bool hasRoutes = false;
        bool allRouteNames = false;
        bool allRouteFlag = false;
        std::unordered_map<std::string, std::string> index;
    };
    // A sublist pass: its number, its condition and its codes (pass 0, the
    // whole list, has no condition).
    struct TPass {
        int sublist = 0;
        std::string condition;
        TPassCodes codes;
    };
    // The passes' conditions are checked one by one as the passes are
    // written; the address records then come from one select that names
    // each subscriber's first matching pass, and the changed sort marks are
    // stored in a few grouped statements, or held for the close's last run.
    void CheckPassCondition(const TPass& pass, const std::string& name, char option);
    void WriteAddressRecords(char option, bool periodicals, bool shopperRun);
    std::string SortMark(const TPass& pass, const std::string& zip, const std::string& carrt) const;
    static std::string RouteCode(const TPassCodes& codes, const std::string& zip, const std::string& route);
    static std::string ZipCode(const TPassCodes& codes, const std::string& zip, bool allRouteFlag);
    std::string SimpleSampleCondition() const;

    // Sample routes and inserts (TPostalSortThreadRoutes.cpp).
    void WriteSampleRoutes(bool samplingRoutes, bool newspaperRun);
    void RenumberSampleRoutes(bool newspaperRun);
    void WriteSaturation(bool newspaperRun);
    void CodeSampleRoutes(int sublist);
    void WriteInsertNames(int sublist, bool first, bool newspaperRun, bool insertNames);
    void WriteSublistHeader(const std::string& name, int sublist, int combination, int mailEntryId);

    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    TVxPostalSort* engine_ = nullptr;
    TSortFailures failures_;
    int sortCode_ = 0;
    std::string sortResult_;

    // Working state of one writer call.
    std::vector<std::string> mirror_;
    std::vector<std::string> entryGroup_;
    std::vector<std::string> b001_;
    std::vector<std::string> sampleList_;
    bool hasSampleList_ = false;
    std::vector<TPostalExceptionRow> exceptionRows_;
    TPassCodes codes_;  // of the pass being written
    std::vector<TPass> passes_;
    std::string currentSublistName_;
    int currentSublistEntry_ = 0;
    int highestCombination_ = 1;
    std::vector<bool> usedCombinations_;
    int count_ = 0;
    std::string listId_;
};

// TVxPostalSort: the public face of the presort engine. A caller creates an
// engine, feeds it option lines and presort address records, sorts, reads
// the results and destroys it. Each engine owns its working objects; only
// the postal reference data is shared between engines. Nothing here shows a
// dialog, ends the process or lets an exception out: every entry point
// reports through its result and ResultText, whose first three characters
// are a code:
//   "001" .. "003"  the sort's own failures
//   "101" .. "103"  postal reference files that could not be loaded
//   "201"           an option line or record that cannot be read
//   "202"           an address record that cannot be read
//   "203"           a lookup argument that is not a ZIP code
//   "301"           a sort step that stopped with an error
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/VxCalendar.h"
#include "base/VxException.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostageStatementWriter.h"
#include "presort/core/VxPresortContext.h"
#include "presort/core/VxSortFlags.h"

// A sort step's failure that carries its own coded result text ("201 ..."):
// the sort ends with that text as it stands.
class EVxSortFailure : public EVxException {
public:
    using EVxException::EVxException;
};

// The steps of a sort that live above the core, handed to Sort so the core
// links none of them: the packages (with the combined-list step after the
// weight records), the containers, the container ids, the steps of presorted
// input, and the finish. presort/outputs gives the whole set (PostalSortSteps).
struct TVxSortSteps {
    void (*Packages)(TVxPresortContext& ctx) = nullptr;
    void (*Containers)(TVxPresortContext& ctx) = nullptr;
    void (*ContainerIds)(TVxPresortContext& ctx) = nullptr;
    void (*Presorted)(TVxPresortContext& ctx) = nullptr;
    void (*Finish)(TVxPresortContext& ctx) = nullptr;
};

class TVxPostalSort {
public:
    // Creates the working objects and takes the postal tables of `dataFolder`
    // (the configured postal data folder when empty). A failed table load is
    // kept in ResultText and fails every Sort of the engine.
    explicit TVxPostalSort(const std::string& dataFolder = {});
    ~TVxPostalSort();
    TVxPostalSort(const TVxPostalSort&) = delete;
    TVxPostalSort& operator=(const TVxPostalSort&) = delete;

    // Version texts.
    std::string FirstEngineVersion;
    std::string LegacyVersionText;
    std::string EngineVersion;
    std::array<std::string, 20> EngineVersions;
    std::string TablesStamp;

    std::uint8_t StatsIncompatible = 0;
    bool PreSorted = false;
    bool ReportSwitches[3] = {true, true, true};
    std::uint8_t PriceVersion = 1;
    std::uint8_t RulesVersion = 0;
    bool FullService = false;

    // The USPS price version of a mailing date (16, 30 .. 37).
    static std::uint8_t PriceVersionForMailingDate(TDateTime mailingDate);
    // The newest price version the engine knows (37).
    static std::uint8_t LatestPriceVersion();

    // Feeding. Each returns 1, or -1 with ResultText set.
    int AddOptionLine(const char* line);
    int AddAddressLine(const char* line);
    int SetSortingFlagsRecord(const TVxSortFlags& record, std::int32_t listNumber);
    int AddListRecord(const TVxAdditionalPOs& record);
    int AddEntryOfficeRecord(const TVxEXTRAICZIPS& record);
    void SetRulesFlag();
    void ClearRulesFlag();
    void SetSortProgressCallback(TVxSortProgressProc proc, void* context);

    // 1 on success, -1 on failure with ResultText holding code and message.
    int Sort(const TVxSortSteps& steps);
    // Container ids of a table read back from statistics lines (stored ids are kept).
    void NumberPrintOrder(const TVxSortSteps& steps);

    // Line iterators of a finished (or restored) sort, presort/outputs: each
    // call gives the next line, "[Done]" after the last, and the call after
    // that starts a fresh pass. A line stays valid until the next call of
    // any of them.
    const char* GetAddressLabelLine();
    const char* GetStatsFileLine();
    const char* GetStatsReportLine();
    // The postage statement of a restored sort: "[Postage Statement]", the
    // documents of the installed statement writer (or the notice of
    // statistics from another engine version), then "[Done]".
    const char* GetPostageStatementLine();
    void SetPostageStatementWriter(std::shared_ptr<TVxPostageStatementWriter> writer) {
        statementWriter_ = std::move(writer);
    }
    // The USPS qualification report: "[Qualification Report]", its pages, "[Done]".
    const char* GetQualificationReportLine();
    // The tag documents: tray tags, and pallet placards or container tags.
    const char* GetSackLabelLine();
    const char* GetPalletPlacardLine();
    // Restores a sort from its stored statistics lines, one per call, then
    // "[Done]". A line that cannot be read raises EConvertError (or
    // EVxException) and files nothing.
    void LoadStatsLine(const char* line);
    // Empty after a successful sort, else "<code> <message>".
    const char* ResultText() const { return resultBuffer_.c_str(); }

    // Version and table forwards.
    const char* GetVersion() const { return EngineVersion.c_str(); }
    std::string GetTablesVersionText() const;
    std::string GetModelTablesDate() const;
    std::string GetCityStateDate() const;
    std::string GetDelStatDate() const;
    std::string GetTablesVersion() const;
    std::int32_t GetDelStatLine(const char* key, bool second);
    void GetCityForZip(const char* zip, std::string& city);
    std::string GetTableEntryByNumber(const char* zip) const;
    std::string FindNextZipInGroup(const char* zip, std::int32_t& cursor, std::int32_t& group);
    std::string GetCityName(const char* zip) const;
    void ClearTableOverrides();
    // Class, key, ZIP, two name halves, level; 1, or -1 with ResultText "201 ...".
    int AddTableOverride(const char* cls, const char* key, const char* zip, const char* nameA, const char* nameB,
                         const char* level);
    // 1 in county, 0 not (and 0 with ResultText set for a ZIP that is not a number).
    int CheckAddressZip(const std::string& zip, const std::string& countyCode, const std::string& officeZip);

    // The engine's working objects, for the units and tools that drive it.
    TVxPresortContext& Context() { return *ctx_; }

private:
    void InitVersions();
    void SetResult(const std::string& text);
    bool TablesReady();
    void AddForeignInsertName();
    const char* Output(std::string_view line);
    void FinishRestore();
    void StartPostageStatement();

    std::unique_ptr<TVxPresortContext> ctx_;
    std::string resultBuffer_;
    std::string outputBuffer_;  // the iterators' current line, at most 2,003 characters
    std::shared_ptr<TVxPostageStatementWriter> statementWriter_;
};

// The postage statements of a restored sort: for each list of the mailing
// the totals of its mail class, then the statement document of its form and
// edition (PS 3541 for Periodicals, PS 3600 for First-Class Mail). The
// engine calls BuildPostageStatements from its statement iterator; the
// steps are public so each can be driven on its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/Currency.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostageStatementWriter.h"
#include "presort/core/VxPresortContext.h"
#include "statements/VxStatementRateFile.h"

class TVxPostalSort;
class TVxStatementDocument;
struct TVxPostalSortTableRec;
namespace statement {
struct MarketingTerms;
}
struct TVxSortFlags;
struct TVxWeightRecord;
struct TVxPostalSectionRecord;

// What one entry office receives of a list: the PS 8125 entry document's counts.
struct TVxEntrySummary {
    std::int32_t EntryNumber = 0;  // 0: the post office of entry
    // Container and bundle counts by count number 1 to 17 (box13d, box13eiii ...).
    std::array<std::int32_t, 18> BoxCounts{};
    std::int64_t Pieces = 0;
    double TotalWeight = 0;  // pounds
    double UnitWeight = 0;   // pounds per piece, with the ride-along
    bool MarkA = false, MarkB = false, MarkC = false, MarkE = false, MarkF = false;
    // Containers counted so far: each once, wherever its records lie.
    std::set<std::int32_t> Containers;
};

class TVxPostageStatements : public TVxPostageStatementWriter {
public:
    void BuildPostageStatements(TVxPostalSort& engine, std::vector<std::string>& text) override;

    // Binds the steps below to an engine and the text they append to.
    void Begin(TVxPostalSort& engine, std::vector<std::string>& text);
    // "S" or "L" when the sorting flags' sample mode is exactly that, else "N".
    std::string GetSampleMode() const;
    // Periodicals totals of the list from `position`; `position` ends at the
    // first record after the list (unchanged without a PS 3541 record).
    void SumPeriodicalTotals(std::int32_t listKey, std::int32_t& position, bool byCombinedList);
    void Write3541Statement(std::int32_t listKey, std::int32_t listNumber, std::int32_t recordIndex);
    // The July 2026 edition: quantities in StatementLines, prices from the
    // rate file (the writer raises EVxException when it is missing or
    // malformed, before anything is written).
    void SumPeriodicalTotalsJul2026(std::int32_t listKey, std::int32_t& position, bool byCombinedList);
    void Write3541StatementJul2026(std::int32_t listKey, std::int32_t listNumber, std::int32_t recordIndex);
    // Copies entered at the delivery unit: on a counted 5-digit or carrier
    // route pallet, or in a counted sack or tray of a carrier-route level
    // entered at the post office of entry.
    bool IsDduEnteredRecord(const TVxPostalSortTableRec& r) const;
    void GatherFirstClassTotals(std::int32_t listKey, std::int32_t& position);
    void Write3600Statement(std::int32_t listKey, std::int32_t listNumber, std::int32_t firstPosition);
    // Marketing Mail totals of the list from `position` for the PS 3602
    // editions up to January 2026, and for July 2026.
    void SumMarketingTotals(std::int32_t listKey, std::int32_t& position, bool byCombinedList);
    void SumMarketingTotalsJul2026(std::int32_t listKey, std::int32_t& position, bool byCombinedList);
    // The PS 3602-R and 3602-N documents; `isListStatement` false for an
    // entry-office sub-list. The July 2026 writers raise EVxException when
    // their rate file is missing or malformed, before anything is written.
    void Write3602RStatement(std::int32_t listKey, std::int32_t listNumber, bool isListStatement, std::int32_t firstRecordIndex);
    void Write3602NStatement(std::int32_t listKey, std::int32_t listNumber, bool isListStatement, std::int32_t firstRecordIndex);
    void Write3602RStatementJul2026(std::int32_t listKey, std::int32_t listNumber, bool isListStatement,
                                    std::int32_t firstRecordIndex);
    void Write3602NStatementJul2026(std::int32_t listKey, std::int32_t listNumber, bool isListStatement,
                                    std::int32_t firstRecordIndex);
    // PS 8125 entry documents: one per additional entry office of the list's
    // records (from `firstPosition` while their list number is `listNumber`),
    // in the order the offices first occur; none for the post office of entry.
    void Write8125Forms(std::int32_t listKey, std::int32_t listNumber, std::int32_t firstPosition);
    // The document of an APOE sub-list from `position`.
    void Write8125SubListForm(std::int32_t listNumber, std::int32_t position);
    void Gather8125SubListTotals(std::int32_t listNumber, std::int32_t& position);
    // One document from CurrentSummary.
    void Write8125Form(std::int32_t listNumber);
    TVxEntrySummary CurrentSummary;

    // Reads the rate file `fileName` of the rate-file folder into StatementLines.
    void LoadRateFile(const std::string& fileName, std::string_view partLetters);

    // Per-list work tables: one entry per form line.
    std::array<std::int32_t, 1000> StatementCounts{};
    std::array<Currency, 1000> StatementWeights{};
    // Containers by kind (0 sacks, 4 trays, 5 pallets ...) and loose bundles.
    std::array<std::int32_t, 6> ContainerCounts{};
    std::int32_t LooseBundleCount = 0;
    // Marketing Mail quantities of a line, by the index of StatementCounts.
    std::array<std::int32_t, 1000> ScfPalletCounts{}, FiveDigitPalletCounts{}, FlagECounts{}, UnearnedCounts{},
        FullServiceCounts{};
    std::array<std::int32_t, 32> SectionTotals{};
    // The July 2026 form lines: rates and quantities.
    TVxStatementLineTable StatementLines;
    // Where the rate files are found: the program folder's forms/ unless set.
    std::string RateFileFolder;
    // The statement records the documents print: copies of the mailing's, so
    // that sample texts never reach the stored statistics lines.
    TVxUSPS3541Data Statement3541;
    TVxUSPS3600Data Statement3600;
    TVxUSPS3602Data Statement3602;

private:
    void ClearListTables();
    void WriteTooFewAddresses();
    void WritePeriodicals(std::int32_t listKey, std::int32_t listNumber, std::int32_t& position);
    // Walks the records of a Marketing Mail list from `position`, counting
    // their containers; `place` puts each sorted record on its lines.
    void WalkMarketingList(std::int32_t listKey, std::int32_t& position, bool byCombinedList,
                           const std::function<void(TVxPostalSortTableRec&, const statement::MarketingTerms&)>& place);
    void WriteMarketing(std::int32_t listKey, std::int32_t listNumber, std::int32_t& position);
    // The APOE sub-lists of a combined list: their statements and PS 8125 documents.
    void WriteApoeSubLists(std::int32_t first);
    TVxEntrySummary NewEntrySummary(std::int32_t entryNumber) const;
    // Adds a record to a summary; `lastBundle` is the walk's previous bundle number.
    void AddToEntrySummary(TVxEntrySummary& summary, const TVxPostalSortTableRec& r, std::int32_t& lastBundle) const;
    void WriteMarketingStatement(std::int32_t totalsKey, bool byCombinedList, std::int32_t sectionKey,
                                 std::int32_t listNumber, bool isListStatement, std::int32_t firstRecordIndex,
                                 std::int32_t& position);
    void Write3602Statement(char kind, bool jul2026, std::int32_t listKey, std::int32_t listNumber,
                            bool isListStatement, std::int32_t firstRecordIndex);
    void Write3602Heading(TVxStatementDocument& d, char kind, std::int32_t listNumber, std::int32_t firstRecordIndex);
    // The entry office of a list: its ZIP Code text and permit number.
    void EntryOfficeOf(std::int32_t firstRecordIndex, std::string& office, std::string& permit) const;
    const TVxSortFlags& Flags() const;
    const TVxWeightRecord* WeightRecord() const;
    const TVxPostalSectionRecord* Section(std::int32_t key) const;
    const TVxEPOSWeights* FindApoeRecord(std::int32_t entryNumber) const;
    std::uint8_t PriceVersion() const;
    void Write3541Heading(TVxStatementDocument& d, std::int32_t listKey, std::int32_t listNumber,
                          std::int32_t recordIndex, bool jul2026);
    std::string PostOfficeOf3541(std::int32_t recordIndex, bool jul2026) const;
    std::string EditionCodeOf3541(std::int32_t recordIndex) const;

    TVxPostalSort* engine_ = nullptr;
    TVxPresortContext* ctx_ = nullptr;
    std::vector<std::string>* text_ = nullptr;
    std::int32_t weightList_ = 0;
};

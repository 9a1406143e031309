// The postage statements of a restored sort: for each list of the mailing
// the totals of its mail class, then the statement document of its form and
// edition (PS 3541 for Periodicals, PS 3600 for First-Class Mail). The
// engine calls BuildPostageStatements from its statement iterator; the
// steps are public so each can be driven on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Currency.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostageStatementWriter.h"
#include "presort/core/VxPresortContext.h"

class TVxPostalSort;
struct TVxSortFlags;
struct TVxWeightRecord;
struct TVxPostalSectionRecord;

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
    void GatherFirstClassTotals(std::int32_t listKey, std::int32_t& position);
    void Write3600Statement(std::int32_t listKey, std::int32_t listNumber, std::int32_t firstPosition);

    // Per-list work tables: one entry per form line.
    std::array<std::int32_t, 1000> StatementCounts{};
    std::array<Currency, 1000> StatementWeights{};
    // Containers by kind (0 sacks, 4 trays, 5 pallets ...) and loose bundles.
    std::array<std::int32_t, 6> ContainerCounts{};
    std::int32_t LooseBundleCount = 0;
    // The statement records the documents print: copies of the mailing's, so
    // that sample texts never reach the stored statistics lines.
    TVxUSPS3541Data Statement3541;
    TVxUSPS3600Data Statement3600;

private:
    void ClearListTables();
    void WriteTooFewAddresses();
    void WritePeriodicals(std::int32_t listKey, std::int32_t listNumber, std::int32_t& position);
    const TVxSortFlags& Flags() const;
    const TVxWeightRecord* WeightRecord() const;
    const TVxPostalSectionRecord* Section(std::int32_t key) const;
    const TVxEPOSWeights* FindApoeRecord(std::int32_t entryNumber) const;
    std::uint8_t PriceVersion() const;
    std::string PostOfficeOf3541(std::int32_t recordIndex) const;
    std::string EditionCodeOf3541(std::int32_t recordIndex) const;

    TVxPostalSort* engine_ = nullptr;
    TVxPresortContext* ctx_ = nullptr;
    std::vector<std::string>* text_ = nullptr;
    std::int32_t weightList_ = 0;
};

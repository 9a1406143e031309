// TVxPostalSortOptionsList: the presort options of a mailing. Option lines
// arrive section by section; each record line becomes a typed record, is
// completed and filed. PrepareSackOrder sorts the records, completes the
// sack-order entries and indexes the sections of the last list block, which
// the lookups scan - never past the end of their own section.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "presort/core/VxOptionRecord.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPresortContext.h"
#include "presort/core/VxSortFlags.h"

class TVxPostalSortOptionsList {
public:
    explicit TVxPostalSortOptionsList(TVxPresortContext& context);
    ~TVxPostalSortOptionsList();

    void ResetState();
    // A known header selects the section; any other line is a record of the
    // current section. Raises EConvertError on a bad number column and
    // EVxException on a record line before any [Sorting Flags] record.
    void AddLine(std::string_view line);
    // Completes a record by its type, makes it current and appends it.
    void FillRecord(std::uint8_t type, std::unique_ptr<TVxOptionRecord> record);
    void AddSortingFlags(std::unique_ptr<TVxSortFlags> flags);
    void AddAdditionalPO(std::unique_ptr<TVxAdditionalPOs> record);
    void AddExtraInCountyZip(std::unique_ptr<TVxEXTRAICZIPS> record);
    // Appends a record as it is, without completion or filing.
    void Append(std::unique_ptr<TVxOptionRecord> record);
    void PrepareSackOrder();
    // Prepares the list when a record was filed or appended since the last
    // preparation, so the lookups always see the last list block as it is.
    void PrepareIfNeeded() {
        if (!Prepared) PrepareSackOrder();
    }
    void FreeRecords();
    void SortByOrder();
    void SortByKey();

    // Lookups over the last list block. Each scans only its own section.
    bool IsEntryOffice(std::string_view zip, bool marketing) const;
    bool IsEntryOfficeZip(std::string_view zip, std::string_view secondZip) const;
    bool IsListEntryOffice(std::string_view zip) const;
    bool IsSackLabelAllowed(std::string_view zip) const;
    bool IsInExceptionTable(std::string_view key, std::string_view secondKey) const;
    bool FindPalletException(std::string_view query, std::int32_t length) const;
    bool FindStPalletException(std::string_view query, std::int32_t length) const;
    bool FindB001Exception(std::string_view zip) const;
    bool IsComingleZip(std::string_view zip, bool exact) const;
    bool IsScfZip(std::string_view zip) const;
    bool IsScfZipOrPrefix(std::string_view zip) const;
    bool IsScfZipStandard(std::string_view zip) const;
    bool IsExtraInCountyZip(std::string_view zip) const;
    // High-density or saturation rate of a carrier route; see the rules in the source.
    bool FindSaturationRoute(std::string_view zip, std::string_view route, std::int32_t pieces,
                             std::int32_t piecesForTotal, bool& partial, std::int32_t& residential,
                             bool periodicalsTest, char& code) const;
    // Walks the names of one insert: start with cursor 0 and call again while the name is not empty.
    void GetInsertName(std::int32_t insertNumber, std::int32_t subListNumber, std::int32_t& cursor,
                       std::string& name) const;
    std::int32_t GetSubListEntryNumber(std::int32_t subListNumber) const;
    TVxEPOSWeights* FindApoeRecord(std::int32_t entryNumber) const;
    void GetApoeText(std::int32_t entryNumber, std::string& text) const;
    double GetApoePieceWeight(std::int32_t entryNumber) const;
    // The weight record of a group, else the first weight record; null when there is none.
    TVxWeightRecord* FindWeightRecord(std::int32_t weightGroup) const;
    bool HasSackOrderBreak(std::int32_t low, std::int32_t high) const;
    // The weight records (type 14) in list order.
    std::vector<TVxWeightRecord*> WeightRecords() const;
    // Puts the weight records into WeightGroup order, in the places they hold.
    void SortWeightRecords();

    // State.
    std::uint8_t CurrentSection = OptionsHeaderNone;
    bool Prepared = false;
    bool SackOrderHasStar = false;
    std::int32_t SortFlagsIndex = -1;
    std::int32_t WeightFirstIndex = -1;

    TVxSortFlags* CurrentSortFlags() const { return static_cast<TVxSortFlags*>(current_[otSortingFlags]); }
    TVxOptionRecord* Current(std::uint8_t type) const { return type < OptionTypeCount ? current_[type] : nullptr; }
    template <class T>
    T* CurrentAs(std::uint8_t type) const { return static_cast<T*>(Current(type)); }
    std::int32_t FirstIndex(std::uint8_t type) const { return firstIndex_[type]; }
    // The section header of an options type ("[3602 Postage Statement
    // Information]"); empty for a type no section gives.
    static std::string_view SectionHeader(std::uint8_t type);
    // Hides a section from the lookups for the rest of the sort.
    void HideSection(std::uint8_t type) { firstIndex_[type] = -1; }
    // Hides a section for the rest of the engine's life, later preparations included.
    void HideSectionForGood(std::uint8_t type) {
        hiddenForGood_[type] = true;
        firstIndex_[type] = -1;
    }
    bool HasSection(std::uint8_t type) const { return firstIndex_[type] >= 0; }
    // Makes `record` (or none) the current record of its type, as a restore sets them.
    void SetCurrent(std::uint8_t type, TVxOptionRecord* record) {
        if (type < OptionTypeCount) current_[type] = record;
    }
    TVxOptionRecord& At(std::size_t index) { return *records_[index]; }
    std::size_t Count() const { return records_.size(); }
    const TVxOptionRecord& At(std::size_t index) const { return *records_[index]; }

    // Section parsers: build one record of their section and file it.
    void ParseSortingFlags(std::string_view line);
    void ParseAdditionalPO(std::string_view line);
    void ParsePostalSaturation(std::string_view line);
    void ParseSackOrder(std::string_view line);
    void ParseException(std::string_view line);
    void ParseComingle(std::string_view line);
    void ParseSampleBundle(std::string_view line);
    void ParseSkipSackLabel(std::string_view line);
    void ParseUsps3541Data(std::string_view line);
    void ParseUsps3602Data(std::string_view line);
    void ParseInsertName(std::string_view line);
    void ParseScfZip(std::string_view line);
    void ParseInsertTable(std::string_view line);
    void ParseB001Exception(std::string_view line);
    void ParsePalletException(std::string_view line);
    void ParseExtraInCountyZip(std::string_view line);
    void ParseScfStandard(std::string_view line);
    void ParseApoeRecord(std::string_view line);
    void ParseUsps3600Data(std::string_view line);
    void ParseStPalletException(std::string_view line);

    // The record of the section `type` in the last block that `match`
    // accepts, scanning only that section's records; null when none.
    template <class T, class Pred>
    T* FindInSection(std::uint8_t type, Pred match) const {
        for (std::int32_t i = firstIndex_[type]; i >= 0 && static_cast<std::size_t>(i) < records_.size(); ++i) {
            if (records_[i]->RecordType != type) break;
            if (match(static_cast<const T&>(*records_[i]))) return static_cast<T*>(records_[i].get());
        }
        return nullptr;
    }

private:
    template <class T>
    std::unique_ptr<T> NewRecord(std::uint8_t type) const;
    void CompleteSortingFlags(TVxSortFlags& flags);
    void CompleteSackOrderEntries();
    void BuildFirstIndexTable();
    void AdjustFlagsAfterPreparing();
    void MaskSkipSackLabels();

    TVxPresortContext& ctx_;
    std::vector<std::unique_ptr<TVxOptionRecord>> records_;
    std::array<TVxOptionRecord*, OptionTypeCount> current_{};
    std::array<std::int32_t, OptionTypeCount> firstIndex_{};
    std::array<bool, OptionTypeCount> hiddenForGood_{};
};

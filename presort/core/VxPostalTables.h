// TVxPostalTables: the USPS reference data (PTDATA.FIL, xdelsts.dat,
// zexception.txt) and its lookups. The files are read once per process and
// data folder into an immutable TVxPostalTableData that every engine and
// screen shares; a TVxPostalTables is a cheap per-user view of it. Lookups
// return their texts by value, so any number of threads may use one view of
// the shared data at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "presort/core/VxZoneExceptionIndex.h"

namespace vxpt {

// Layout of PTDATA.FIL.
constexpr std::size_t HeaderSize = 32;
constexpr std::size_t SecondHeaderSize = 255;
constexpr std::size_t BlocksOffset = HeaderSize + SecondHeaderSize;  // 287
constexpr std::size_t BlocksSize = 13152000;
constexpr std::size_t DestinationsOffset = BlocksOffset + BlocksSize;  // 13,152,287
constexpr std::size_t DestinationRecordSize = 48;
constexpr int BlockCount = 41;

// Byte size of each block 1..41 (index 0 unused), back to back after the headers.
extern const std::array<std::size_t, BlockCount + 1> BlockSizes;
// Offset of block n from the start of the first block.
std::size_t BlockStart(int block);

constexpr int ZipCount = 100000;
constexpr int PrefixCount = 1000;
constexpr int CityRecordCount = 100000;

}  // namespace vxpt

// A destination record: facility name and code for container labels.
struct TVxDestinationRecord {
    std::string Name;  // up to 25 characters, untrimmed
    std::string Code;  // up to 5 characters
    std::string Tag;   // up to 15 characters, untrimmed
};

// Result of loading the reference files: 0 when loaded, else one of the
// codes below with the message the engine reports.
enum class TVxTablesLoadResult {
    Ok = 0,
    DelStatMissing = 101,     // "del stat table can not be loaded."
    ModelTableSize = 102,     // "modl table info not the correct size."
    ZoneExceptionMissing = 103,
};

struct TVxTablesLoadStatus {
    TVxTablesLoadResult Result = TVxTablesLoadResult::Ok;
    std::string Message;  // the full message text; empty when loaded
    bool Ok() const { return Result == TVxTablesLoadResult::Ok; }
};

// The loaded reference files; never changed after loading.
struct TVxPostalTableData {
    std::string DataFolder;  // with its trailing "/"
    std::string LabelingListDate, CityStateDate, ZoneTableDate;
    std::string VersionDate = "07/01/2026";
    std::int32_t HeaderNumber = 0;
    std::vector<std::string> DelStatLines;
    std::int64_t SearchStep = 1;
    std::vector<std::uint8_t> Blocks;  // blocks 1..41 as read, BlocksSize bytes
    std::vector<TVxDestinationRecord> Destinations;
    std::vector<std::string> ZoneExceptions;
    ZoneExceptionIndex ZoneIndex;  // of ZoneExceptions

    const std::uint8_t* Block(int block) const { return Blocks.data() + vxpt::BlockStart(block); }
};

// Reads the three files of a folder (names matched without regard to case).
// Never throws: failures come back in `status` with a null result.
std::shared_ptr<const TVxPostalTableData> LoadPostalTableData(const std::string& folder, TVxTablesLoadStatus& status);

// The process-wide store: each folder is read at most once per process;
// later requests share the loaded data. A failed load is not kept, so a
// folder mended later loads on the next request. Thread-safe.
std::shared_ptr<const TVxPostalTableData> SharedPostalTableData(const std::string& folder, TVxTablesLoadStatus& status);

// Default folder of the reference files: set by SetPostalDataFolder, else
// the environment variable VX_POSTAL_DATA_DIR, else the program folder.
void SetPostalDataFolder(const std::string& folder);
std::string PostalDataFolder();

// Eighteen values gathered for one ZIP by GetZipProfile, in their order.
using TVxZipProfile = std::array<std::string, 18>;

class TVxPostalTables {
public:
    // Takes the shared tables of `folder` (the default folder when empty).
    explicit TVxPostalTables(const std::string& folder = {});
    // A view of tables loaded elsewhere.
    explicit TVxPostalTables(std::shared_ptr<const TVxPostalTableData> data) : data_(std::move(data)) {}

    const TVxTablesLoadStatus& LoadStatus() const { return status_; }
    bool Loaded() const { return data_ != nullptr; }
    const TVxPostalTableData* Data() const { return data_.get(); }

    // Version texts.
    std::string VersionText() const;
    std::string LabelingListDate() const;
    std::string CityStateDate() const;
    std::string ZoneTableDate() const;
    std::int32_t HeaderNumber() const;
    std::int64_t SearchStep() const;

    // Simple lookups: a block value for a ZIP or its prefix, as decimal text.
    std::string GetZipGroup(std::string_view zip) const;
    std::string LookupZip5A(std::string_view zip) const;
    std::string LookupZip5B(std::string_view zip) const;
    std::string LookupZip5C(std::string_view zip) const;
    std::string LookupZip5D(std::string_view zip) const;
    std::string LookupZip5E(std::string_view zip) const;
    std::string LookupZip3A(std::string_view zip) const;
    std::string LookupZip3B(std::string_view zip) const;
    std::string LookupZip3C(std::string_view zip) const;
    std::string LookupZip3D(std::string_view zip) const;
    std::string LookupZip3E(std::string_view zip) const;
    std::string LookupZip3F(std::string_view zip) const;
    std::string LookupZip3G(std::string_view zip) const;
    std::string LookupZip3H(std::string_view zip) const;
    std::string LookupZip3I(std::string_view zip) const;
    std::string Zip5FlagA(std::string_view zip) const;
    std::string Zip5FlagB(std::string_view zip) const;
    std::string Zip3FlagA(std::string_view zip) const;
    std::string Zip3FlagB(std::string_view zip) const;
    std::string GetText32ByIndex(std::string_view zip) const;
    void GetText32ByIndexOut(std::string_view zip, std::string& text) const { text = GetText32ByIndex(zip); }
    std::string GetCode7ByZip(std::string_view zip) const;
    std::string GetText6ByNumber(std::string_view zip) const;
    std::string GetZipRecord(std::string_view zip) const;
    bool HasZipRecord(std::string_view zip) const { return !GetZipRecord(zip).empty(); }

    void LookupZip3Pair(std::string_view zip, std::string& text, bool flats) const;
    std::string GetZip3DestinationName(int prefix) const;
    std::string GetCityName(std::string_view zip) const;
    std::string NextZipInGroup(std::string_view zip, std::int32_t& cursor, std::int32_t& group) const;
    bool AnyFlagForValue(std::int32_t value) const;
    std::string GetAdcIndex(std::string_view zip, char shape, char mailClass, std::string_view kind) const;
    std::string GetMixedAdcIndex(std::string_view zip, char shape, char mailClass, std::string_view kind, bool flag) const;
    void GetMixedAdcIndexOut(std::string_view zip, char shape, char mailClass, std::string_view kind, std::string& text,
                             bool flag) const {
        text = GetMixedAdcIndex(zip, shape, mailClass, kind, flag);
    }
    std::string GetOmxIndex(std::string_view origin, std::string_view destination) const;
    bool SameZip3Group(std::string_view zipA, std::string_view zipB, bool flag) const;
    bool SameText6Group(std::string_view zipA, std::string_view zipB) const;
    std::string GetZoneEx(std::string_view destination, std::string_view origin, int mode) const;
    std::string GetZoneText(std::string_view destination, std::string_view origin, int mode, bool flag) const;

    // Delivery statistics: first count of ZIP+route, second count through `second`.
    std::int32_t GetDeliveryCounts(std::string_view key, std::int32_t& second) const;
    std::vector<std::string> GetCarrierRoutes(std::string_view zip) const;

    // Base destination records (record 0 and below: none).
    void GetDestinationParts(std::int32_t n, std::string& name, std::string& code, std::string& tag) const;
    std::string GetDestinationPart1(std::int32_t n) const;
    std::string GetDestinationPart2(std::int32_t n) const;

    // Content line and content identifier (CIN) of a container label, or
    // with `pallet` the content line of a pallet placard (its code 0): by
    // mail class ("P", "S", "F"), publication ("P", "N"), shape ("F", "L"),
    // processing kind ("A", "M", "N", "P"), rate family ("N", "A", "M", "C",
    // other) and container level. Leaves `code` and `text` as they are when
    // no table applies.
    void GetRateLevel(std::string_view cls, std::string_view publication, std::string_view shape,
                      std::string_view kind, std::string_view family, std::int32_t level, std::int32_t& code,
                      std::string& text, bool irregular, bool pallet) const;
    std::string GetDestinationPart3(std::int32_t n) const;
    std::size_t DestinationCount() const;

    void GetZipProfile(std::string_view zip, std::string_view origin, char shape, char mailClass, std::string_view kind,
                       TVxZipProfile& out, int mode) const;

    // Override layer: special destinations of a list, kept by this view only.
    // Class letters "P", "S", "O"; level letters "D" (5-digit), "3", "S" (SCF),
    // "A" (ADC), "O" (OMX), "M" (mixed ADC).
    void ClearOverrides();
    void ClearOverrideTables();
    // Raises EConvertError for a ZIP that does not begin with the digits the
    // level needs (the record is added by then).
    void AddOverride(std::string_view cls, std::string_view key, std::string_view zip, std::string_view nameA,
                     std::string_view nameB, std::string_view level);
    std::int32_t GetOverrideIndex(std::string_view zip, std::string_view level, std::string_view cls) const;
    bool IsSpecial5Digit(std::string_view zip, std::string_view cls) const;
    bool IsSpecial3Digit(std::string_view zip, std::string_view cls) const;
    bool IsSpecialScf(std::string_view zip, std::string_view cls) const;
    bool IsSpecialAdc(std::string_view zip, std::string_view cls) const;
    bool IsSpecialOmx(std::string_view zip, std::string_view cls) const;
    bool IsSpecialMadc(std::string_view zip, std::string_view cls) const;
    void GetSpecialDestination(std::int32_t n, std::string& name, std::string& code, std::string& tag) const;
    std::size_t OverrideCount() const { return overrideRecords_.size(); }
    bool HasOverrideList() const { return hasOverrideList_; }

private:
    // One class's override entries: per ZIP for level "D", per prefix for the others.
    struct OverrideSet {
        std::vector<std::int16_t> FiveDigit = std::vector<std::int16_t>(vxpt::ZipCount, 0);
        std::array<std::vector<std::int16_t>, 5> Prefix;  // "3", "S", "A", "O", "M"
        OverrideSet() {
            for (auto& p : Prefix) p.assign(vxpt::PrefixCount, 0);
        }
    };
    std::int16_t* OverrideEntry(int set, char level, std::int32_t index);
    std::int32_t OverrideValue(std::string_view cls, char level, std::int32_t index) const;
    bool IsSpecial(std::string_view zip, std::string_view cls, char level, bool needsFive) const;
    void MarkOverride(int set, char level, std::int32_t index);

    std::int32_t Zip5Index(std::string_view zip) const;  // raises EConvertError on a non-number
    std::int32_t Zip3Index(std::string_view zip) const;
    std::int32_t Int16At(int block, std::int32_t index) const;
    bool FlagAt(int block, std::int32_t index) const;
    std::string Zip5Number(int block, std::string_view zip, bool rangeTest) const;
    std::string Zip3Number(int block, std::string_view zip, bool rangeTest) const;
    std::string TextAt(int block, std::size_t recordSize, std::int32_t index) const;
    std::string ZoneCell(std::string_view destination, std::string_view origin, int mode) const;

    std::shared_ptr<const TVxPostalTableData> data_;
    TVxTablesLoadStatus status_;
    // Allocated on first use, so a view without overrides costs nothing.
    std::array<std::unique_ptr<OverrideSet>, 3> overrideSets_;
    std::vector<TVxDestinationRecord> overrideRecords_;
    bool hasOverrideList_ = false;
    std::int16_t overrideCounter_ = 0;
    std::string lastOverrideKey_;
};

// The head every presort option record starts with, the section type
// numbers, and a reader of the fixed columns of an option line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presort/core/VxRuntime.h"

// Section type numbers of the option records.
enum TVxOptionType : std::uint8_t {
    otSortingFlags = 0,
    otAdditionalPOs = 1,
    otPostalSaturation = 2,
    otSackOrder = 3,
    otException = 4,
    otComingle = 5,
    otSampleBundle = 6,
    otSkipSackLabel = 7,
    otUsps3541 = 8,
    otUsps3602 = 9,
    otInsertName = 11,
    otScfException = 12,
    otInsertTable = 13,
    otWeightRecord = 14,
    otB001Exception = 16,
    otPalletException = 18,
    otExtraInCountyZip = 19,
    otScfStandard = 20,
    otApoeRecord = 21,
    OptionsHeaderNone = 22,
    otUsps3600 = 23,
    otStPalletException = 24,
};
constexpr int OptionTypeCount = 25;

struct TVxOptionRecord {
    virtual ~TVxOptionRecord() = default;
    std::int32_t ListNumber = 0;
    std::uint8_t RecordType = 0;
};

// Reads the 1-based columns of one option line; a column beyond the end of
// the line reads as empty (a blank for a single character).
class TVxColumnReader {
public:
    explicit TVxColumnReader(std::string line) : line_(std::move(line)) {}
    // The line with `blanks` blanks appended, then cut to `cut` characters (0: no cut).
    TVxColumnReader(std::string_view line, std::size_t blanks, std::size_t cut = 0)
        : line_(std::string(line) + std::string(blanks, ' ')) {
        if (cut && line_.size() > cut) line_.resize(cut);
    }
    const std::string& Line() const { return line_; }
    std::string_view Text(int first, int last) const { return vxrt::Columns(line_, first, last); }
    std::string Trimmed(int first, int last) const { return vxrt::Trim(Text(first, last)); }
    std::string RightTrimmed(int first, int last) const { return vxrt::TrimRight(Text(first, last)); }
    // The trimmed column as a view into the reader's line.
    std::string_view TrimmedView(int first, int last) const { return vxrt::TrimView(Text(first, last)); }
    std::string_view RightTrimmedView(int first, int last) const { return vxrt::TrimRightView(Text(first, last)); }
    char Char(int column) const { return vxrt::ColumnChar(line_, column); }
    char Upper(int column) const { return vxrt::UpCase(Char(column)); }
    // Upper case of the column as a one-character text; empty beyond the line.
    std::string UpperText(int column) const { return vxrt::UpperCase(Text(column, column)); }
    bool Flag(int column) const { return Upper(column) == 'Y'; }
    bool UpperYes(int column) const { return Char(column) == 'Y'; }
    // Strict number with blanks read as zero.
    std::int32_t ZeroInt(int first, int last) const { return vxrt::StrToInt(vxrt::BlanksToZeros(Text(first, last))); }
    double ZeroFloat(int first, int last) const { return vxrt::StrToFloat(vxrt::BlanksToZeros(Text(first, last))); }
    std::int32_t StrictInt(int first, int last) const { return vxrt::StrToInt(Text(first, last)); }
    std::int32_t LenientInt(int first, int last) const { return vxrt::StrToIntSafe(Text(first, last)); }
    bool Blank(int first, int last) const { return Trimmed(first, last).empty(); }
    // Strict, and only when the trimmed column is not empty: else `previous`.
    std::int32_t IntUnlessBlank(int first, int last, std::int32_t previous) const {
        return Blank(first, last) ? previous : vxrt::StrToInt(Text(first, last));
    }

private:
    std::string line_;
};

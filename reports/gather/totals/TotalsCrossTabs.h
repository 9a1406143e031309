// The status totals and cross tabs report ("Tct_sort"): subscribers counted
// by one field of TBL_ADDRESS (the row kind), optionally split into count
// columns by a second one (the column kind), one line per group and a grand
// total; "Pay Type by Zip" counts the ten newspaper pay types per ZIP code
// and carrier route with ZIP sub-totals on landscape pages. The gatherer
// writes finished text lines (record source 22) that the report prints one
// per record.
//
// The counts come from one grouped query; the group lines are then laid out
// by TTotalsWriter, which knows nothing of the database.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// What the totals dialog answers.
struct TTotalsChoice {
    int RowKind = 0;
    int ColumnKind = 0;
    int DateDefinition = 0;
    std::string RowCaption;
    std::string ColumnCaption;
};

// Row kinds named by the code.
constexpr int kRowNpDelivery = 1;
constexpr int kRowNpRate = 3;
constexpr int kRowAddressCodes = 11;
constexpr int kRowStateCounty = 31;
constexpr int kRowPayTypeByZip = 32;
constexpr int kRowKinds = 33;
constexpr int kColumnKinds = 14;

// The captions of the dialog's three lists.
const char* TotalsRowCaption(int rowKind);
const char* TotalsColumnCaption(int columnKind);
const char* TotalsDateDefinitionCaption(int dateDefinition);

// One group's counters: counts 1 to 5 in [0..4]; for "Pay Type by Zip" the
// pay types 1 to 10 in [0..9] and the group total in [10].
using TTotalsCounts = std::array<std::int32_t, 11>;

// The names the labels take from the list and the postal tables.
struct TTotalsNames {
    std::function<std::string(int)> RateName;          // "" when unknown
    std::function<std::string(int)> AddressCodeName;   // "" when unknown
    std::function<std::string(const std::string&)> CityOfZip;
    std::function<std::string(const std::string&)> CountyName;  // by state + 3-digit county
};

// Lays out the report's lines: the headings, one line per group of equal
// keys (with the ZIP sub-totals and page padding of "Pay Type by Zip"), the
// end lines and the total line. The counts arrive in key order.
class TTotalsWriter {
public:
    TTotalsWriter(const TTotalsChoice& choice, TTotalsNames names);

    void WriteHeadings();
    // Counts into the group of `key`; a key other than the previous one
    // first writes the previous group.
    void Add(const std::string& key, const TTotalsCounts& counts);
    // The last group, the end lines and the total line ("  ****** Total").
    // Without any Add the report has one group "NULL" of zeros.
    void Finish();

    TVxLines Lines;

private:
    void WriteGroup(const std::string& key, const TTotalsCounts& counts);
    std::string Label(const std::string& key) const;
    std::string GroupLine(const std::string& label, const TTotalsCounts& counts) const;
    void WritePayTypeGroup(const std::string& key, const TTotalsCounts& counts);
    std::string ZipLabel(const std::string& zip, const std::string& key) const;

    TTotalsChoice choice_;
    TTotalsNames names_;
    bool payTypeByZip_ = false;
    bool started_ = false;
    std::string previousKey_ = "NULL";
    TTotalsCounts group_ {}, grand_ {}, zipSubTotals_ {};
    bool hasPreviousZip_ = false;
    std::string previousZip_;
    int pageLines_ = 0;
};

// The heading text of a column kind (the text of "Pay Type by Zip" for that
// row kind).
std::string TotalsHeadingText(int rowKind, int columnKind);

// The dialog of a run: true with the choice on "OK". Unset: the program's
// TPdgTotalsCrossTabs, or false without a window system.
extern std::function<bool(TTotalsChoice&)> AskTotalsCrossTabs;

// "Tct_sort".
void GatherTotalsCrossTabs(std::uint8_t& result);

// One sort order of the sort table: a key built from one record's fields,
// compared as unsigned bytes, then tie texts, then signed tie numbers.
// An order also says what the record's SortKey receives: its key, another
// text of the record (the package levels' destination text) or nothing.
//
// Used two ways: as a comparison of two records (writing both records'
// SortKey, as the container steps and the debug dumps expect), and by
// SortRecords, which builds each record's key once and orders a whole list
// by it - the same stored keys and the same order as sorting with the
// comparison, without rebuilding keys at every comparison.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

struct TVxOrderKey {
    enum class Store { Key, Text, Nothing };
    std::string Pre;                        // compared before the key (list numbers kept apart)
    std::string Key;                        // compared first
    std::array<std::string, 2> Ties;        // compared next, in order
    std::array<std::int64_t, 3> Numbers{};  // compared last, in order
    Store Stores = Store::Key;
    std::string Text;                       // stored when Stores is Text
};

struct TVxSortOrder {
    using Builder = void (*)(const TVxPresortContext& ctx, const TVxPostalSortTableRec& record, TVxOrderKey& key);
    const char* Name;
    Builder Build;

    // -1, 0 or 1; writes both records' SortKey as the order says.
    int operator()(const TVxPresortContext& ctx, TVxPostalSortTableRec& a, TVxPostalSortTableRec& b) const;
};

// -1, 0 or 1 by the parts of two built keys.
int CompareOrderKeys(const TVxOrderKey& a, const TVxOrderKey& b);

// Orders the records (a list of two or more gets every SortKey written).
void SortRecords(const TVxPresortContext& ctx, std::vector<std::unique_ptr<TVxPostalSortTableRec>>& records,
                 const TVxSortOrder& order);
void SortRecords(const TVxPresortContext& ctx, std::vector<TVxPostalSortTableRec*>& records,
                 const TVxSortOrder& order);
// The engine's sort table, with the end marker among its records.
void SortTable(TVxPresortContext& ctx, const TVxSortOrder& order);

// Number texts of the keys: "%<width>.<width>u" (zero-filled to at least
// `width` digits) and "%<width>u" (blanks in front up to `width`).
std::string ZeroFilled(std::int64_t value, int width);
std::string BlankFilled(std::int64_t value, int width);

// Sort orders of the sort table: comparing built keys and sorting lists by them.
#include "presort/bundles/VxSortOrder.h"

#include <algorithm>
#include <numeric>

#include "presort/core/VxParallel.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// std::string compares its characters as unsigned bytes.
int CompareText(const std::string& a, const std::string& b) { return Sign(a.compare(b)); }

void StoreKey(TVxPostalSortTableRec& r, const TVxOrderKey& key) {
    switch (key.Stores) {
        case TVxOrderKey::Store::Key: r.SortKey = key.Key; break;
        case TVxOrderKey::Store::Text: r.SortKey = key.Text; break;
        case TVxOrderKey::Store::Nothing: break;
    }
}

// Empties a key and keeps its texts' room.
void ClearKey(TVxOrderKey& key) {
    key.Pre.clear();
    key.Key.clear();
    for (std::string& tie : key.Ties) tie.clear();
    key.Numbers = {};
    key.Stores = TVxOrderKey::Store::Key;
    key.Text.clear();
}

template <class List, class Deref>
void SortList(const TVxPresortContext& ctx, List& records, const TVxSortOrder& order, Deref deref) {
    const std::size_t n = records.size();
    if (n < 2) return;
    // Each record's key depends on that record alone: built on several
    // threads for a large table. The keys' room is kept from one sort to the
    // next (a sort runs per package level), so only the texts are rewritten.
    static thread_local std::vector<TVxOrderKey> keyRoom;
    std::vector<TVxOrderKey>& keys = keyRoom;  // the workers fill the caller's room
    if (keys.size() < n) keys.resize(n);
    ForEachBlockInParallel(n, ParallelBlockCount(n, 20000), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            ClearKey(keys[i]);
            order.Build(ctx, deref(records[i]), keys[i]);
            StoreKey(deref(records[i]), keys[i]);
        }
    });
    std::vector<std::size_t> position(n);
    std::iota(position.begin(), position.end(), 0);
    std::stable_sort(position.begin(), position.end(),
                     [&](std::size_t a, std::size_t b) { return CompareOrderKeys(keys[a], keys[b]) < 0; });
    List sorted;
    sorted.reserve(n);
    for (std::size_t i : position) sorted.push_back(std::move(records[i]));
    records = std::move(sorted);
}

}  // namespace

int CompareOrderKeys(const TVxOrderKey& a, const TVxOrderKey& b) {
    if (int c = CompareText(a.Pre, b.Pre)) return c;
    if (int c = CompareText(a.Key, b.Key)) return c;
    for (std::size_t i = 0; i < a.Ties.size(); ++i)
        if (int c = CompareText(a.Ties[i], b.Ties[i])) return c;
    for (std::size_t i = 0; i < a.Numbers.size(); ++i)
        if (a.Numbers[i] != b.Numbers[i]) return a.Numbers[i] < b.Numbers[i] ? -1 : 1;
    return 0;
}

int TVxSortOrder::operator()(const TVxPresortContext& ctx, TVxPostalSortTableRec& a, TVxPostalSortTableRec& b) const {
    TVxOrderKey keyA, keyB;
    Build(ctx, a, keyA);
    StoreKey(a, keyA);
    Build(ctx, b, keyB);
    StoreKey(b, keyB);
    return CompareOrderKeys(keyA, keyB);
}

void SortRecords(const TVxPresortContext& ctx, std::vector<std::unique_ptr<TVxPostalSortTableRec>>& records,
                 const TVxSortOrder& order) {
    SortList(ctx, records, order, [](auto& p) -> TVxPostalSortTableRec& { return *p; });
}

void SortRecords(const TVxPresortContext& ctx, std::vector<TVxPostalSortTableRec*>& records,
                 const TVxSortOrder& order) {
    SortList(ctx, records, order, [](auto* p) -> TVxPostalSortTableRec& { return *p; });
}

void SortTable(TVxPresortContext& ctx, const TVxSortOrder& order) { SortRecords(ctx, ctx.SortTable->Records, order); }

std::string ZeroFilled(std::int64_t value, int width) { return vxrt::FormatU(value, width, width); }
std::string BlankFilled(std::int64_t value, int width) { return vxrt::FormatU(value, width); }

// Sort orders of the sort table: comparing built keys and sorting lists by them.
#include "presort/bundles/VxSortOrder.h"

#include <algorithm>
#include <numeric>
#include <string_view>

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

// The parts of a built key as one text that compares as the parts do: each
// text with every "\0" written "\0\1" and closed by "\0\0" (a text that
// ends first sorts first), then each number as eight bytes, most significant
// first, its sign bit flipped.
void AppendFlatKey(const TVxOrderKey& key, std::string& out) {
    auto text = [&out](const std::string& t) {
        for (const char c : t) {
            out += c;
            if (c == '\0') out += '\1';
        }
        out.append(2, '\0');
    };
    text(key.Pre);
    text(key.Key);
    for (const std::string& tie : key.Ties) text(tie);
    for (const std::int64_t number : key.Numbers) {
        const std::uint64_t u = static_cast<std::uint64_t>(number) ^ (std::uint64_t(1) << 63);
        for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((u >> shift) & 0xFF);
    }
}

template <class List, class Deref>
void SortList(const TVxPresortContext& ctx, List& records, const TVxSortOrder& order, Deref deref) {
    const std::size_t n = records.size();
    if (n < 2) return;
    // Each record's key depends on that record alone: built on several
    // threads for a large table, one flat text per record, the texts of a
    // block back to back in one string (no key of its own per record).
    const std::size_t blocks = ParallelBlockCount(n, 20000);
    std::vector<std::string> texts(blocks);
    std::vector<std::size_t> ends(n);
    ForEachBlockInParallel(n, blocks, [&](std::size_t block, std::size_t begin, std::size_t end) {
        static thread_local TVxOrderKey key;
        std::string& text = texts[block];
        text.reserve((end - begin) * 64);
        for (std::size_t i = begin; i < end; ++i) {
            ClearKey(key);
            order.Build(ctx, deref(records[i]), key);
            StoreKey(deref(records[i]), key);
            AppendFlatKey(key, text);
            ends[i] = text.size();
        }
    });
    // The blocks hold consecutive records: record i's text ends at ends[i] of its block's string.
    std::vector<std::string_view> keys(n);
    std::size_t record = 0;
    for (const std::string& text : texts) {
        std::size_t from = 0;
        while (from < text.size()) {
            keys[record] = std::string_view(text).substr(from, ends[record] - from);
            from = ends[record++];
        }
    }
    std::vector<std::size_t> position(n);
    std::iota(position.begin(), position.end(), 0);
    std::stable_sort(position.begin(), position.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    List sorted;
    sorted.reserve(n);
    for (std::size_t p : position) sorted.push_back(std::move(records[p]));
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

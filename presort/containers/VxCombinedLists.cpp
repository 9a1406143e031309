// Combined list numbers and container shares.
#include "presort/containers/VxCombinedLists.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/bundles/VxSortOrder.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/containers/VxPrintOrder.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

// A share in ten-thousandths, rounded to two decimals of the whole.
std::int64_t TwoDecimalShare(std::int64_t count, std::int64_t total) {
    // The total must not be 0; the caller checks this before asking for shares.
    const double s = std::nearbyint(static_cast<double>(count) / static_cast<double>(total) * 10000.0);
    char text[32];
    // Printing with two decimals is what coarsens the share: 1 of 3 gives 3333, prints as "0.33"
    // and comes back as 3300.
    std::snprintf(text, sizeof text, "%.2f", s / 10000.0);
    return static_cast<std::int64_t>(std::llround(std::strtod(text, nullptr) * 10000.0));
}

// Shares of one container's lists, adding up to 10000.
void WriteShares(TVxRecordList& table, std::size_t first, std::size_t end, const std::map<std::int32_t, std::int64_t>& counts,
                 std::int64_t total) {
    std::map<std::int32_t, std::int64_t> shares;
    std::int64_t sum = 0;
    for (const auto& [list, count] : counts)
        if (count != 0) sum += shares[list] = TwoDecimalShare(count, total);
    // Rounding can leave the sum off 10000. The difference goes to the highest list number with a
    // share: three equal lists give 3300 each, 9900 in all, and the last becomes 3400.
    if (sum != 10000)
        for (auto it = shares.rbegin(); it != shares.rend(); ++it)
            if (it->second != 0) {
                it->second += 10000 - sum;
                break;
            }
    for (std::size_t i = first; i < end; ++i) {
        const auto found = shares.find(table[i]->ListNumber);
        // A list that was not counted gets share 0.
        table[i]->ListShare = found == shares.end() ? 0 : found->second;
    }
}

}  // namespace

// The result has two characters: 1 gives " A", 26 gives " Z" and 27 gives "AA". A remainder of 0
// stands for Z and borrows one from the front letter. Letters reach up to 702, "ZZ".
std::string ListLettersOf(std::int32_t listNumber) {
    std::int32_t q = listNumber / 26, r = listNumber % 26;
    if (r == 0) {
        r = 26;
        q -= 1;
    }
    return std::string(1, q != 0 ? static_cast<char>(64 + q) : ' ') + static_cast<char>(64 + r);
}

void AssignCombinedListNumbers(TVxPresortContext& ctx) {
    // Numbers advance when the entry changes from one record to the next, so equal entries must
    // first be brought together.
    SortTable(ctx, CompareEntryList);
    std::int32_t n = 0;
    std::uint8_t code = 0;
    std::string entryZip;
    for (auto& r : ctx.SortTable->Records) {
        if (r->EntryCode != code || r->EntryZip.View() != entryZip) {
            code = r->EntryCode;
            entryZip = r->EntryZip.Str();
            ++n;
        }
        if (IsEndMarker(*r)) continue;
        r->CombinedListNumber = n;
        r->ListLetters = ListLettersOf(r->ListNumber);
    }
    // The table goes back to sequence order; the numbers stay in the records.
    SortTable(ctx, CompareSequence);
}

void AssignContainerListShares(TVxPresortContext& ctx) {
    TVxPostalSortRules& rules = *ctx.SortRules;
    const bool combined = ctx.OptionsList->CurrentSortFlags()->CombineLists;
    if (combined) {
        // With this switched off, the sort brings the records of a container together across its
        // lists, as the counting below needs.
        rules.PrintKeyListFirst = false;
        SortByPrintOrder(ctx);
        rules.PrintKeyListFirst = true;
    }
    TVxRecordList& table = ctx.SortTable->Records;
    std::size_t first = 0;
    std::map<std::int32_t, std::int64_t> counts;
    std::int64_t total = 0;
    // The loop runs one step past the last record so that the last container is closed too.
    for (std::size_t i = 0; i <= table.size(); ++i) {
        const bool leaves = i == table.size() || table[i]->ContainerNumber != table[first]->ContainerNumber;
        if (leaves) {
            // Container number 0 means untrayed, so those records get no share.
            if (table[first]->ContainerNumber > 0 && total > 0) WriteShares(table, first, i, counts, total);
            counts.clear();
            total = 0;
            first = i;
        }
        if (i == table.size() || IsEndMarker(*table[i])) continue;
        const std::int32_t list = table[i]->ListNumber;
        if (list < 1 || list > 10000) continue;  // the counts are held per list number
        counts[list] += PieceCount(*table[i]);
        total += PieceCount(*table[i]);
    }
    // PrintKeyListFirst is on again by now, so this sort restores the order by list.
    if (combined) SortByPrintOrder(ctx);
}

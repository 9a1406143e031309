// Print-order renumbering of containers and packages.
#include "presort/outputs/VxFinishSort.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxLabelHelpers.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxPrintOrderKey.h"

namespace {

using Rec = TVxPostalSortTableRec;

// A run of one label number whose records belong to different lists is one
// combined container: its records share a combined container number.
void NumberCombinedContainers(std::vector<std::unique_ptr<Rec>>& table) {
    std::int32_t counter = 0;
    std::size_t start = 0;
    while (start < table.size() && !IsEndMarker(*table[start])) {
        std::size_t end = start;
        bool mixed = false;
        while (end < table.size() && !IsEndMarker(*table[end]) &&
               table[end]->ContainerLabelNumber == table[start]->ContainerLabelNumber) {
            mixed = mixed || table[end]->ListLetters.View() != table[start]->ListLetters.View();
            ++end;
        }
        if (mixed) {
            ++counter;
            for (std::size_t i = start; i < end; ++i) table[i]->CombinedContainerNumber = counter;
        }
        start = end;
    }
}

// A container whose records print apart (a 5-digit scheme tub holds ZIPs
// that print in ZIP order, other containers between them) is labelled once
// per run of its records: each later run becomes a container of its own
// number, so that no number covers two labelled tubs, and of its own bar
// code, with the next serial.
void NumberContainersThatPrintApart(TVxPresortContext& ctx, std::vector<std::unique_ptr<Rec>>& table) {
    std::int32_t highest = 0;
    for (const auto& r : table)
        if (!IsEndMarker(*r)) highest = std::max(highest, r->ContainerNumber);
    std::unordered_set<std::int32_t> seen;
    std::int32_t original = 0, number = 0;
    bool apart = false;
    std::string barcode;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        Rec& r = *table[i];
        if (i == 0 || r.ContainerNumber != original) {
            original = r.ContainerNumber;
            apart = original > 0 && !seen.insert(original).second;
            number = apart ? ++highest : original;
            barcode.clear();
        }
        r.ContainerNumber = number;
        if (apart && !vxrt::Trim(r.TrayBarcode.View()).empty()) {
            if (barcode.empty()) barcode = NextContainerBarcodeText(ctx, r);
            r.TrayBarcode = barcode;
        }
    }
}

// A container bar code names one container of the mailing: the same code
// on two tags (or two placards) would be a fault of the sort, and no
// output may be written with it.
template <class Owner, class Barcode>
void CheckBarcodesUnique(const std::vector<std::unique_ptr<Rec>>& table, Owner owner, Barcode barcode, const char* what) {
    std::unordered_map<std::string, std::int32_t> owners;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        const Rec& r = *table[i];
        const std::string text = vxrt::Trim((r.*barcode).View());
        if (text.empty()) continue;
        const auto [entry, added] = owners.emplace(text, r.*owner);
        if (!added && entry->second != r.*owner)
            throw EVxSortFailure("301 " + std::string(what) + " " + std::to_string(entry->second) + " and " +
                                 std::to_string(r.*owner) + " carry the same bar code " + text);
    }
}

}  // namespace

void FinishSort(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    NumberCombinedContainers(table);
    TVxPostalSortRules& rules = *ctx.SortRules;
    rules.PrintKeyCombinedList = rules.PrintKeyLabelGroup = rules.PrintKeyAepnops = false;
    SortBySortKey(ctx);
    NumberContainersThatPrintApart(ctx, table);

    // The label of each combined container, by its number; it grows with
    // the mailing, where a fixed table once stopped at 50,000.
    std::unordered_map<std::int32_t, std::int32_t> combined;
    std::int32_t positiveLabel = 0, negativeLabel = 0, positivePackage = 0, negativePackage = 0;
    std::int32_t currentPositiveLabel = 0, currentNegativeLabel = 0;
    std::int32_t currentPositivePackage = 0, currentNegativePackage = 0;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        Rec& r = *table[i];
        const std::int32_t number = r.CombinedContainerNumber;
        if (i == 0 || r.ContainerNumber != table[i - 1]->ContainerNumber) {
            const auto entry = number != 0 ? combined.find(number) : combined.end();
            if (entry != combined.end() && entry->second != 0) {
                currentPositiveLabel = currentNegativeLabel = entry->second;
            } else {
                if (r.ContainerLabelNumber > 0) currentPositiveLabel = ++positiveLabel;
                else if (r.ContainerLabelNumber < 0) currentNegativeLabel = --negativeLabel;
                if (number != 0 && r.ContainerLabelNumber != 0)
                    combined[number] = r.ContainerLabelNumber > 0 ? currentPositiveLabel : currentNegativeLabel;
            }
        }
        if (i == 0 || r.PackageNumber != table[i - 1]->PackageNumber) {
            if (r.OriginalPackageNumber > 0) currentPositivePackage = ++positivePackage;
            if (r.ContainerLabelNumber < 0) currentNegativePackage = --negativePackage;
        }
        if (r.ContainerLabelNumber != 0) {
            r.ContainerLabelNumber = r.ContainerLabelNumber > 0 ? currentPositiveLabel : currentNegativeLabel;
            if (number != 0 && combined[number] == 0) combined[number] = r.ContainerLabelNumber;
        }
        if (r.OriginalPackageNumber > 0) r.OriginalPackageNumber = currentPositivePackage;
        else if (r.OriginalPackageNumber < 0) r.OriginalPackageNumber = currentNegativePackage;
    }
    CheckBarcodesUnique(table, &Rec::ContainerLabelNumber, &Rec::TrayBarcode, "The container labels");
    CheckBarcodesUnique(table, &Rec::PalletNumber, &Rec::PalletBarcode, "The pallets");
}

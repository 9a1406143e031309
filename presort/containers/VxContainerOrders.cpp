// Order routines of the containerization.
#include "presort/containers/VxContainerOrders.h"

#include <initializer_list>
#include <string>

#include "presort/bundles/VxSortOrder.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Right-aligned numbers compare as text in numeric order: without the blanks, 10 would come before
// 9. This holds for parts that are not negative and have at most six digits.
std::string Key(std::initializer_list<std::int64_t> parts) {
    std::string key;
    for (std::int64_t part : parts) {
        if (!key.empty()) key += ' ';
        key += BlankFilled(part, 6);
    }
    return key;
}

// The record number comes last, so records of one package keep their sequence.
void KeyByContainers(Rec& r) { r.SortKey = Key({r.CombinedListNumber, r.ContainerNumber, r.PackageNumber, r.RecordNumber}); }
// Records without a pallet carry 0 and therefore come first.
void KeyByPalletContainers(Rec& r) { r.SortKey = Key({r.PalletNumber, r.ContainerNumber, r.PackageNumber, r.RecordNumber}); }

}  // namespace

// Records of the same package get equal keys here.
void OrderByListAndPackage(TVxPresortContext& ctx) {
    for (auto& r : ctx.SortTable->Records) r->SortKey = Key({r->CombinedListNumber, r->PackageNumber});
    SortTable(ctx, CompareSortKey);
}

// The key is written into the records themselves, so it replaces the one from an earlier ordering,
// even if that was made for the whole table.
void OrderListByContainers(TVxPresortContext& ctx, std::vector<Rec*>& list) {
    for (Rec* r : list) KeyByContainers(*r);
    SortRecords(ctx, list, CompareSortKey);
}

void OrderTableByContainers(TVxPresortContext& ctx) {
    for (auto& r : ctx.SortTable->Records) KeyByContainers(*r);
    SortTable(ctx, CompareSortKey);
}

void OrderListByPalletContainers(TVxPresortContext& ctx, std::vector<Rec*>& list) {
    for (Rec* r : list) KeyByPalletContainers(*r);
    SortRecords(ctx, list, CompareSortKey);
}

void OrderTableByPalletContainers(TVxPresortContext& ctx) {
    for (auto& r : ctx.SortTable->Records) KeyByPalletContainers(*r);
    SortTable(ctx, CompareSortKey);
}

// Record splits and per-list lookups of the sort table.
#include "presort/bundles/VxRecordSplits.h"

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"

using Rec = TVxPostalSortTableRec;

// Assigns the whole record, so a field added to the record type is carried into split copies
// without a change here.
void CopySortTableRecord(const Rec& source, Rec& target) {
    if (&source != &target) target = source;
}

namespace {

void ClearCounts(Rec& r) {
    r.Pieces = r.FirmCopies = r.SubscriberPieces = r.OtherPieces = 0;
    r.OutCountyPieces = r.OutCountyFirmCopies = r.OutCountySubscriberPieces = r.OutCountyOtherPieces = 0;
}

// Counts `count` addresses from the record's FirstAddressIndex into its eight counts.
void Recount(TVxPresortContext& ctx, Rec& r, std::int32_t count, bool kindsForEveryClass) {
    // The loop below adds to the counts and tests whether a piece is already there, so it has to
    // start from zero.
    ClearCounts(r);
    const auto& addresses = ctx.AddressList->Items;
    const std::uint8_t mailClass = ctx.SortRules->MailClass;
    const TVxSortFlags* flags = ctx.OptionsList->CurrentSortFlags();
    const bool nonSubscribersOver10 = flags && flags->NonSubscribersOver10Percent;
    const bool countKinds = kindsForEveryClass || mailClass == 1;
    for (std::int32_t k = 0; k < count; ++k) {
        // Added in 64 bits so that a large index cannot overflow. An address outside the list is
        // passed over, so the record may end with fewer than `count`.
        const std::int64_t at = static_cast<std::int64_t>(r.FirstAddressIndex) + k;
        if (at < 0 || at >= static_cast<std::int64_t>(addresses.size())) continue;
        const TVxAddress& a = addresses[static_cast<std::size_t>(at)];
        // Outside mail class 1 everything goes into the first four counts. In class 1 they take
        // in-county addresses, and with NonSubscribersOver10Percent just those with paid status S;
        // the rest go to the OutCounty counts.
        const bool first = mailClass != 1 || (a.InCounty && (!nonSubscribersOver10 || a.PaidStatus == 'S'));
        std::int32_t& pieces = first ? r.Pieces : r.OutCountyPieces;
        std::int32_t& firmCopies = first ? r.FirmCopies : r.OutCountyFirmCopies;
        // In class 1 a firm's first address on each side is the piece and later ones are copies.
        // Three in-county and two other addresses give Pieces 1, FirmCopies 2, OutCountyPieces 1
        // and OutCountyFirmCopies 1, so PieceCount is still 5.
        if (r.FirmFlag && pieces > 0 && mailClass == 1) ++firmCopies;
        else ++pieces;
        if (!countKinds) continue;
        if (a.PaidStatus == 'S') ++(first ? r.SubscriberPieces : r.OutCountySubscriberPieces);
        else ++(first ? r.OtherPieces : r.OutCountyOtherPieces);
    }
}

template <class List, class Item>
void InsertAt(List& list, std::size_t index, Item item) {
    // An index past the end appends.
    if (index > list.size()) index = list.size();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

}  // namespace

std::unique_ptr<Rec> MakeSplitAtAddress(TVxPresortContext& ctx, Rec& record, std::int32_t keep, std::int32_t move,
                                        bool workListSplit, bool countMoved) {
    auto added = std::make_unique<Rec>();
    // Copied before the recount, so the new record starts with the package, firm and list fields
    // of the old one.
    CopySortTableRecord(record, *added);
    added->SplitFlag = workListSplit;
    Recount(ctx, record, keep, workListSplit);
    // With first address 40, keep 30 and move 12, the record counts addresses 40 to 69 and the
    // copy 70 to 81.
    added->FirstAddressIndex = record.FirstAddressIndex + keep;
    // Without countMoved the copy's counts are all 0 though it still has addresses, so the caller
    // must remember how many.
    Recount(ctx, *added, countMoved ? move : 0, workListSplit);
    return added;
}

std::unique_ptr<Rec> MakeSplitAtCount(Rec& record, std::int32_t keep, bool workListSplit) {
    auto added = std::make_unique<Rec>();
    CopySortTableRecord(record, *added);
    added->SplitFlag = workListSplit;
    // Read before the counts are cleared. With 50 pieces and keep 20 the record ends at 20 and the
    // copy at 30; keep has to lie within Pieces, or the copy's count turns negative.
    const std::int32_t former = record.Pieces;
    ClearCounts(record);
    record.Pieces = keep;
    ClearCounts(*added);
    added->Pieces = former - keep;
    added->FirstAddressIndex = record.FirstAddressIndex + keep;
    return added;
}

void SplitRecordAtAddress(TVxPresortContext& ctx, TVxRecordList& list, Rec& record, std::int32_t keep,
                          std::size_t index, std::int32_t move) {
    // `record` may itself be an element of `list`: the split is finished before the insertion, and
    // the insertion moves the owning pointers, not the records.
    InsertAt(list, index, MakeSplitAtAddress(ctx, record, keep, move));
}

void SplitRecordAtCount(TVxRecordList& list, Rec& record, std::int32_t keep, std::size_t index) {
    InsertAt(list, index, MakeSplitAtCount(record, keep));
}

void SplitRecordAtAddressToWorkList(TVxPresortContext& ctx, Rec& record, std::int32_t keep, std::int32_t move,
                                    std::size_t index) {
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    // The pool takes ownership first, and the working list then gets a plain pointer to the
    // record. That pointer stays good when the pool grows, since the record itself does not move.
    common.SplitRecords.push_back(MakeSplitAtAddress(ctx, record, keep, move, true));
    InsertAt(common.WorkList, index, common.SplitRecords.back().get());
}

void SplitRecordAtCountToWorkList(TVxPresortContext& ctx, Rec& record, std::int32_t keep, std::size_t index) {
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    common.SplitRecords.push_back(MakeSplitAtCount(record, keep, true));
    InsertAt(common.WorkList, index, common.SplitRecords.back().get());
}

namespace {

template <class Field>
std::int32_t FirstOfList(const TVxRecordList& table, std::int32_t listNumber, std::int32_t none, Field field) {
    // Scans from the front, so the cost grows with the table and the table's current order decides
    // which record of a list answers.
    for (const auto& r : table)
        if (r->ListNumber == listNumber) return field(*r);
    return none;
}

}  // namespace

std::int32_t LookupListValue1(const TVxRecordList& table, std::int32_t listNumber) {
    return FirstOfList(table, listNumber, 1, [](const Rec& r) { return r.InsertId; });
}
std::int32_t LookupListValue2(const TVxRecordList& table, std::int32_t listNumber) {
    return FirstOfList(table, listNumber, 1, [](const Rec& r) { return r.SubListNumber; });
}
std::int32_t LookupListValue3(const TVxRecordList& table, std::int32_t listNumber) {
    return FirstOfList(table, listNumber, 0, [](const Rec& r) { return r.EntryRecordNumber; });
}

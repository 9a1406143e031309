// Record splits and per-list lookups of the sort table. A split cuts one
// sort-table record in two when only part of its pieces fit the package,
// tray, sack or pallet being made: the record keeps its first addresses
// (or pieces), a copy of it takes the rest.
//
// The walks that split many times (packages, route bundles) take the new
// record from MakeSplitAtAddress and append it to the table they are
// rebuilding, so a walk stays linear however often it splits; the
// Split... functions insert at an index, as the container makers need.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

using TVxRecordList = std::vector<std::unique_ptr<TVxPostalSortTableRec>>;

// Every field of `source`, texts and 64-bit values whole, into `target`.
void CopySortTableRecord(const TVxPostalSortTableRec& source, TVxPostalSortTableRec& target);

// The record recounted from its first `keep` addresses; the returned copy
// recounted from the `move` addresses that follow (those past the end of
// the address list are passed over). `workListSplit` marks the copy
// (SplitFlag) and counts subscriber kinds for every mail class. A walk that
// cuts the copy again at once passes `countMoved` false: the next cut
// counts what the copy keeps, so no address is counted twice over.
std::unique_ptr<TVxPostalSortTableRec> MakeSplitAtAddress(TVxPresortContext& ctx, TVxPostalSortTableRec& record,
                                                          std::int32_t keep, std::int32_t move,
                                                          bool workListSplit = false, bool countMoved = true);
// The record keeps `keep` pieces in Pieces, the returned copy the rest;
// every other count of both ends at 0.
std::unique_ptr<TVxPostalSortTableRec> MakeSplitAtCount(TVxPostalSortTableRec& record, std::int32_t keep,
                                                        bool workListSplit = false);

void SplitRecordAtAddress(TVxPresortContext& ctx, TVxRecordList& list, TVxPostalSortTableRec& record,
                          std::int32_t keep, std::size_t index, std::int32_t move);
void SplitRecordAtCount(TVxRecordList& list, TVxPostalSortTableRec& record, std::int32_t keep, std::size_t index);
// The same into the common data's working list; the sort table's split pool
// owns the new record until its step moves it into the table.
void SplitRecordAtAddressToWorkList(TVxPresortContext& ctx, TVxPostalSortTableRec& record, std::int32_t keep,
                                    std::int32_t move, std::size_t index);
void SplitRecordAtCountToWorkList(TVxPresortContext& ctx, TVxPostalSortTableRec& record, std::int32_t keep,
                                  std::size_t index);

// InsertId, SubListNumber and EntryRecordNumber of the first record of a
// list; 1, 1 and 0 when no record carries the list number.
std::int32_t LookupListValue1(const TVxRecordList& table, std::int32_t listNumber);
std::int32_t LookupListValue2(const TVxRecordList& table, std::int32_t listNumber);
std::int32_t LookupListValue3(const TVxRecordList& table, std::int32_t listNumber);

// Pieces + FirmCopies + OutCountyPieces + OutCountyFirmCopies: every address of the record.
inline std::int32_t PieceCount(const TVxPostalSortTableRec& r) {
    return r.Pieces + r.FirmCopies + r.OutCountyPieces + r.OutCountyFirmCopies;
}
inline bool IsEndMarker(const TVxPostalSortTableRec& r) { return r.Zip == "LASTZ"; }

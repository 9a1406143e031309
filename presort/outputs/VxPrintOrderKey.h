// The print order of a finished sort: the order of the mailroom report, the
// tray tags and the address labels. Each record's key is composed once per
// sort from its list, section, container, sack order, level and creation
// order; the end record's key sorts last.
#pragma once

#include <string>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// The record's print-order key. `firstInsert`: the first [Insert Names]
// record has insert id 1 (then uninserted papers keep their section).
std::string ComposeSortKey(const TVxPresortContext& ctx, const TVxPostalSortTableRec& record, bool firstInsert);
// Whether the options' first [Insert Names] record has insert id 1.
bool FirstInsertFlag(const TVxPresortContext& ctx);
// -1, 0 or 1: composes both keys, stores each in its record's SortKey and
// compares them byte by byte.
int CompareBySortKey(const TVxPresortContext& ctx, TVxPostalSortTableRec& a, TVxPostalSortTableRec& b);
// -1, 0 or 1 by the SortKey texts as they stand.
int CompareStoredSortKeys(const TVxPostalSortTableRec& a, const TVxPostalSortTableRec& b);
// Puts the whole sort table (end record included) in print order: every
// key composed once and stored in its record, then the table ordered by it.
void SortBySortKey(TVxPresortContext& ctx);

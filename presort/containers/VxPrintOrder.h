// Print order of the sort table: by list, pallet, container, package and
// address, as labels, tags and reports walk it. The switches of the rules
// (PrintKey..., ReportSortOrder) shape the key; callers set them around a
// call and reset them afterwards.
#pragma once

#include <string>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// The record's print-order key, also stored in its SortKey (cut to 100 characters).
std::string BuildPrintOrderKey(const TVxPresortContext& ctx, TVxPostalSortTableRec& record);
// Builds every record's key (the end marker's too) and sorts the table by it.
void SortByPrintOrder(TVxPresortContext& ctx);

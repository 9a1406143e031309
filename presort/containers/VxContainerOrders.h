// Order routines of the containerization: each writes every record's
// SortKey from fixed-width numbers ("%6u", joined by blanks) and sorts its
// list by those keys.
#pragma once

#include <vector>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// The sort table by CombinedListNumber, PackageNumber.
void OrderByListAndPackage(TVxPresortContext& ctx);
// A list by CombinedListNumber, ContainerNumber, PackageNumber, RecordNumber.
void OrderListByContainers(TVxPresortContext& ctx, std::vector<TVxPostalSortTableRec*>& list);
// The sort table by CombinedListNumber, ContainerNumber, PackageNumber, RecordNumber.
void OrderTableByContainers(TVxPresortContext& ctx);
// A list by PalletNumber, ContainerNumber, PackageNumber, RecordNumber.
void OrderListByPalletContainers(TVxPresortContext& ctx, std::vector<TVxPostalSortTableRec*>& list);
// The sort table by PalletNumber, ContainerNumber, PackageNumber, RecordNumber.
void OrderTableByPalletContainers(TVxPresortContext& ctx);

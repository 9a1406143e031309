// Address label lines: one fixed-column line per mail piece in print order,
// with its bundle and container, the marks where a bundle or container
// ends, the barcode and rate information and, when the list passes full
// addresses, the name-and-address block. The label printing reads the line
// by column (94 columns, or 427 with the address block).
#pragma once

#include <string>

#include "presort/core/VxAddress.h"
#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// The label line of address `a` of record `r` (`next`: the record after it),
// the `copy`-th label of the record. Applies the occupant rule to `a` when
// the full address is passed.
std::string BuildAddressLabelLine(const TVxPresortContext& ctx, const TVxPostalSortTableRec& r,
                                  const TVxPostalSortTableRec& next, TVxAddress& a, std::int32_t copy);
// The pieces a record stands for (in and outside county, firm copies too).
std::int64_t RecordPieceTotal(const TVxPostalSortTableRec& r);

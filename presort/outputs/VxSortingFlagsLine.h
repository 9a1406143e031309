// The sorting-flags line of the statistics lines ("0"): every field of the
// current sorting flags at fixed columns (567 of them), which the close of
// issue and the print-reports dialog read column by column.
#pragma once

#include <string>
#include <string_view>

#include "presort/core/VxPresortContext.h"
#include "presort/core/VxSortFlags.h"

// The "0" line of `flags`; `includeEntryOffices` is the rules' flag of column 485.
std::string FormatSortingFlagsLine(const TVxSortFlags& flags, bool includeEntryOffices);
// Reads a "0" line into `flags` (tail fields a shorter, older line lacks
// take their defaults). Raises EConvertError on a strict number column.
// `includeEntryOffices` receives column 485.
void ReadStatsSortingFlagsLine(std::string_view line, TVxSortFlags& flags, bool& includeEntryOffices);

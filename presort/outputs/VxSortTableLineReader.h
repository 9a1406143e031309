// Reading a sort-table record back from its "?" line of the statistics
// lines: the same columns the record line is written with.
#pragma once

#include <string_view>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxSortFlags.h"

// Fills `record` from `line`. `flags`: the restored sorting flags, whose
// Machinable stands in for the marks an older line lacks. Raises
// EConvertError on a strict number column.
void LoadRecordLine(std::string_view line, const TVxSortFlags* flags, TVxPostalSortTableRec& record);

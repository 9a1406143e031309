// A deterministic synthetic mailing over synthetic postal tables: one
// "[Sorting Flags]" option file and any number of presort address records
// spread over the tables' ZIPs and carrier routes (walk sequences, line of
// travel, ZIP+4 and delivery points, firm copies, PO boxes, a few foreign
// pieces, sample routes), for benchmarks and large presort-run inputs.
#pragma once

#include <functional>
#include <string>

#include "tools/make-postal-tables/SyntheticPostalTables.h"

// Mail class "P", "S" or "F" and shape "F" or "L" of the option lines;
// flats weigh 0.25 lb, letters 0.2 lb.
std::string SyntheticOptionLines(const SyntheticPostalTables& tables, char mailClass, char shape);
// Calls `line` for each of `count` address records.
void SyntheticAddressLines(const SyntheticPostalTables& tables, long count,
                           const std::function<void(const std::string&)>& line);

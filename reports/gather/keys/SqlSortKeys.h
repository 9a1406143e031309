// SqlSortKeys: a walk's sort keys made by the database in one statement,
// where SQL can state each segment exactly as BuildSortKeySegment makes it:
// texts, whole numbers, dates, phone texts, flags, the 5-digit ZIP Code and
// the record type. Names, address lines, amounts and the billing ZIP Code
// are made row by row (the expression is then empty).
//
//   rows.SetSQL("Select * \nFrom TBL_PAYMENT JOIN TBL_ADDRESS ON ...");
//   rows.Prepare();                      // its columns name their tables
//   const std::string key = SqlSortKey(codes, '2', FromLineOf(rows), rows);
#pragma once

#include "reports/gather/run/GatherState.h"

#include <cstddef>
#include <string>

class TVxFBQuery;

struct TSqlSortKey {
    std::string Expression;  // empty: the key is made row by row
    std::size_t MaxLength = 0;
};

// The key over the columns of the prepared select `walk` (each segment
// reads the first column of its name, qualified by its table).
TSqlSortKey SqlSortKey(const TSortCodes& codes, char recordType, const std::string& fromText, TVxFBQuery& walk);

// The key of subscribers as an ORDER BY expression over TBL_ADDRESS, in
// place of writing every subscriber's REPORT_SORT first; empty when the key
// is made row by row or may be longer than REPORT_SORT.
std::string SubscriberKeyOrder(const TSortCodes& codes);

// The qualified column ("TABLE"."COLUMN") of the walk's first column of
// that name; empty when the walk has none or it comes from no table.
std::string WalkColumn(TVxFBQuery& walk, const std::string& column);

// The walk's statement from its FROM line on, without its select line and
// its ORDER BY line.
std::string StatementBody(const TVxFBQuery& walk);

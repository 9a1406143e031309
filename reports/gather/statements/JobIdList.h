// The Job ID lines of an archived sort: one entry per list number of its
// sort table ("?" lines of the Postage Info), 31 characters each: the last
// four digits of the list number, a blank, the Job ID (25) and a blank. A
// Job ID is a base-36 time stamp, the base-36 of list ID, site number and
// list digits, and nine blanks; a change of the group value (columns
// 704-708) between lists starts a new one.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <string>

struct TReportSort;

// Sets state.JobIdLines (sorted by list number) and sorts the "?" block of
// the lines; writes the lines as received to "bfjidsrt.txt".
void BuildJobIdList(TReportSort& state, TVxLines& lines);

void SortSortTableLines(TVxLines& lines);
int CompareSortTableLines(const TVxLines& list, int a, int b);
int CompareSortTableLines(const std::string& x, const std::string& y);
void SortJobIdList(TReportSort& state);
int CompareJobIdEntries(const TVxLines& list, int a, int b);

// The Job ID of the four list-number digits (blanks count as "0"), with the
// list's ID and site number as four digits each.
std::string MakeJobId(const std::string& listDigits, const std::string& listId, const std::string& siteId);
// A number as at least four digits, cut to its last four.
std::string FourDigits(long long value);

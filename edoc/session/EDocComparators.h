// The sort orders of the eDoc working lists: each compares two lines field
// by field over its key table (start column, length), byte-wise on the raw
// characters; the first unequal field decides.
#pragma once

#include <string>
#include <vector>

struct TEDocSortKey {
    int from;
    int count;
};
using TEDocSortKeys = std::vector<TEDocSortKey>;

extern const TEDocSortKeys kSortRecordKeys;        // CompareSortRecords
extern const TEDocSortKeys kSortRecordByListKeys;  // CompareSortRecordsByList
extern const TEDocSortKeys kSortRecordShortKeys;   // CompareSortRecordsShort
extern const TEDocSortKeys kPostageLineItemKeys;   // ComparePostageLineItems

// -1, 0 or 1.
int CompareByKeys(const std::string& a, const std::string& b, const TEDocSortKeys& keys);
int CompareSortRecords(const std::string& a, const std::string& b);
int CompareSortRecordsByList(const std::string& a, const std::string& b);
int CompareSortRecordsShort(const std::string& a, const std::string& b);
int ComparePostageLineItems(const std::string& a, const std::string& b);

// Sorts `lines` by `keys`, keeping the order of equal lines.
void SortByKeys(std::vector<std::string>& lines, const TEDocSortKeys& keys);

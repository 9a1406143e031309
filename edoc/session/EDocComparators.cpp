// The eDoc comparators (see EDocComparators.h).
#include "edoc/session/EDocComparators.h"

#include "edoc/session/EDocText.h"

#include <algorithm>

// Orders fixed-column lines by tables of start column and length, listed from the most to the
// least significant field. The named comparators and SortByKeys all go through CompareByKeys, so a
// changed table changes the order everywhere it is used. Numbers compare as text and sort by value
// only when right-justified: "     9" comes before "    10", but "10    " before "9     ".
const TEDocSortKeys kSortRecordKeys = {{10, 6}, {17, 6}, {40, 6}, {811, 6}, {475, 6}, {257, 6}};
const TEDocSortKeys kSortRecordByListKeys = {{3, 6}, {17, 6}, {40, 6}, {811, 6}, {475, 6}, {257, 6}};
const TEDocSortKeys kSortRecordShortKeys = {{3, 6}, {17, 6}, {40, 6}, {475, 6}};
const TEDocSortKeys kPostageLineItemKeys = {{1, 1}, {42, 6}, {58, 6}, {5, 4}};

int CompareByKeys(const std::string& a, const std::string& b, const TEDocSortKeys& keys)
{
    for (const TEDocSortKey& key : keys) {
        // A line that ends before a field yields empty text there, which sorts ahead of any filled
        // field.
        const int order = edoc::Cols(a, key.from, key.count).compare(edoc::Cols(b, key.from, key.count));
        if (order != 0) return order < 0 ? -1 : 1;
    }
    return 0;
}

int CompareSortRecords(const std::string& a, const std::string& b) { return CompareByKeys(a, b, kSortRecordKeys); }
int CompareSortRecordsByList(const std::string& a, const std::string& b) { return CompareByKeys(a, b, kSortRecordByListKeys); }
int CompareSortRecordsShort(const std::string& a, const std::string& b) { return CompareByKeys(a, b, kSortRecordShortKeys); }
int ComparePostageLineItems(const std::string& a, const std::string& b) { return CompareByKeys(a, b, kPostageLineItemKeys); }

void SortByKeys(std::vector<std::string>& lines, const TEDocSortKeys& keys)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const std::string& a, const std::string& b) { return CompareByKeys(a, b, keys) < 0; });
}

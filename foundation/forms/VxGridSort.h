// Click-to-sort for the grids of rows read from a table (the inserts,
// racks, dealers, delivery routes and contractors of the list
// configuration): a title click orders the rows by that column's field,
// ascending first and descending on the next click, with the sort marker
// on the title; Reset takes the order away again.
//
// The rows' orders are named like indexes, the field followed by "__IdxA"
// (ascending) or "__IdxD" (descending); an order once used stays defined.
// A column sorts only when its header item names its field.
#pragma once

#include <string>
#include <vector>

class QTableWidget;

struct TVxGridIndex {
    std::string Name;
    int Column = 0;
    bool Descending = false;
};

// The sort state kept beside a grid's rows.
struct TVxGridSort {
    // The order the rows are in; empty: the order they were read in.
    std::string IndexName;
    std::vector<TVxGridIndex> IndexDefs;
};

// Names the field a grid column shows (its header item's user data).
void SetGridColumnField(QTableWidget& grid, int column, const std::string& field);

// Orders the rows by the column: ascending, or descending when they are in
// the column's ascending order already; moves the title marker (up and down
// swap, a column without one gets up and every other marker goes). False,
// and nothing changes, for a column without a field.
bool SortDataSetByColumn(TVxGridSort& dataSet, int column, QTableWidget& grid);

// Forgets the order and clears the markers; the caller reads the rows again.
void ClearDataSetSort(TVxGridSort& dataSet, QTableWidget& grid);

// Puts rows read again back into the current order.
void ApplyDataSetSort(const TVxGridSort& dataSet, QTableWidget& grid);

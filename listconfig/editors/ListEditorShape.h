// The steps every list table editor shares, on plain datasets: the first free
// small key a user sees, the order value of a new child row, and the moving
// of a row up or down with the order column renumbered 1..n.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TVxFBDataSet;

// True while the current row is being edited or added.
bool RowBeingEdited(TVxFBDataSet& rows);

// Writes a text typed by the user into the current row, which goes into
// edit when it is not already and counts as a change; an empty text is
// stored as null.
void StoreText(TVxFBDataSet& rows, const std::string& field, const std::string& text);

// The first number of [first, last] not in `used`; 0 when all are taken.
int FirstFreeNumber(const std::vector<int>& used, int first, int last);

// The list grids' keys: Enter edits, Space toggles, Insert adds, Delete
// removes. True when `key` is one of them (and its action ran).
struct TGridKeys {
    std::function<void()> edit, toggle, add, remove;
};
bool RunGridKey(int key, const TGridKeys& keys);

// The used numbers of an integer column of an open dataset.
std::vector<int> ColumnNumbers(TVxFBDataSet& rows, const std::string& field);

// The order value a child row appended now gets: the last row's plus 1
// (1 on an empty list).
int NextOrderValue(TVxFBDataSet& rows, const std::string& orderField);

// Moves the row with key `currentKey` one place up or down among the rows of
// `resequence` (open, ordered by the order column then the key; only the key
// and the order column are needed) and writes order values 1, 2, 3 ... to
// every row, so gaps close even when the row stays where it is (first row
// up, last row down). Nothing happens on an empty dataset or an unknown key.
// The new order is pending in the dataset's transaction. `onRow` hears of
// every row read and written.
void ResequenceRows(TVxFBDataSet& resequence, const std::string& keyField, const std::string& orderField,
                    int currentKey, bool up, const std::function<void(const std::string&)>& onRow = {});

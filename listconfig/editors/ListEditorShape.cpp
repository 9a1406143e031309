/*
 * Carries out the row steps that list editors share, on datasets passed in by the caller and with
 * no state of its own. Several of these functions move the dataset's cursor, so a caller that
 * needs its row afterwards must find it again by key.
 */
#include "listconfig/editors/ListEditorShape.h"

#include "foundation/data/TVxDataSource.h"
#include "platform/fb/TVxFBDataSet.h"

#include <QtCore/qnamespace.h>

#include <algorithm>
#include <utility>

int FirstFreeNumber(const std::vector<int>& used, int first, int last)
{
    for (int n = first; n <= last; ++n)
        if (std::find(used.begin(), used.end(), n) == used.end()) return n;
    // The 0 can only mean "all taken" when the range itself starts above 0.
    return 0;
}

std::vector<int> ColumnNumbers(TVxFBDataSet& rows, const std::string& field)
{
    std::vector<int> numbers;
    // The walk leaves the cursor past the last row.
    for (rows.First(); !rows.Eof(); rows.Next()) numbers.push_back(rows.FieldByName(field).AsInteger());
    return numbers;
}

int NextOrderValue(TVxFBDataSet& rows, const std::string& orderField)
{
    if (rows.IsEmpty()) return 1;
    // Relies on the rows being sorted by the order column, so that the last one holds the highest
    // value.
    rows.Last();
    return rows.FieldByName(orderField).AsInteger() + 1;
}

void ResequenceRows(TVxFBDataSet& resequence, const std::string& keyField, const std::string& orderField,
                    int currentKey, bool up, const std::function<void(const std::string&)>& onRow)
{
    if (resequence.IsEmpty()) return;
    // All keys are collected before the first write, so the new sequence is settled in memory and
    // rows are then found by key, not by position.
    std::vector<int> keys = ColumnNumbers(resequence, keyField);
    if (onRow)
        for (int key : keys) onRow("Read " + std::to_string(key));
    const auto found = std::find(keys.begin(), keys.end(), currentKey);
    if (found == keys.end()) return;
    const std::size_t index = static_cast<std::size_t>(found - keys.begin());
    // With keys 7, 3, 9 and 9 moving up, the list becomes 7, 9, 3 and is written as 1, 2, 3.
    if (up && index > 0) std::swap(keys[index], keys[index - 1]);
    if (!up && index + 1 < keys.size()) std::swap(keys[index], keys[index + 1]);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!resequence.Locate(keyField, TVxFBValue::FromInt(keys[i]))) continue;
        resequence.Edit();
        VxDataSetChanged(resequence);  // the edit controller counts the renumbering as a change
        resequence.FieldByName(orderField).SetAsInteger(static_cast<int>(i) + 1);
        resequence.Post();
        if (onRow) onRow("Wrote " + std::to_string(keys[i]) + " as " + std::to_string(i + 1));
    }
}

void StoreText(TVxFBDataSet& rows, const std::string& field, const std::string& text)
{
    if (!RowBeingEdited(rows)) rows.Edit();
    VxDataSetChanged(rows);
    if (text.empty())
        rows.FieldByName(field).Clear();
    else
        rows.FieldByName(field).SetAsString(text);
}

bool RowBeingEdited(TVxFBDataSet& rows)
{
    return rows.State() == TVxDataSetState::dsEdit || rows.State() == TVxDataSetState::dsInsert;
}

bool RunGridKey(int key, const TGridKeys& keys)
{
    const std::function<void()>* action = nullptr;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: action = &keys.edit; break;
    case Qt::Key_Space: action = &keys.toggle; break;
    case Qt::Key_Insert: action = &keys.add; break;
    case Qt::Key_Delete: action = &keys.remove; break;
    default: return false;
    }
    // A key whose action is unset does nothing but still counts as handled.
    if (*action) (*action)();
    return true;
}

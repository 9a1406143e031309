/*
 * Turns title clicks into named row orders. SortDataSetByColumn reads the field from the column's
 * header item, picks the new order's name from the one now in force, defines it if needed, moves
 * the marker and lets ApplyDataSetSort sort the grid. IndexName refers to IndexDefs by name, so a
 * name without a definition means no sorting. The fields must be in the header items first, as
 * SetGridColumnField puts them.
 */
#include "foundation/forms/VxGridSort.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace {

std::string ColumnField(const QTableWidget& grid, int column)
{
    const QTableWidgetItem* title = grid.horizontalHeaderItem(column);
    return title ? title->data(Qt::UserRole).toString().toStdString() : std::string();
}

const TVxGridIndex* FindIndex(const TVxGridSort& dataSet, const std::string& name)
{
    const auto found = std::find_if(dataSet.IndexDefs.begin(), dataSet.IndexDefs.end(),
                                    [&](const TVxGridIndex& index) { return index.Name == name; });
    // The pointer goes into the vector, so it holds only until IndexDefs next grows.
    return found == dataSet.IndexDefs.end() ? nullptr : &*found;
}

// The marker of a title click: up and down swap; a column without one gets up.
void MoveMarker(QHeaderView& header, int column)
{
    Qt::SortOrder order = Qt::AscendingOrder;
    if (header.isSortIndicatorShown() && header.sortIndicatorSection() == column)
        order = header.sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    header.setSortIndicatorShown(true);
    header.setSortIndicator(column, order);
}

}  // namespace

void SetGridColumnField(QTableWidget& grid, int column, const std::string& field)
{
    QTableWidgetItem* title = grid.horizontalHeaderItem(column);
    if (!title) {
        title = new QTableWidgetItem;
        grid.setHorizontalHeaderItem(column, title);
    }
    title->setData(Qt::UserRole, QString::fromStdString(field));
}

bool SortDataSetByColumn(TVxGridSort& dataSet, int column, QTableWidget& grid)
{
    if (column < 0 || column >= grid.columnCount())
        return false;
    const std::string field = ColumnField(grid, column);
    if (field.empty())
        return false;
    // Only the column's own ascending order leads to descending: for the field Name, clicks give
    // Name__IdxA, Name__IdxD, then Name__IdxA again.
    const bool descending = dataSet.IndexName == field + "__IdxA";
    const std::string name = field + (descending ? "__IdxD" : "__IdxA");
    if (!FindIndex(dataSet, name))
        dataSet.IndexDefs.push_back({name, column, descending});
    dataSet.IndexName = name;
    MoveMarker(*grid.horizontalHeader(), column);
    ApplyDataSetSort(dataSet, grid);
    return true;
}

void ClearDataSetSort(TVxGridSort& dataSet, QTableWidget& grid)
{
    dataSet.IndexName.clear();
    // With the marker gone, MoveMarker starts again at ascending, in step with the emptied
    // IndexName.
    grid.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid.horizontalHeader()->setSortIndicatorShown(false);
}

void ApplyDataSetSort(const TVxGridSort& dataSet, QTableWidget& grid)
{
    // After ClearDataSetSort the name is empty and matches no definition made here, so the rows
    // stay as read.
    const TVxGridIndex* index = FindIndex(dataSet, dataSet.IndexName);
    if (index)
        grid.sortItems(index->Column, index->Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

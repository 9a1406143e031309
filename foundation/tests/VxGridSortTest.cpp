// Click-to-sort of a configuration grid, on a real table widget: the rows'
// order, the title markers and the orders kept beside the rows.
#include "foundation/forms/VxGridSort.h"

#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A number that sorts by its value.
class TNumberItem : public QTableWidgetItem {
public:
    // The number goes under Qt::UserRole as well as into the text, so comparing two items needs no
    // parsing of captions.
    explicit TNumberItem(int value) : QTableWidgetItem(QString::number(value)) { setData(Qt::UserRole, value); }
    bool operator<(const QTableWidgetItem& other) const override
    {
        // Sorting the table goes through this operator. The inherited comparison works on the
        // text, which would put "10" ahead of "2" and "9". Column 0 holds nothing but these items,
        // so both sides have the role set; an item without it would count as 0.
        return data(Qt::UserRole).toInt() < other.data(Qt::UserRole).toInt();
    }
};

class VxGridSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid_.setColumnCount(3);
        grid_.setHorizontalHeaderLabels({"ID", "Name", "Active"});
        // Only columns 0 and 1 are tied to a field. Column 2 is left without one on purpose, for
        // the test that clicks it.
        SetGridColumnField(grid_, 0, "AGENT_ID");
        SetGridColumnField(grid_, 1, "NAME");
        Read();
    }
    // The rows as a table reads them, in key order.
    void Read()
    {
        // The table owns its items, so dropping to zero rows deletes the old ones before new ones
        // are made. By key the names run Cole, Adams, Baker, which is neither ascending nor
        // descending by name, so an unsorted table can't pass for a sorted one.
        grid_.setRowCount(0);
        const std::pair<int, const char*> rows[] = {{2, "Cole"}, {9, "Adams"}, {10, "Baker"}};
        for (const auto& [id, name] : rows) {
            const int row = grid_.rowCount();
            grid_.insertRow(row);
            grid_.setItem(row, 0, new TNumberItem(id));
            grid_.setItem(row, 1, new QTableWidgetItem(name));
            grid_.setItem(row, 2, new QTableWidgetItem);
        }
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int row = 0; row < grid_.rowCount(); ++row)
            names.push_back(grid_.item(row, 1)->text().toStdString());
        return names;
    }
    // The marker: "" none, else the column and "up" or "down".
    std::string Marker() const
    {
        const QHeaderView* header = grid_.horizontalHeader();
        // Either a hidden indicator or a negative section counts as no marker, so the tests don't
        // depend on which of the two a reset uses.
        if (!header->isSortIndicatorShown() || header->sortIndicatorSection() < 0)
            return "";
        return std::to_string(header->sortIndicatorSection()) +
               (header->sortIndicatorOrder() == Qt::AscendingOrder ? " up" : " down");
    }
    using Names_ = std::vector<std::string>;

    QTableWidget grid_;
    TVxGridSort sort_;
};

TEST_F(VxGridSortTest, ClicksSortUpThenDownAndAnotherColumnTakesTheMarker)
{
    struct TClick {
        int Column;
        const char* Index;
        Names_ Rows;
        const char* Marker;
    };
    // All clicks share one sort state, so each row depends on those before it. A repeated click on
    // a column flips its direction. The last click returns to column 1, which was left ascending,
    // and must give ascending again rather than the flip to descending.
    const TClick clicks[] = {
        {1, "NAME__IdxA", {"Adams", "Baker", "Cole"}, "1 up"},
        {1, "NAME__IdxD", {"Cole", "Baker", "Adams"}, "1 down"},
        {1, "NAME__IdxA", {"Adams", "Baker", "Cole"}, "1 up"},
        // By value: 10 after 9.
        {0, "AGENT_ID__IdxA", {"Cole", "Adams", "Baker"}, "0 up"},
        {0, "AGENT_ID__IdxD", {"Baker", "Adams", "Cole"}, "0 down"},
        {1, "NAME__IdxA", {"Adams", "Baker", "Cole"}, "1 up"},
    };
    for (const TClick& click : clicks) {
        ASSERT_TRUE(SortDataSetByColumn(sort_, click.Column, grid_)) << click.Index;
        EXPECT_EQ(sort_.IndexName, click.Index);
        EXPECT_EQ(Names(), click.Rows) << click.Index;
        EXPECT_EQ(Marker(), click.Marker) << click.Index;
    }
    // Each order is defined once.
    EXPECT_EQ(sort_.IndexDefs.size(), 4u);
}

TEST_F(VxGridSortTest, AColumnWithoutAFieldChangesNothing)
{
    ASSERT_TRUE(SortDataSetByColumn(sort_, 1, grid_));
    // Column 2 exists but has no field, and column 7 lies beyond the three columns. Both are
    // refused with false, and the order set by the first click stays in force.
    EXPECT_FALSE(SortDataSetByColumn(sort_, 2, grid_));
    EXPECT_FALSE(SortDataSetByColumn(sort_, 7, grid_));
    EXPECT_EQ(sort_.IndexName, "NAME__IdxA");
    EXPECT_EQ(Names(), (Names_ {"Adams", "Baker", "Cole"}));
    EXPECT_EQ(Marker(), "1 up");
}

TEST_F(VxGridSortTest, RowsReadAgainKeepTheOrderUntilReset)
{
    // Two clicks bring the order to descending, which a first click could not give, so the check
    // after the reload shows that the kept order was used.
    ASSERT_TRUE(SortDataSetByColumn(sort_, 1, grid_));
    ASSERT_TRUE(SortDataSetByColumn(sort_, 1, grid_));
    Read();
    ApplyDataSetSort(sort_, grid_);
    EXPECT_EQ(Names(), (Names_ {"Cole", "Baker", "Adams"}));

    ClearDataSetSort(sort_, grid_);
    EXPECT_EQ(sort_.IndexName, "");
    EXPECT_EQ(Marker(), "");
    EXPECT_EQ(sort_.IndexDefs.size(), 2u);  // the orders stay defined
    // With no current order, applying the sort leaves the rows as read: 2, 9, 10.
    Read();
    ApplyDataSetSort(sort_, grid_);
    EXPECT_EQ(Names(), (Names_ {"Cole", "Adams", "Baker"}));
    // After a reset the first click sorts ascending again.
    ASSERT_TRUE(SortDataSetByColumn(sort_, 1, grid_));
    EXPECT_EQ(Marker(), "1 up");
    EXPECT_EQ(Names(), (Names_ {"Adams", "Baker", "Cole"}));
}

}  // namespace

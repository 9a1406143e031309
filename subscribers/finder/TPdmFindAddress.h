// TPdmFindAddress: the subscriber search. Each search builds its select
// from the result columns below, the query text and the chosen saved filter,
// runs it on the open list and keeps every row of the result as display
// texts, ready for the finder's grid. The query text is always bound as the
// parameter QUERY; a filter's last close date is bound as well, never
// written into the statement.
//
//   TPdmFindAddress finder(*dmList);
//   finder.Search("smith", 1);
//   for (int row = 0; row < finder.fds.RecordCount(); ++row)
//       use(finder.fds.Text(row, "NAME"));
#pragma once

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBTransaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPdmList;
class TVxFBQuery;

// One result column of the search: its name, its grid caption, the select
// expression over TBL_ADDRESS TBL, and whether the grid shows it at first.
struct TFinderColumn {
    const char* Name;
    const char* Caption;
    const char* Expression;
    bool VisibleAtFirst;
};

// The rows of one search as display texts (dates mm/dd/yyyy), each row
// packed into one string with the cell offsets beside it.
class TFinderResult {
public:
    bool Active() const { return active_; }
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }
    std::string Text(int row, int column) const;
    std::string Text(int row, const std::string& columnName) const;
    int AddressId(int row) const { return ids_.at(row); }
    // The row of that subscriber; -1 when the result does not hold it.
    int RowOf(int addressId) const;

    void Clear();
    void SetActive() { active_ = true; }
    void AddRow(int addressId, const std::vector<std::string>& cells);

private:
    bool active_ = false;
    std::vector<std::string> rows_;
    std::vector<std::vector<std::uint16_t>> ends_;
    std::vector<int> ids_;
};

class TPdmFindAddress {
public:
    // Works on `list`, or on the program's open list (dmList) when none is given.
    explicit TPdmFindAddress(TPdmList* list = nullptr);
    ~TPdmFindAddress();
    TPdmFindAddress(const TPdmFindAddress&) = delete;
    TPdmFindAddress& operator=(const TPdmFindAddress&) = delete;

    // The result columns, in grid order.
    static const std::vector<TFinderColumn>& Columns();
    static int ColumnIndex(const std::string& name);

    // Runs the search and leaves `fds` holding its rows. A failing
    // statement is tried once more with an empty query text; a second
    // failure propagates.
    void Search(const std::string& query, int filterId);
    // The select text for a filter expression (empty: no filter).
    static std::string SearchSql(const std::string& filterExpression);
    // The last close date as the search binds it: the first ten characters
    // of List.LastCloseIssueDate, trimmed.
    static std::string LastCloseIssueDateText(const std::string& configured);

    // The expression of a saved filter; by default the program database's
    // row of that id.
    std::function<std::string(int filterId)> FilterExpression;

    // The last search as it ran: its select and the values bound to QUERY
    // and LAST_CLOSE_ISSUE_DATE (empty: null), for the list export.
    struct TLastSearch {
        std::string sql, query, lastClose;
    };
    const TLastSearch& LastSearch() const { return lastSearch_; }
    // Binds the last search's values to a statement with its parameters.
    void BindLastSearch(TVxFBQuery& q) const;

    // The search's transaction on the list connection.
    TVxFBTransaction& ibt();
    TFinderResult fds;

private:
    void Run(const std::string& sql, const std::string& query, const std::string& lastClose);

    TPdmList& List() const;

    static void Bind(TVxFBQuery& q, const std::string& query, const std::string& lastClose);

    TPdmList* list_;
    std::unique_ptr<TVxFBTransaction> ibt_;
    TLastSearch lastSearch_;
};

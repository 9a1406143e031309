// RelationRows: a record set of the run (ibq_RFile<n>) or a dataset of the
// list as Get-rel walks it. A record set is a query; from its first Locate
// on it keeps its rows in memory, so Locate can find the first matching row
// anywhere in the set and move there, and a locate that finds nothing leaves
// the record set where it was (as a dataset's Locate does). After its last
// row a record set still reads that row, as a dataset does.
#pragma once

#include "reports/engine/loaders/ReportRow.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TVxFBDataSet;
class TVxFBQuery;

// Parameters of a query, bound by name.
using TRelationParams = std::vector<std::pair<std::string, TVxFBValue>>;

class TRelationRows {
public:
    // Record set n (1..16) of the list.
    static TRelationRows Set(int number);
    // A dataset of the list by its name ("ridsMemos").
    static TRelationRows Named(const std::string& name);

    bool Active() const;
    // Gives it the lines as its query (one line each) and opens it.
    void OpenWith(const std::vector<std::string>& lines, const TRelationParams& params = {});
    // The same, only when it is not open.
    void OpenIfClosed(const std::vector<std::string>& lines, const TRelationParams& params = {});
    void Close();
    bool Eof() const;
    void First();
    void Next();
    // Makes the first row (in the set's order) whose columns equal the
    // values the current one; false and no move when there is none.
    bool Locate(const std::vector<std::string>& columns, const std::vector<TVxFBValue>& values);
    bool Locate(const std::string& column, const TVxFBValue& value);
    bool Locate(const std::string& column, std::int64_t value);

    TReportRow Row();
    // The current row's column (null before the first row).
    TVxFBValue Value(const std::string& column);
    // The column is not null and equals the number.
    bool Is(const std::string& column, std::int64_t number);
    // The column's whole number, `ifNull` for a null column.
    std::int64_t Number(const std::string& column, std::int64_t ifNull = 0);

private:
    TRelationRows(TVxFBQuery* query, TVxFBDataSet* data, std::string name)
        : query_(query), data_(data), name_(std::move(name)) {}
    void CheckActive() const;

    TVxFBQuery* query_;
    TVxFBDataSet* data_;
    std::string name_;
};

// TReportRow: the current row of a query or dataset as the record loaders
// read it: a column's value by name, matched without regard to case. The
// column names are indexed once, when the row is made.
#pragma once

#include "platform/fb/TVxFBValue.h"

#include <string>
#include <unordered_map>

class TVxFBDataSet;
class TVxFBQuery;
class TVxFBRecordSource;

class TReportRow {
public:
    explicit TReportRow(TVxFBQuery& query);
    explicit TReportRow(TVxFBDataSet& dataSet);

    bool Has(const std::string& column) const;
    // Raises EVxException naming the column when the row has none of it.
    const TVxFBValue& Value(const std::string& column) const;
    bool IsNull(const std::string& column) const { return Value(column).IsNull(); }

private:
    TVxFBRecordSource& source_;
    std::unordered_map<std::string, int> index_;
};

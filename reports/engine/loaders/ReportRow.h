// TReportRow: the current row of a query or dataset as the record loaders
// read it: a column's value by name, matched without regard to case. The
// names are looked up in the column index the query or dataset built once
// for its statement, so a row costs nothing to make.
#pragma once

#include "platform/fb/TVxFBValue.h"

#include <string>

class TVxFBDataSet;
class TVxFBQuery;
class TVxFBRecordSource;

class TReportRow {
public:
    explicit TReportRow(TVxFBQuery& query);
    explicit TReportRow(TVxFBDataSet& dataSet);

    bool Has(const std::string& column) const { return IndexOf(column) >= 0; }
    // Raises EVxException naming the column when the row has none of it.
    const TVxFBValue& Value(const std::string& column) const;
    bool IsNull(const std::string& column) const { return Value(column).IsNull(); }

private:
    int IndexOf(const std::string& column) const;

    TVxFBRecordSource& source_;
    const TVxFBQuery* query_ = nullptr;
    const TVxFBDataSet* dataSet_ = nullptr;
};

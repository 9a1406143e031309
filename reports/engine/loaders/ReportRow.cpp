// A row by column name over the statement's own column index (see ReportRow.h).
#include "reports/engine/loaders/ReportRow.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"

// Resolves a column name to an index on the query or dataset given at construction and reads the
// value there; the row holds only references, so that source must outlive it.
TReportRow::TReportRow(TVxFBQuery& query) : source_(query), query_(&query) {}

TReportRow::TReportRow(TVxFBDataSet& dataSet) : source_(dataSet), dataSet_(&dataSet) {}

int TReportRow::IndexOf(const std::string& column) const
{
    return query_ ? query_->FieldIndex(column) : dataSet_->FieldIndex(column);
}

const TVxFBValue& TReportRow::Value(const std::string& column) const
{
    const int index = IndexOf(column);
    // A negative index means the name is absent, so it never reaches ReadValue.
    if (index < 0)
        throw EVxException("Field " + column + " not found");
    return source_.ReadValue(index);
}

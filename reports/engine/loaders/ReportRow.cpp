#include "reports/engine/loaders/ReportRow.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/values/ReportText.h"

namespace {

template <typename TSource>
std::unordered_map<std::string, int> IndexColumns(TSource& source, int count)
{
    std::unordered_map<std::string, int> index;
    for (int i = 0; i < count; ++i)
        index.emplace(Upper(source.Column(i).Name), i);
    return index;
}

}  // namespace

TReportRow::TReportRow(TVxFBQuery& query) : source_(query), index_(IndexColumns(query, query.FieldCount())) {}

TReportRow::TReportRow(TVxFBDataSet& dataSet)
    : source_(dataSet), index_(IndexColumns(dataSet, dataSet.FieldCount()))
{
}

bool TReportRow::Has(const std::string& column) const { return index_.count(Upper(column)) != 0; }

const TVxFBValue& TReportRow::Value(const std::string& column) const
{
    const auto found = index_.find(Upper(column));
    if (found == index_.end())
        throw EVxException("Field " + column + " not found");
    return source_.ReadValue(found->second);
}

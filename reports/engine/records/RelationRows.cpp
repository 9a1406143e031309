// Record sets and datasets as Get-rel walks them (see RelationRows.h).
#include "reports/engine/records/RelationRows.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"

namespace {

// Gives a query-backed record set and a dataset of the open list one common way of being opened,
// walked, searched and read. Each TRelationRows holds a pointer to one of the two, and its methods
// branch on data_. The objects borrow from the list and own nothing, so copies share one cursor.
// Moving or reading needs an open source and otherwise throws, while Eof answers true for a closed
// one.
TPdmList& List()
{
    if (!dmList || !dmList->IsListOpen())
        throw EVxException("No list open");
    return *dmList;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

TRelationRows TRelationRows::Set(int number)
{
    const std::string name = "ibq_RFile" + std::to_string(number);
    return TRelationRows(&List().Query(name), nullptr, "record set " + std::to_string(number));
}

TRelationRows TRelationRows::Named(const std::string& name)
{
    return TRelationRows(nullptr, &List().DataSet(name), name);
}

// A record set is open from its execution until its query is replaced or
// emptied; reaching its end does not close it.
bool TRelationRows::Active() const
{
    return data_ ? data_->Active() : !query_->SQL().empty() && query_->Prepared();
}

void TRelationRows::CheckActive() const
{
    if (!Active())
        throw EVxException("Get-rel: " + name_ + " is not open");
}

void TRelationRows::OpenWith(const std::vector<std::string>& lines, const TRelationParams& params)
{
    if (data_) {
        // The dataset is closed before its query text is replaced, and the parameters are bound
        // after that, since their names come from the new text.
        if (data_->Active())
            data_->Close();
        data_->SelectSQL = Joined(lines);
        for (const auto& [name, value] : params)
            data_->ParamByName(name).SetValue(value);
        data_->Open();
        return;
    }
    query_->SetSQL(Joined(lines));
    for (const auto& [name, value] : params)
        query_->ParamByName(name).SetValue(value);
    query_->ExecQuery();
}

void TRelationRows::OpenIfClosed(const std::vector<std::string>& lines, const TRelationParams& params)
{
    // When the source is already open, the lines and parameters are ignored and the current row
    // stays where it is.
    if (!Active())
        OpenWith(lines, params);
}

void TRelationRows::Close()
{
    if (data_) {
        if (data_->Active())
            data_->Close();
        return;
    }
    query_->Close();
    // Active looks at Prepared for a record set, so this is the step that makes it count as
    // closed; its query text stays.
    query_->Unprepare();
}

bool TRelationRows::Eof() const
{
    if (!Active())
        return true;
    return data_ ? data_->Eof() : query_->Eof();
}

void TRelationRows::First()
{
    CheckActive();
    if (data_)
        data_->First();
    else
        query_->ExecQuery();
}

void TRelationRows::Next()
{
    CheckActive();
    if (data_)
        data_->Next();
    else
        query_->Next();
}

bool TRelationRows::Locate(const std::vector<std::string>& columns, const std::vector<TVxFBValue>& values)
{
    CheckActive();
    if (data_)
        return data_->Locate(columns, values);
    // The set keeps its rows from the first Locate on, so each further one
    // searches memory instead of reading the set again.
    query_->KeepRows();
    // Columns are looked up before any row is compared, so an unknown name throws with the
    // position unchanged. `values` needs an entry for each column.
    std::vector<int> indexes;
    for (const std::string& column : columns) {
        const int index = query_->FieldIndex(column);
        if (index < 0)
            throw EVxException("Get-rel: " + name_ + " has no column " + column);
        indexes.push_back(index);
    }
    // Rows already kept are compared first, and KeepNextRow is called only when they run out. With
    // three rows kept, rows 0 to 2 come from memory and row 3 has to be fetched.
    for (int row = 0; row < query_->KeptRowCount() || query_->KeepNextRow(); ++row) {
        bool match = true;
        for (std::size_t k = 0; k < indexes.size() && match; ++k)
            match = VxFBValuesMatch(query_->KeptValue(row, indexes[k]), values[k], false, false);
        if (match) {
            query_->MoveToKeptRow(row);
            return true;
        }
    }
    return false;
}

bool TRelationRows::Locate(const std::string& column, const TVxFBValue& value)
{
    return Locate(std::vector<std::string> {column}, std::vector<TVxFBValue> {value});
}

bool TRelationRows::Locate(const std::string& column, std::int64_t value)
{
    return Locate(column, TVxFBValue::FromInt(value));
}

TReportRow TRelationRows::Row()
{
    CheckActive();
    return data_ ? TReportRow(*data_) : TReportRow(*query_);
}

TVxFBValue TRelationRows::Value(const std::string& column)
{
    CheckActive();
    if (data_)
        return data_->FieldByName(column).Value();
    // The column is checked before the row, so a wrong name throws even when there is no current
    // row to read.
    const int index = query_->FieldIndex(column);
    if (index < 0)
        throw EVxException("Get-rel: " + name_ + " has no column " + column);
    if (query_->CurrentRow().empty())
        return TVxFBValue::Null();
    return query_->FieldByName(column).Value();
}

bool TRelationRows::Is(const std::string& column, std::int64_t number)
{
    const TVxFBValue value = Value(column);
    // A null column does not match even 0, whereas Number gives 0 for null unless told otherwise.
    return !value.IsNull() && value.AsInt64() == number;
}

std::int64_t TRelationRows::Number(const std::string& column, std::int64_t ifNull)
{
    const TVxFBValue value = Value(column);
    return value.IsNull() ? ifNull : value.AsInt64();
}

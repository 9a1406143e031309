// The import's table writer (see TImportDataSet.h).
#include "import/data/TImportDataSet.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <algorithm>

namespace {

constexpr int kCharType = 14;
constexpr int kVarCharType = 37;

}  // namespace

TImportDataSet::TImportDataSet(std::string name, std::string table, std::string key, std::string generator)
    : name_(std::move(name)), table_(std::move(table)), key_(std::move(key)), generator_(std::move(generator))
{
}

TImportDataSet::~TImportDataSet() { Close(); }

void TImportDataSet::Open(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    Close();
    db_ = &db;
    tr_ = &tr;
    TVxFBQuery& q = Statement(
        "select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) "
        "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "where rf.RDB$RELATION_NAME = :TABLE_NAME");
    q.ParamByName("TABLE_NAME").SetAsString(table_);
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const int type = q.Fields(1).AsInteger();
        columns_[q.Fields(0).AsString()] = {type == kCharType || type == kVarCharType, q.Fields(2).AsInteger()};
    }
    q.Close();
    if (columns_.empty()) {
        Close();
        throw EVxException(name_ + ": the list has no table " + table_);
    }
}

void TImportDataSet::Close()
{
    statements_.clear();
    lastPost_ = nullptr;
    lastPostColumns_.clear();
    columns_.clear();
    values_.clear();
    state_ = State::Browse;
    db_ = nullptr;
    tr_ = nullptr;
    nextKey_ = 1;
    lastKey_ = 0;
}

void TImportDataSet::CheckActive() const
{
    if (!db_) throw EVxException(name_ + ": Dataset not open");
}

TVxFBQuery& TImportDataSet::Statement(const std::string& sql)
{
    std::unique_ptr<TVxFBQuery>& slot = statements_[sql];
    if (!slot) {
        slot = std::make_unique<TVxFBQuery>(*db_, *tr_);
        slot->SetSQL(sql);
    }
    return *slot;
}

void TImportDataSet::Append()
{
    CheckActive();
    values_.clear();
    state_ = State::Insert;
    if (generator_.empty()) return;
    if (nextKey_ > lastKey_) {
        // Keys are taken from the generator a block at a time.
        TVxFBQuery& q = Statement("select gen_id(" + generator_ + ", " + std::to_string(kKeyBlock) +
                                  ") from RDB$DATABASE");
        q.ExecQuery();
        lastKey_ = q.Fields(0).AsInt64();
        q.Close();
        nextKey_ = lastKey_ - kKeyBlock + 1;
    }
    Set(key_, TVxFBValue::FromInt(nextKey_++));
}

void TImportDataSet::CatchUpGenerator()
{
    if (generator_.empty() || !db_) return;
    TVxFBQuery& q = Statement("select gen_id(" + generator_ + ", maxvalue(0, (select coalesce(max(" + key_ +
                              "), 0) from " + table_ + ") - gen_id(" + generator_ + ", 0))) from RDB$DATABASE");
    q.ExecQuery();
    q.Close();
}

void TImportDataSet::EditKey(const TVxFBValue& key)
{
    CheckActive();
    values_.clear();
    editKey_ = key;
    state_ = State::Edit;
}

void TImportDataSet::Set(const std::string& column, TVxFBValue value)
{
    CheckActive();
    if (state_ == State::Browse) throw EVxException(name_ + ": Dataset not in edit or insert mode");
    const auto found = columns_.find(column);
    if (found == columns_.end()) throw EVxException(name_ + ": Field '" + column + "' not found");
    if (found->second.isText && value.GetKind() == TVxFBValue::Kind::Text &&
        value.AsString().size() > static_cast<std::size_t>(found->second.length))
        value = TVxFBValue::FromString(value.AsString().substr(0, static_cast<std::size_t>(found->second.length)));
    auto same = std::find_if(values_.begin(), values_.end(), [&](const auto& v) { return v.first == column; });
    if (same != values_.end()) same->second = std::move(value);
    else values_.emplace_back(column, std::move(value));
}

TVxFBValue TImportDataSet::Value(const std::string& column) const
{
    for (const auto& [name, value] : values_)
        if (name == column) return value;
    return TVxFBValue::Null();
}

TVxFBQuery& TImportDataSet::PostStatement()
{
    // A converter sets the same columns row after row: the statement of the
    // last row serves again without building its text.
    const bool same = lastPost_ && lastPostState_ == state_ && lastPostColumns_.size() == values_.size() &&
                      std::equal(values_.begin(), values_.end(), lastPostColumns_.begin(),
                                 [](const auto& value, const std::string& column) { return value.first == column; });
    if (same) return *lastPost_;
    std::string sql;
    if (state_ == State::Insert) {
        std::string names, params;
        for (const auto& [name, value] : values_) {
            names += (names.empty() ? "" : ", ") + name;
            params += (params.empty() ? ":" : ", :") + name;
        }
        sql = "insert into " + table_ + " (" + names + ") values (" + params + ")";
    } else {
        std::string sets;
        for (const auto& [name, value] : values_) sets += (sets.empty() ? "" : ", ") + name + " = :" + name;
        sql = "update " + table_ + " set " + sets + " where " + key_ + " = :OLD_" + key_;
    }
    lastPost_ = &Statement(sql);
    lastPostState_ = state_;
    lastPostColumns_.clear();
    for (const auto& [name, value] : values_) lastPostColumns_.push_back(name);
    return *lastPost_;
}

void TImportDataSet::Post()
{
    CheckActive();
    if (state_ == State::Browse) return;
    if (state_ == State::Edit && values_.empty()) {
        Cancel();
        return;
    }
    // The parameters stand in the order of the columns, the old key last.
    TVxFBQuery& q = PostStatement();
    for (std::size_t i = 0; i < values_.size(); ++i) q.Params(static_cast<int>(i)).SetValue(values_[i].second);
    if (state_ == State::Edit) q.Params(static_cast<int>(values_.size())).SetValue(editKey_);
    q.ExecQuery();
    q.Close();
    Cancel();
}

void TImportDataSet::DeleteAll()
{
    CheckActive();
    TVxFBQuery& q = Statement("Delete From " + table_ + " ");
    q.ExecQuery();
    q.Close();
}

std::int64_t TImportDataSet::RowCount()
{
    CheckActive();
    TVxFBQuery& q = Statement("select count(*) from " + table_);
    q.ExecQuery();
    const std::int64_t count = q.Fields(0).AsInt64();
    q.Close();
    return count;
}

TVxFBValue TImportDataSet::FirstKey()
{
    CheckActive();
    TVxFBQuery& q = Statement("select min(" + key_ + ") from " + table_);
    q.ExecQuery();
    TVxFBValue key = q.Fields(0).Value();
    q.Close();
    return key;
}

bool TImportDataSet::HasKey(const TVxFBValue& key)
{
    CheckActive();
    TVxFBQuery& q = Statement("select count(*) from " + table_ + " where " + key_ + " = :KEY");
    q.ParamByName("KEY").SetValue(key);
    q.ExecQuery();
    const bool found = q.Fields(0).AsInt64() > 0;
    q.Close();
    return found;
}

TVxFBValue TImportDataSet::FindKey(const std::vector<std::pair<std::string, TVxFBValue>>& match)
{
    CheckActive();
    std::string where;
    for (const auto& [column, value] : match) {
        if (columns_.find(column) == columns_.end()) throw EVxException(name_ + ": Field '" + column + "' not found");
        where += (where.empty() ? "" : " and ") + column + " = :" + column;
    }
    TVxFBQuery& q = Statement("select first 1 " + key_ + " from " + table_ + " where " + where + " order by " + key_);
    for (const auto& [column, value] : match) q.ParamByName(column).SetValue(value);
    q.ExecQuery();
    const TVxFBValue key = q.Eof() ? TVxFBValue::Null() : TVxFBValue::FromInt(q.Fields(0).AsInt64());
    q.Close();
    return key;
}

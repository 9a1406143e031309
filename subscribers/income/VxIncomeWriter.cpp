// VxIncomeWriter: bound inserts and updates of the income runs (see VxIncomeWriter.h).
#include "subscribers/income/VxIncomeWriter.h"

TIncomeWriter::TIncomeWriter(TVxFBDatabase& db, TVxFBTransaction& tr) : db_(db), tr_(tr) {}

TVxFBQuery& TIncomeWriter::Statement(const std::string& sql)
{
    // The whole SQL text is the key, so the same columns in another order make a second statement.
    // Each statement is kept for as long as the writer lives.
    auto& slot = statements_[sql];
    if (!slot) {
        slot = std::make_unique<TVxFBQuery>(db_, tr_);
        slot->SetSQL(sql);
    }
    return *slot;
}

void TIncomeWriter::Run(TVxFBQuery& q, const TColumnValues& values)
{
    for (const auto& [column, value] : values) q.ParamByName(column).SetValue(value);
    q.ExecQuery();
    q.Close();
}

void TIncomeWriter::Insert(const std::string& table, const TColumnValues& values)
{
    // The first four characters are dropped unchecked, so the name has to begin with TBL_:
    // TBL_INCOME_TRANSACTION gives INCOME_TRANSACTION_ID, filled from
    // GEN_TBL_INCOME_TRANSACTION_ID.
    const std::string key = table.substr(4) + "_ID";
    std::string columns = key, params = "gen_id(GEN_" + table + "_ID, 1)";
    for (const auto& [column, value] : values) {
        columns += ", " + column;
        params += ", :" + column;
    }
    Run(Statement("insert into " + table + " (" + columns + ") values (" + params + ")"), values);
}

void TIncomeWriter::Update(const std::string& table, const std::string& keyColumn, std::int64_t key,
                           const TColumnValues& values)
{
    std::string sets;
    for (const auto& [column, value] : values) sets += (sets.empty() ? "" : ", ") + column + " = :" + column;
    TVxFBQuery& q = Statement("update " + table + " set " + sets + " where " + keyColumn + " = :KEY_VALUE_");
    // The key has a parameter name of its own, so the key column may also stand among the values
    // without the two bindings colliding.
    q.ParamByName("KEY_VALUE_").SetAsInt64(key);
    Run(q, values);
}

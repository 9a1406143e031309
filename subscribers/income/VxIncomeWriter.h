// VxIncomeWriter: the writes of the income runs (the month run, the set-up
// and the conversions) as bound statements on the list's transaction: one
// prepared statement per column set, reused for every subscriber, so a run
// over a whole list neither re-reads the tables it writes nor splices a
// value into SQL text.
//
//   TIncomeWriter writer(list.dbcList, list.ibtList);
//   writer.Insert("TBL_INCOME_TRANSACTION", {{"ADDRESS_ID", TVxFBValue::FromInt(7)}, ...});
//   writer.Update("TBL_INCOME_TRANSACTION", "INCOME_TRANSACTION_ID", 12, {{"EARNED", ...}});
#pragma once

#include "platform/fb/TVxFBQuery.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

// Column names and their new values, in the order they are written.
using TColumnValues = std::vector<std::pair<std::string, TVxFBValue>>;

class TIncomeWriter {
public:
    TIncomeWriter(TVxFBDatabase& db, TVxFBTransaction& tr);

    // A new row; its key column (table name's "TBL_" dropped + "_ID") comes
    // from the table's generator.
    void Insert(const std::string& table, const TColumnValues& values);
    // The row whose `keyColumn` is `key`.
    void Update(const std::string& table, const std::string& keyColumn, std::int64_t key, const TColumnValues& values);

private:
    TVxFBQuery& Statement(const std::string& sql);
    void Run(TVxFBQuery& q, const TColumnValues& values);

    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    std::map<std::string, std::unique_ptr<TVxFBQuery>> statements_;
};

// Field values as the income code writes them.
inline TVxFBValue MoneyValue(Currency value) { return TVxFBValue::FromCurrency(value); }
inline TVxFBValue IntValue(std::int64_t value) { return TVxFBValue::FromInt(value); }
inline TVxFBValue DateValue(TDateTime value) { return TVxFBValue::FromDate(value); }
inline TVxFBValue TextValue(std::string value) { return TVxFBValue::FromString(std::move(value)); }

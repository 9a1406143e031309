// Deferred indexes of an import's bulk tables (see TBulkIndexes.h).
#include "import/data/TBulkIndexes.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

namespace {

// The tables the converters fill with a row or more per subscriber; none of
// them is looked up by anything but its key while the import runs.
constexpr const char* kBulkTables =
    "'TBL_ADDRESS', 'TBL_PAYMENT', 'TBL_MEMO', 'TBL_INCOME_TRANSACTION', 'TBL_CHANGE_LOG', 'TBL_RACK_STATS', "
    "'TBL_AGENT_STATS', 'TBL_CONTRACTOR_STATS', 'TBL_DELIVERY_ROUTE_STATS'";

}  // namespace

void TBulkIndexes::Defer()
{
    TVxFBTransaction tr(db_);
    TVxFBQuery q(db_, tr);
    // Plain indexes only: those of keys and constraints stay.
    q.SetSQL(std::string("select trim(i.RDB$INDEX_NAME) from RDB$INDICES i where i.RDB$RELATION_NAME in (") +
             kBulkTables +
             ") and coalesce(i.RDB$UNIQUE_FLAG, 0) = 0 and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 and "
             "coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 and i.RDB$FOREIGN_KEY is null and not exists (select 1 from "
             "RDB$RELATION_CONSTRAINTS c where c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) order by 1");
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) deferred_.push_back(q.Fields(0).AsString());
    q.Close();
    tr.Commit();
    Alter("INACTIVE");
}

void TBulkIndexes::Restore()
{
    Alter("ACTIVE");
    deferred_.clear();
}

void TBulkIndexes::Alter(const char* state)
{
    if (deferred_.empty()) return;
    TVxFBTransaction tr(db_);
    TVxFBQuery q(db_, tr);
    for (const std::string& index : deferred_) {
        q.SetSQL("alter index \"" + index + "\" " + state);
        q.ExecQuery();
        q.Close();
    }
    tr.Commit();
}

/*
 * Looks up and changes counters in the audit tables, inside the transaction the caller passes in.
 * Nothing is committed here, so a correction and its counter can be saved or undone together.
 */
#include "listconfig/carriers/AuditCounters.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBValue.h"

namespace {

// Runs a query whose only parameter is KEY and returns its first column. No row and a null column
// both give -1, so callers need one test.
int CategoryOf(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& sql, int key)
{
    TVxFBQuery q(db, tr);
    q.SetSQL(sql);
    q.ParamByName("KEY").SetValue(TVxFBValue::FromInt(key));
    q.ExecQuery();
    const int category = q.Eof() || q.Fields(0).IsNull() ? -1 : q.Fields(0).AsInteger();
    q.Close();
    return category;
}

}  // namespace

bool AdjustAuditCounter(TVxFBDatabase& db, TVxFBTransaction& tr, TDateTime closeDate, int zone, int category,
                        int delta)
{
    TVxFBQuery q(db, tr);
    // Ordering by the id makes the choice repeatable: with several rows for the same date, zone
    // and category, the lowest id is the one changed.
    q.SetSQL("select first 1 AUDIT_STATS_ID from TBL_AUDIT_STATS where CLOSE_ISSUE_DATE = :CLOSE_ISSUE_DATE and "
             "ZONE_ID = :ZONE_ID and CATEGORY_ID = :CATEGORY_ID order by AUDIT_STATS_ID");
    q.ParamByName("CLOSE_ISSUE_DATE").SetValue(TVxFBValue::FromDate(closeDate));
    q.ParamByName("ZONE_ID").SetValue(TVxFBValue::FromInt(zone));
    q.ParamByName("CATEGORY_ID").SetValue(TVxFBValue::FromInt(category));
    q.ExecQuery();
    if (q.Eof() || q.Fields(0).IsNull()) return false;
    const int counter = q.Fields(0).AsInteger();
    q.Close();
    TVxFBQuery update(db, tr);
    // coalesce counts a null as 0, since null plus a number stays null in SQL: a delta of -3 on a
    // null count stores -3.
    update.SetSQL("update TBL_AUDIT_STATS set AUDIT_COUNT = coalesce(AUDIT_COUNT, 0) + :DELTA "
                  "where AUDIT_STATS_ID = :AUDIT_STATS_ID");
    update.ParamByName("DELTA").SetValue(TVxFBValue::FromInt(delta));
    update.ParamByName("AUDIT_STATS_ID").SetValue(TVxFBValue::FromInt(counter));
    update.ExecQuery();
    return true;
}

int AuditOtherCategory(TVxFBDatabase& db, TVxFBTransaction& tr, int id)
{
    return CategoryOf(db, tr, "select CATEGORY_ID from TBL_AUDIT_OTHER where AUDIT_OTHER_ID = :KEY", id);
}

int AuditDetailCategory(TVxFBDatabase& db, TVxFBTransaction& tr, int payType)
{
    return CategoryOf(db, tr,
                      "select first 1 CATEGORY_ID from TBL_AUDIT_DETAIL where DELIVERY_TYPE_ID = 2 and "
                      "PAY_TYPE_ID = :KEY order by AUDIT_DETAIL_ID",
                      payType);
}

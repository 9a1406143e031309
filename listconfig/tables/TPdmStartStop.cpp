/*
 * Fills two look-alike reason tables from one SQL template, and counts or resets the memo records
 * that use a reason. MemoCondition supplies the WHERE text for both jobs, so MemoCount counts by
 * the same test that ResetMemos updates by. Both run in the type's own transaction and therefore
 * see its pending changes. Type 2 means stops; other values fall through to starts.
 */
#include "listconfig/tables/TPdmStartStop.h"

#include "platform/fb/TVxFBQuery.h"

namespace {

// The memo record parts that carry a start reason, and those of a stop reason.
constexpr int kStartParts[] = {1, 4, 6, 11, 14, 16};
constexpr int kStopParts[] = {2, 5, 7, 12, 15, 17};

void SetUpReasons(TVxFBDataSet& rows, const std::string& table, const std::string& key, const std::string& text)
{
    rows.Name = table == "TBL_STOP_REASON" ? "fdsStops" : "fdsStarts";
    rows.SelectSQL = "select " + key + ", " + text + " from " + table + " order by " + key;
    rows.InsertSQL = "insert into " + table + " (" + key + ", " + text + ") values (:" + key + ", :" + text + ")";
    // The key column is not among those set, so editing a reason changes its text and keeps its
    // number.
    rows.UpdateSQL = "update " + table + " set " + text + " = :" + text + " where " + key + " = :OLD_" + key;
    rows.DeleteSQL = "delete from " + table + " where " + key + " = :OLD_" + key;
}

}  // namespace

TPdmStartStop::TPdmStartStop(TVxFBDatabase& db)
    : ibtStarts(db, TVxFBTransaction::Mode::ReadWrite),
      ibtStops(db, TVxFBTransaction::Mode::ReadWrite),
      fdsStarts(db, ibtStarts),
      fdsStops(db, ibtStops),
      db_(db)
{
    SetUpReasons(fdsStarts, "TBL_START_REASON", "START_REASON_ID", "START_REASON");
    SetUpReasons(fdsStops, "TBL_STOP_REASON", "STOP_REASON_ID", "STOP_REASON");
}

// "WHERE" and the test of the reason and the type's record parts.
std::string TPdmStartStop::MemoCondition(int type, int reason)
{
    // The parentheses matter: AND binds tighter than OR, so without them the reason would limit
    // the first part alone. Type 2 with reason 3 gives START_STOP_REASON = 3 AND (RECORD_PART = 2
    // OR RECORD_PART = 5 and so on to 17). The opening text already holds the first "RECORD_PART
    // =", so the first pass adds just its number.
    std::string sql = "WHERE\n    TBL.START_STOP_REASON = " + std::to_string(reason) + "\n    AND (TBL.RECORD_PART = ";
    bool first = true;
    for (int part : type == 2 ? kStopParts : kStartParts) {
        if (!first) sql += "\n    OR TBL.RECORD_PART = ";
        sql += "\n        " + std::to_string(part);
        first = false;
    }
    return sql + "\n    )";
}

std::string TPdmStartStop::MemoQuery(int type, int reason)
{
    return "SELECT\n    TBL.MEMO_ID,\n    TBL.RECORD_PART,\n    TBL.START_STOP_REASON\nFROM\n    TBL_MEMO TBL\n" +
           MemoCondition(type, reason);
}

int TPdmStartStop::MemoCount(int type, int reason)
{
    TVxFBQuery query(db_, Transaction(type));
    query.SetSQL(MemoQuery(type, reason));
    int count = 0;
    for (query.ExecQuery(); !query.Eof(); query.Next()) ++count;
    query.Close();
    return count;
}

void TPdmStartStop::ResetMemos(int type, int reason)
{
    TVxFBQuery query(db_, Transaction(type));
    query.SetSQL("UPDATE TBL_MEMO TBL SET TBL.START_STOP_REASON = 1\n" + MemoCondition(type, reason));
    query.ExecQuery();
}

// The engine's work on the list so far (see CloseEngineWork.h).
#include "closeissue/run/CloseEngineWork.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/list/TPdmList.h"

#include <exception>

namespace {

// The database's own statistics (not one attachment's): the engine's
// background work counts too.
constexpr const char* kPageSql =
    "select i.MON$PAGE_READS, i.MON$PAGE_WRITES, i.MON$PAGE_MARKS from MON$DATABASE d "
    "join MON$IO_STATS i on i.MON$STAT_ID = d.MON$STAT_ID";
constexpr const char* kTableSql =
    "select trim(t.MON$TABLE_NAME), r.MON$RECORD_INSERTS, r.MON$RECORD_UPDATES, r.MON$RECORD_DELETES, "
    "r.MON$RECORD_PURGES + r.MON$RECORD_EXPUNGES from MON$DATABASE d "
    "join MON$TABLE_STATS t on t.MON$STAT_ID = d.MON$STAT_ID "
    "join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
    "where r.MON$RECORD_INSERTS + r.MON$RECORD_UPDATES + r.MON$RECORD_DELETES + r.MON$RECORD_PURGES + "
    "r.MON$RECORD_EXPUNGES > 0 order by 1";

}  // namespace

std::string CloseEngineWorkLine(TPdmList& list)
{
    if (!list.IsListOpen()) return {};
    try {
        // A transaction of its own: the monitoring tables are a snapshot taken
        // once per transaction, and the run's own transaction must not see one.
        TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL(kPageSql);
        q.ExecQuery();
        if (q.Eof()) return {};
        std::string line = "Close Issue engine: " + q.Fields(0).AsString() + " page reads, " + q.Fields(1).AsString() +
                           " page writes, " + q.Fields(2).AsString() + " page marks";
        q.Close();
        q.SetSQL(kTableSql);
        const char* counts[] = {" inserted", " updated", " deleted", " collected"};
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            line += "; " + q.Fields(0).AsString();
            for (int i = 0; i < 4; ++i) line += " " + q.Fields(i + 1).AsString() + counts[i];
        }
        q.Close();
        tr.Commit();
        return line;
    } catch (const std::exception&) {
        // Only a log line: the close goes on without it.
        return {};
    }
}

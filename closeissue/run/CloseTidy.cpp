// The list left tidy after the close's commit (see CloseTidy.h).
#include "closeissue/run/CloseTidy.h"

#include "closeissue/run/TCloseRun.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"

#include <exception>
#include <string>
#include <vector>

namespace {

// The list's tables whose rows the engine has updated or deleted since the
// list was opened in this process: the close's among them.
std::vector<std::string> ChangedTables(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    TVxFBQuery q(db, tr);
    q.SetSQL("select trim(t.MON$TABLE_NAME) from MON$DATABASE d "
             "join MON$TABLE_STATS t on t.MON$STAT_ID = d.MON$STAT_ID "
             "join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
             "join RDB$RELATIONS s on s.RDB$RELATION_NAME = t.MON$TABLE_NAME "
             "where coalesce(s.RDB$SYSTEM_FLAG, 0) = 0 and r.MON$RECORD_UPDATES + r.MON$RECORD_DELETES > 0 order by 1");
    std::vector<std::string> tables;
    for (q.ExecQuery(); !q.Eof(); q.Next()) tables.push_back(q.Fields(0).AsString());
    q.Close();
    return tables;
}

std::string Quoted(const std::string& name)
{
    std::string text = "\"";
    for (char c : name) {
        text += c;
        if (c == '"') text += c;
    }
    return text + "\"";
}

}  // namespace

void TidyAfterClose(TCloseRun& run)
{
    TPdmList& list = *run.List;
    if (!list.IsListOpen()) return;
    const std::string step = "Tidying the List";
    run.LogInfo("Close Issue step: " + step);
    if (IVxStatusProgress* progress = run.RunProgress()) {
        progress->AddProgress(step);
        progress->AddInformation("");
    }
    try {
        // Started after the commit: the rows' old versions are no one's any more.
        TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        for (const std::string& table : ChangedTables(list.dbcList, tr)) {
            TVxFBQuery q(list.dbcList, tr);
            q.SetSQL("select count(*) from " + Quoted(table));
            q.ExecQuery();
            q.Close();
        }
        tr.Commit();
    } catch (const std::exception& e) {
        run.LogWarning(std::string("The list was not tidied after the close: ") + e.what());
    }
}

// The rows of a query on a list database, for the tests that check what a
// run left in the list.
#pragma once

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <string>

namespace reporttest {

// The first column of the query's rows, one a line (an empty line for null).
inline std::string FirstColumnRows(const std::string& listFile, const std::string& sql)
{
    TVxFBDatabase db;
    db.DatabaseName = listFile;
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBQuery q(db, tr);
    q.SetSQL(sql);
    std::string rows;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        rows += (q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString()) + "\n";
    q.Close();
    tr.Commit();
    db.Disconnect();
    return rows;
}

}  // namespace reporttest

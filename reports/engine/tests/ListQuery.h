// Queries on a list database, for the tests that set a list up and check
// what a run left in it.
#pragma once

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <initializer_list>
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

// Runs the statements in one committed transaction.
inline void ExecuteOnList(const std::string& listFile, std::initializer_list<const char*> statements)
{
    TVxFBDatabase db;
    db.DatabaseName = listFile;
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBQuery q(db, tr);
    for (const char* sql : statements) {
        q.SetSQL(sql);
        q.ExecQuery();
        q.Close();
    }
    tr.Commit();
    db.Disconnect();
}

}  // namespace reporttest

// What a gathering left in a work table, to check that a reference wrote the
// same rows: their count and a sum of each row's hash.
#pragma once

#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"

#include <string>

namespace benchrows {

// `columns`: the work table's columns that make a row, joined into the hash.
inline std::string Fingerprint(const std::string& listFile, const std::string& table, const std::string& columns)
{
    TPdmList list;
    list.OpenList(listFile);
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.ParamCheck = false;
    q.SetSQL("select count(*), coalesce(sum(mod(hash(" + columns + "), 1000000007)), 0) from " + table);
    q.ExecQuery();
    const std::string print = std::to_string(q.Fields(0).AsInt64()) + " rows, hash sum " +
                              std::to_string(q.Fields(1).AsInt64());
    q.Close();
    list.ibtList.Commit();
    list.CloseList();
    return print;
}

// Prints whether the reference left the rows the gathering left.
inline void PrintSame(const std::string& gathered, const std::string& reference)
{
    std::printf("  work rows: ours %s; reference %s: %s\n", gathered.c_str(), reference.c_str(),
                gathered == reference ? "the same rows" : "NOT the same rows");
}

}  // namespace benchrows

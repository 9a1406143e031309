// What a close of the committed 500-subscriber fixture wrote, in the form of
// its golden file (testdata/closeissue/close500.golden): "<TABLE> <rows>"
// for each table with a row added, changed or removed; "ARCHIVE <type>
// <lines>" for each archived report of the close; "KEY <name> <value>" for
// each key the close set.
#pragma once

#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "tools/make-close-fixture/ListSql.h"

#include <algorithm>
#include <string>
#include <vector>

namespace closeissuetest {

// The committed fixture's folder: close500.sql and close500.golden.
inline const std::string kCommittedCloseFixture = std::string(VX_SOURCE_DIR) + "/testdata/closeissue/";

// `before` and `after` are list files; `list` opens each in turn and is left closed.
inline std::string CloseSummary(const std::string& before, const std::string& after, TPdmList& list)
{
    const std::vector<std::string> tables = TablesThatDiffer(after, before);
    auto rows = [&](const std::string& file, const std::string& sql) {
        list.OpenList(file);
        std::vector<std::string> out;
        {
            TVxFBQuery q(list.dbcList, list.ibtList);
            q.SetSQL(sql);
            for (q.ExecQuery(); !q.Eof(); q.Next()) {
                std::string row;
                for (int i = 0; i < q.FieldCount(); ++i) row += (i ? " " : "") + q.Fields(i).AsString();
                out.push_back(row);
            }
        }
        list.CloseList();
        return out;
    };
    // The list's identity for its backups is given by the program's opening
    // (a random stamp), not by the close: its row is no part of the summary.
    const std::string notTheIdentity = std::string("KEY_NAME <> '") + TPdmList::kBackupIdentityKey + "'";
    std::string summary;
    for (const std::string& table : tables)
        summary += table + " " +
                   rows(after, "select count(*) from " + table + (table == "TBL_CONFIG" ? " where " + notTheIdentity : ""))
                       .at(0) +
                   "\n";
    for (const std::string& row :
         rows(after, "select coalesce(ALPHA_REPORT_ID, REPORT_TYPE), char_length(REPORT_DATA) - char_length(replace(REPORT_DATA, ascii_char(10), '')) "
              "from TBL_POSTAL_REP_ARCHIVE where cast(CLOSE_DATE as date) = '2026-07-08' order by ALPHA_REPORT_ID, "
              "REPORT_TYPE, POSTAL_REP_ARCHIVE_ID"))
        summary += "ARCHIVE " + row + "\n";
    // The user's and batch's names say who ran it, not what the close did.
    const std::string keys = "select KEY_NAME || ' ' || coalesce(KEY_VALUE, '') from TBL_CONFIG where KEY_NAME not in "
                             "('List.User Name', 'List.Batch Name') and " + notTheIdentity + " order by KEY_NAME";
    const std::vector<std::string> old = rows(before, keys);
    for (const std::string& key : rows(after, keys))
        if (std::find(old.begin(), old.end(), key) == old.end()) summary += "KEY " + key + "\n";
    return summary;
}

}  // namespace closeissuetest

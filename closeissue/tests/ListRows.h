// Every row of a list file, read on a connection of its own, to compare two
// states of one list table by table and row by row. Each row is the text of
// its columns ("NAME=value", in the table's order); the rows of a table are
// sorted, so the order they are read in does not count. The columns named
// in `leftOut` ("TBL_X.COLUMN", or "*.COLUMN" for every table) are not read;
// a table named as "TBL_X.*" is not read at all.
#pragma once

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace closeissuetest {

using TListRows = std::map<std::string, std::vector<std::string>>;

// The list's own tables, by name.
inline std::vector<std::string> UserTableNames(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    std::vector<std::string> names;
    TVxFBQuery q(db, tr);
    q.SetSQL("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
             "and RDB$VIEW_BLR is null order by 1");
    for (q.ExecQuery(); !q.Eof(); q.Next()) names.push_back(q.Fields(0).AsString());
    q.Close();
    return names;
}

// `file` may be a list on a server ("host/port:path"), read with `login`.
inline TListRows ListRows(const std::string& file, const std::set<std::string>& leftOut,
                          const TVxFBLogin& login = DefaultDatabaseLogin())
{
    auto isLeftOut = [&](const std::string& table, const std::string& column) {
        return leftOut.count(table + "." + column) || leftOut.count("*." + column) || leftOut.count(table + ".*");
    };
    TVxFBDatabase db;
    db.DatabaseName = file;
    db.Login = login;
    db.Connect();
    TListRows tables;
    {
        TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(db, tr);
        for (const std::string& table : UserTableNames(db, tr)) {
            if (isLeftOut(table, "*")) continue;
            std::vector<std::string>& rows = tables[table];
            q.SetSQL("select * from " + table);
            for (q.ExecQuery(); !q.Eof(); q.Next()) {
                std::string row;
                for (int i = 0; i < q.FieldCount(); ++i) {
                    if (isLeftOut(table, q.Column(i).Name)) continue;
                    const TVxFBValue value = q.Fields(i).Value();
                    row += (row.empty() ? "" : " ") + q.Column(i).Name + "=" +
                           (value.IsNull() ? std::string("<null>")
                                           : value.GetKind() == TVxFBValue::Kind::Blob ? value.Bytes() : value.AsString());
                }
                rows.push_back(std::move(row));
            }
            q.Close();
            std::sort(rows.begin(), rows.end());
        }
        tr.Commit();
    }
    db.Disconnect();
    return tables;
}

namespace detail {

// A row's text cut into its "NAME=value" columns.
inline std::vector<std::string> Columns(const std::string& row)
{
    std::vector<std::string> columns;
    std::size_t from = 0;
    for (std::size_t at = row.find(" ", 0); from < row.size(); at = row.find(" ", at + 1)) {
        const std::size_t next = at == std::string::npos ? std::string::npos : row.find_first_of(" =", at + 1);
        if (at != std::string::npos && next != std::string::npos && row[next] != '=') continue;
        columns.push_back(row.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return columns;
}

inline std::string Shown(std::string text)
{
    text = text.substr(0, 160);
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

}  // namespace detail

// The rows one state holds and the other does not, table by table: a row
// of the same first column (its key) in both is shown by the columns that
// differ ("COLUMN: expected -> found"); "-" a row only expected, "+" a row
// only found. At most a few rows of each table, with the counts; empty
// when the two are the same.
inline std::string RowDifferences(const TListRows& found, const TListRows& expected)
{
    std::set<std::string> names;
    for (const auto& [table, rows] : found) names.insert(table);
    for (const auto& [table, rows] : expected) names.insert(table);
    const std::vector<std::string> none;
    std::string text;
    for (const std::string& table : names) {
        const auto f = found.find(table), e = expected.find(table);
        const std::vector<std::string>& now = f == found.end() ? none : f->second;
        const std::vector<std::string>& was = e == expected.end() ? none : e->second;
        std::vector<std::string> gone, come;
        std::set_difference(was.begin(), was.end(), now.begin(), now.end(), std::back_inserter(gone));
        std::set_difference(now.begin(), now.end(), was.begin(), was.end(), std::back_inserter(come));
        if (gone.empty() && come.empty()) continue;
        text += table + ": " + std::to_string(gone.size()) + " rows only expected, " + std::to_string(come.size()) +
                " rows only found\n";
        std::map<std::string, std::vector<std::string>> changed;  // key -> "COLUMN: was -> now"
        std::map<std::string, std::string> goneByKey;
        for (const std::string& row : gone) goneByKey[detail::Columns(row).at(0)] = row;
        std::vector<std::string> onlyFound;
        for (const std::string& row : come) {
            const std::vector<std::string> cNow = detail::Columns(row);
            const auto old = goneByKey.find(cNow.at(0));
            if (old == goneByKey.end()) {
                onlyFound.push_back(row);
                continue;
            }
            const std::vector<std::string> cWas = detail::Columns(old->second);
            for (std::size_t i = 0; i < cNow.size() && i < cWas.size(); ++i)
                if (cNow[i] != cWas[i]) changed[cNow[0]].push_back(cWas[i] + " -> " + cNow[i].substr(cNow[i].find('=') + 1));
            goneByKey.erase(old);
        }
        std::map<std::string, int> byColumn;  // how many rows changed each column
        for (const auto& [key, columns] : changed)
            for (const std::string& c : columns) ++byColumn[c.substr(0, c.find('='))];
        for (const auto& [column, count] : byColumn) text += "  " + column + " changed in " + std::to_string(count) + " rows\n";
        int shown = 0;
        for (const auto& [key, columns] : changed) {
            if (++shown > 3) break;
            text += "  " + key + ":";
            for (const std::string& c : columns) text += " " + detail::Shown(c) + ";";
            text += "\n";
        }
        shown = 0;
        for (const auto& [key, row] : goneByKey)
            if (++shown <= 3) text += "  - " + detail::Shown(row) + "\n";
        shown = 0;
        for (const std::string& row : onlyFound)
            if (++shown <= 3) text += "  + " + detail::Shown(row) + "\n";
    }
    return text;
}

}  // namespace closeissuetest

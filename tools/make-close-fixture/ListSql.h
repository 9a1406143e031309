// The rows a list holds beyond the template it was restored from, as SQL
// that turns a fresh copy of the template into the same list: one
// `update or insert ... matching (key)` per new or changed row, a delete
// per template row the list dropped, then the generators. Used to commit
// a fixture list as text and to build it again from that text.
//
// CTIME and MTIME are left out: the database stamps them when the rows are
// replayed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Raises EVxException (or a database error) when a list cannot be read.
void WriteListDifferenceSql(const std::string& list, const std::string& templateList, std::ostream& out);

// The tables in which `list` and the template hold different rows, by name.
std::vector<std::string> TablesThatDiffer(const std::string& list, const std::string& templateList);

// Runs the statements of `sqlFile` (as WriteListDifferenceSql writes them)
// on `list` in one transaction; nothing is kept when one fails.
void ApplyListSql(const std::string& list, const std::string& sqlFile);

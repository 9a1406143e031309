// The list as SQL beside its template (see ListSql.h).
#include "tools/make-close-fixture/ListSql.h"

#include "base/VxCalendar.h"
#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "tools/make-sample-list/ListGenerators.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Compares two lists table by table and writes the difference as a script, and runs such a script
// on a list. TablesOf reads the tables' shapes from the system tables of the first list,
// TList::Rows turns the rows of both into SQL literals, and WriteTable compares those texts and
// builds statements from them. Values are thus compared in the form in which they are written.
// Statements later splits the script at the semicolon and line end that the writers put after each
// statement, so the two sides must change together.
struct TTableShape {
    std::string name;
    std::vector<std::string> columns;  // stored columns, CTIME and MTIME left out
    std::vector<bool> hasDefault;      // by column
    std::vector<int> key;              // indexes into columns; empty: no primary key
};

// Tables whose rows the database writes itself (the change log's triggers),
// or that hold only time stamps.
bool WrittenByTheDatabase(const TTableShape& table)
{
    return table.name == "TBL_CHANGE_LOG" || table.columns.empty();
}

// One table's rows: the key's literals → the row's literals. Rows of a
// table without a key are keyed by all their literals.
using TRows = std::map<std::string, std::vector<std::string>>;

// Holds one connection and one transaction for its whole life, so that the reads of a list share a
// transaction and ApplyListSql can commit its script as one piece.
class TList {
public:
    explicit TList(const std::string& file)
    {
        db_.DatabaseName = file;
        db_.Connect();
        tr_ = std::make_unique<TVxFBTransaction>(db_);
    }
    ~TList()
    {
        // The transaction has to go before the connection it runs on. Left to the member
        // destructors, it would go only after Disconnect.
        tr_.reset();
        db_.Disconnect();
    }

    // Gives the first field of each row. Firebird pads the names in its system tables with blanks,
    // which would spoil comparisons such as the one between key and column names in TablesOf.
    std::vector<std::string> Column(const std::string& sql, const std::string& table = {})
    {
        TVxFBQuery q(db_, *tr_);
        q.SetSQL(sql);
        // Binds :T just for the queries that have it; the generator and table lists are read
        // without a table.
        if (!table.empty()) q.ParamByName("T").SetAsString(table);
        std::vector<std::string> values;
        for (q.ExecQuery(); !q.Eof(); q.Next()) values.push_back(Trimmed(q.Fields(0).AsString()));
        return values;
    }

    TRows Rows(const TTableShape& table);
    TVxFBDatabase& Database() { return db_; }
    TVxFBTransaction& Transaction() { return *tr_; }

private:
    static std::string Trimmed(std::string text)
    {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    TVxFBDatabase db_;
    std::unique_ptr<TVxFBTransaction> tr_;
};

std::string Quoted(const std::string& text)
{
    // A quote inside the text is doubled: O'Neil becomes 'O''Neil'. Statements counts on this to
    // see where a string ends.
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "x'";
    // Read as unsigned, because a negative char would index outside the digits. The byte 0xAF
    // gives A, then F.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + "'";
}

std::string DateLiteral(TDateTime value, bool withTime)
{
    const VxDateParts d = DecodeDate(value);
    char buf[40];
    if (!withTime) {
        std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d'", d.year, d.month, d.day);
    } else {
        const VxTimeParts t = DecodeTime(value);
        std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02d:%02d:%02d.%03d'", d.year, d.month, d.day, t.hour, t.minute,
                      t.second, t.msec);
    }
    return buf;
}

// A value as an SQL literal that reads back as the same value.
std::string Literal(const TVxFBValue& value, const TVxFBColumn& column)
{
    using K = TVxFBValue::Kind;
    // Numbers and null stand bare, text is quoted. A text value that reads null therefore comes
    // out as 'null' with its quotes, and the bare null that later code tests for is a real one.
    switch (value.GetKind()) {
    case K::Null: return "null";
    case K::Integer:
    case K::Decimal:
    case K::Double: return value.AsString();
    case K::Date: return DateLiteral(value.AsDateTime(), false);
    case K::TimeStamp: return DateLiteral(value.AsDateTime(), true);
    case K::Time: return Quoted(value.AsString());
    case K::Blob:
        if (column.IsBlob() && !column.IsTextBlob()) return Hex(value.Bytes());
        return Quoted(value.Bytes());
    case K::Text:
    case K::BlobId: break;
    }
    return Quoted(value.AsString());
}

std::string Joined(const std::vector<std::string>& items, const std::string& separator)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? separator : "") + items[i];
    return out;
}

// Reads each row as literals in the order of table.columns, which the callers index by the same
// positions. The shape may come from another list, so this one needs the same table and columns.
TRows TList::Rows(const TTableShape& table)
{
    std::vector<std::string> order;
    for (int k : table.key) order.push_back(table.columns[static_cast<std::size_t>(k)]);
    TVxFBQuery q(db_, *tr_);
    q.SetSQL("select " + Joined(table.columns, ", ") + " from " + table.name +
             (order.empty() ? std::string() : " order by " + Joined(order, ", ")));
    std::vector<std::vector<std::string>> read;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < q.FieldCount(); ++i) row.push_back(Literal(q.Fields(i).Value(), q.Column(i)));
        read.push_back(std::move(row));
    }
    // Sorting makes the numbers added below depend on the rows alone, not on the order in which
    // the database returns them; otherwise equal tables could compare as different.
    if (table.key.empty()) std::sort(read.begin(), read.end());  // keyless rows in an order of their own
    TRows rows;
    for (auto& row : read) {
        std::vector<std::string> key;
        for (int k : table.key) key.push_back(row[static_cast<std::size_t>(k)]);
        std::string id = Joined(table.key.empty() ? row : key, ", ");
        // Two equal rows (1, 'A') become the keys "1, 'A'#0" and "1, 'A'#1". Without the number
        // the map would drop the second.
        if (table.key.empty()) id += "#" + std::to_string(rows.size());  // twins stay apart
        rows.emplace(std::move(id), std::move(row));
    }
    return rows;
}

std::vector<TTableShape> TablesOf(TList& list)
{
    std::vector<TTableShape> tables;
    // User tables by name; views are left out, as they hold no rows of their own.
    for (const std::string& name : list.Column("select RDB$RELATION_NAME from RDB$RELATIONS where "
                                               "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by 1")) {
        TTableShape table {name, {}, {}, {}};
        for (const std::string& column :
             list.Column("select trim(r.RDB$FIELD_NAME) || iif(r.RDB$DEFAULT_SOURCE is null and f.RDB$DEFAULT_SOURCE is null, "
                         "'', ' D') from RDB$RELATION_FIELDS r join RDB$FIELDS f on "
                         "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = :T and "
                         "f.RDB$COMPUTED_BLR is null order by r.RDB$FIELD_POSITION",
                         name)) {
            // The query adds " D" to the name of a column that has a default, its own or its
            // domain's, so one text carries both facts: "STATE D" is the column STATE with a
            // default.
            const bool hasDefault = column.ends_with(" D");
            const std::string field = hasDefault ? column.substr(0, column.size() - 2) : column;
            if (field == "CTIME" || field == "MTIME") continue;
            table.columns.push_back(field);
            table.hasDefault.push_back(hasDefault);
        }
        // Key columns are kept as positions in table.columns, in the order of the key's index.
        for (const std::string& key :
             list.Column("select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS s on "
                         "s.RDB$INDEX_NAME = c.RDB$INDEX_NAME where c.RDB$RELATION_NAME = :T and "
                         "c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' order by s.RDB$FIELD_POSITION",
                         name))
            for (std::size_t i = 0; i < table.columns.size(); ++i)
                if (table.columns[i] == key) table.key.push_back(static_cast<int>(i));
        if (!WrittenByTheDatabase(table)) tables.push_back(std::move(table));
    }
    return tables;
}

std::string KeyCondition(const TTableShape& table, const std::vector<std::string>& row)
{
    // "= null" is never true in SQL, so a null needs "is null".
    std::vector<std::string> parts;
    for (int k : table.key) {
        const auto i = static_cast<std::size_t>(k);
        parts.push_back(table.columns[i] + (row[i] == "null" ? " is null" : " = " + row[i]));
    }
    return Joined(parts, " and ");
}

// A row as one statement. Null columns without a default are left out of a
// new row: they read null all the same. A changed row names every column.
std::string InsertStatement(const TTableShape& table, const std::vector<std::string>& row, bool newRow)
{
    std::vector<std::string> keyColumns;
    for (int k : table.key) keyColumns.push_back(table.columns[static_cast<std::size_t>(k)]);
    std::vector<std::string> columns, values;
    for (std::size_t i = 0; i < row.size(); ++i) {
        // A null column that has a default must be named, or the database would fill in the
        // default instead of null.
        if (newRow && row[i] == "null" && !table.hasDefault[i]) continue;
        columns.push_back(table.columns[i]);
        values.push_back(row[i]);
    }
    // With the key ID this gives "update or insert into T (ID, NAME) values (1, 'A') matching
    // (ID);", which works whether or not the row exists. Without a key there is nothing to match,
    // so it is a plain insert.
    return (table.key.empty() ? "insert into " : "update or insert into ") + table.name + " (" +
           Joined(columns, ", ") + ") values (" + Joined(values, ", ") + ")" +
           (table.key.empty() ? std::string() : " matching (" + Joined(keyColumns, ", ") + ")") + ";\n";
}

// A table without a key: its rows cannot be told from their twins, so a
// table that differs is emptied and written whole.
void WriteKeylessTable(const TTableShape& table, const TRows& list, const TRows& base, std::ostream& out)
{
    if (list == base) return;
    // The delete keeps the template's rows from standing beside the list's full set; an empty
    // template table needs none.
    if (!base.empty()) out << "delete from " << table.name << ";\n";
    for (const auto& entry : list) out << InsertStatement(table, entry.second, true);
}

void WriteTable(const TTableShape& table, const TRows& list, const TRows& base, std::ostream& out)
{
    if (table.key.empty()) return WriteKeylessTable(table, list, base, out);
    // Deletes come before the inserts, so a new row can take over a unique value that a dropped
    // row held.
    for (const auto& [key, row] : base)
        if (!list.count(key)) out << "delete from " << table.name << " where " << KeyCondition(table, row) << ";\n";
    // The map orders keys as text, so key 10 is written before key 2, the same way on each run.
    for (const auto& [key, row] : list) {
        const auto same = base.find(key);
        if (same == base.end() || same->second != row) out << InsertStatement(table, row, same == base.end());
    }
}

// The statements of a script: ";" then a line end, outside quotes.
std::vector<std::string> Statements(const std::string& text)
{
    std::vector<std::string> statements;
    std::string current;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A doubled quote flips the flag twice and leaves it as it was, so 'O''Neil' stays one
        // string.
        if (c == '\'') quoted = !quoted;
        // A semicolon inside a string or in the middle of a line does not end a statement. The
        // line end must be a bare "\n": after ";\r\n" the statement would run on. The extra ++i
        // skips that line end.
        if (!quoted && c == ';' && (i + 1 == text.size() || text[i + 1] == '\n')) {
            statements.push_back(current);
            current.clear();
            ++i;
            continue;
        }
        if (current.empty() && !quoted && (c == '\n' || c == ' ')) continue;
        current += c;
    }
    // Catches a script that was cut short or has an open quote.
    if (!current.empty()) throw EVxException("The script ends inside a statement: " + current.substr(0, 80));
    return statements;
}

}  // namespace

void WriteListDifferenceSql(const std::string& listFile, const std::string& templateFile, std::ostream& out)
{
    TList list(listFile);
    TList base(templateFile);
    // Shapes come from the list alone and are used to read both files.
    for (const TTableShape& table : TablesOf(list)) WriteTable(table, list.Rows(table), base.Rows(table), out);
    for (const std::string& generator :
         list.Column("select RDB$GENERATOR_NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1")) {
        // A step of 0 reads the generator without moving it.
        const std::string value = list.Column("select gen_id(" + generator + ", 0) from RDB$DATABASE").at(0);
        // If the list stands at 520 and the replayed copy at 500, the statement adds 20; if the
        // copy is already at 530, maxvalue turns -10 into 0.
        if (value != base.Column("select gen_id(" + generator + ", 0) from RDB$DATABASE").at(0))
            // Only ever forward: numbers the replay drew itself stay taken.
            out << "select gen_id(" << generator << ", maxvalue(0, " << value << " - gen_id(" << generator
                << ", 0))) from RDB$DATABASE;\n";
    }
}

std::vector<std::string> TablesThatDiffer(const std::string& listFile, const std::string& templateFile)
{
    TList list(listFile);
    TList base(templateFile);
    std::vector<std::string> names;
    // The same comparison as for the script, so CTIME, MTIME and the change log do not count.
    // Generators are not compared.
    for (const TTableShape& table : TablesOf(list))
        if (list.Rows(table) != base.Rows(table)) names.push_back(table.name);
    return names;
}

void ApplyListSql(const std::string& listFile, const std::string& sqlFile)
{
    // Binary mode keeps line ends inside quoted text exactly as they were written.
    std::ifstream in(sqlFile, std::ios::binary);
    if (!in) throw EVxException("Unable to read " + sqlFile);
    std::ostringstream text;
    text << in.rdbuf();
    TList list(listFile);
    TVxFBQuery q(list.Database(), list.Transaction());
    // The whole script is split before the first statement runs, so a cut-off file raises before
    // it changes a row.
    for (const std::string& statement : Statements(text.str())) {
        q.SetSQL(statement);
        q.ExecQuery();
        q.Close();
    }
    // A replay of an older difference may leave generators behind its ids.
    MoveGeneratorsPastIds(list.Database(), list.Transaction());
    // The single commit, reached only when each statement and the generator step went through.
    list.Transaction().Commit();
}

// TVxNamedDataSets: datasets made by name from a statement table, with the
// write statements of editing datasets made from the catalogue (see
// VxNamedDataSets.h).
#include "session/list/VxNamedDataSets.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBQuery.h"

namespace {

// Builds datasets on demand from a table of definitions and keeps each under its name until Clear.
// Get looks among those already made, then among the definitions, and for a definition with a
// write table has MakeWriteStatements derive the SQL. That step asks the database's system tables
// for the columns and the primary key through FirstColumn, and Joined turns the name lists into
// SQL text.
std::vector<std::string> FirstColumn(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& sql,
                                     const std::string& table)
{
    TVxFBQuery q(db, tr);
    q.SetSQL(sql);
    q.ParamByName("T").SetAsString(table);
    q.ExecQuery();
    std::vector<std::string> values;
    for (; !q.Eof(); q.Next())
        values.push_back(q.Fields(0).AsString());
    q.Close();
    return values;
}

// Items A and B with before ":" and separator ", " give ":A, :B"; an empty list gives an empty
// text.
std::string Joined(const std::vector<std::string>& items, const std::string& before, const std::string& separator)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : separator) + before + item;
    return text;
}

}  // namespace

// The database, the transactions and the definition rows are referred to, not copied, so they must
// outlive this object.
TVxNamedDataSets::TVxNamedDataSets(TVxFBDatabase& db, std::vector<TVxFBTransaction*> transactions,
                                   std::span<const TVxDataSetDef> defs)
    : db_(db), transactions_(std::move(transactions)), defs_(defs)
{
}

TVxNamedDataSets::~TVxNamedDataSets() { Clear(); }

const TVxDataSetDef* TVxNamedDataSets::Definition(const std::string& name) const
{
    for (const auto& def : defs_)
        if (name == def.Name)
            return &def;
    return nullptr;
}

bool TVxNamedDataSets::Knows(const std::string& name) const { return Definition(name) != nullptr; }

TVxFBDataSet& TVxNamedDataSets::Get(const std::string& name)
{
    // A repeated call returns the same object; the reference holds until Clear.
    if (auto it = made_.find(name); it != made_.end())
        return *it->second;
    const TVxDataSetDef* def = Definition(name);
    if (!def)
        throw EVxException("The data module has no dataset " + name);
    auto ds = std::make_unique<TVxFBDataSet>(db_, *transactions_.at(def->Transaction));
    ds->SelectSQL = def->SelectSQL;
    if (def->WriteTable)
        MakeWriteStatements(*ds, *def);
    TVxFBDataSet& made = *ds;
    // Stored before OnCreate runs, so a handler that asks for the same name gets this dataset
    // instead of making a second one. If making the statements raised, nothing was stored and a
    // later call starts afresh.
    made_.emplace(name, std::move(ds));
    if (OnCreate)
        OnCreate(name, made);
    return made;
}

void TVxNamedDataSets::Clear()
{
    for (auto& [name, ds] : made_)
        if (ds->Active())
            ds->Close();
    made_.clear();
}

void TVxNamedDataSets::MakeWriteStatements(TVxFBDataSet& ds, const TVxDataSetDef& def)
{
    TVxFBTransaction& tr = *transactions_.at(def.Transaction);
    const std::string table = def.WriteTable;
    // Computed columns are left out because the database does not accept values for them.
    const std::vector<std::string> columns = FirstColumn(
        db_, tr,
        "select rf.RDB$FIELD_NAME from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "where rf.RDB$RELATION_NAME = :T and f.RDB$COMPUTED_BLR is null order by rf.RDB$FIELD_POSITION",
        table);
    if (columns.empty())
        throw EVxException("The table " + table + " does not exist in this database");
    const std::vector<std::string> key = FirstColumn(
        db_, tr,
        "select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS s "
        "on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME where c.RDB$RELATION_NAME = :T "
        "and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' order by s.RDB$FIELD_POSITION",
        table);

    ds.InsertSQL = "insert into " + table + " (" + Joined(columns, "", ", ") + ") values (" +
                   Joined(columns, ":", ", ") + ")";
    // Without a primary key no single row can be named, so only the insert statement is set.
    if (key.empty())
        return;
    std::vector<std::string> assignments, where;
    for (const auto& c : columns)
        assignments.push_back(c + " = :" + c);
    for (const auto& k : key)
        where.push_back(k + " = :OLD_" + k);
    const std::string condition = " where " + Joined(where, "", " and ");
    // With columns ID and NAME and key ID, table T gets "update T set ID = :ID, NAME = :NAME where
    // ID = :OLD_ID". The separate old value still finds the row when its key has been edited.
    ds.UpdateSQL = "update " + table + " set " + Joined(assignments, "", ", ") + condition;
    ds.DeleteSQL = "delete from " + table + condition;
    ds.RefreshSQL = "select * from " + table + condition;

    // A generator yields one number, so it can fill only a key of one column.
    if (key.size() != 1)
        return;
    const std::string generator = def.Generator ? def.Generator : "GEN_" + table + "_ID";
    const bool exists = !FirstColumn(db_, tr, "select RDB$GENERATOR_NAME from RDB$GENERATORS where RDB$GENERATOR_NAME = :T",
                                     generator)
                             .empty();
    if (exists) {
        ds.KeyField = key.front();
        ds.GeneratorName = generator;
    }
}

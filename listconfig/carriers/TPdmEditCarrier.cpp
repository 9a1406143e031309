/*
 * Sets up the data an edit dialog works on: datasets over the carrier table, the defaults and the
 * statistics, tied to one transaction that the object owns. The constructor builds the SQL from
 * the carrier kind and reads the column names from the database, so that the write statements
 * follow the table as it is. SetCarrier then points both statistics datasets at one carrier. The
 * lookup methods run short queries in the same transaction, so they also see rows the dialog has
 * posted but not committed.
 */
#include "listconfig/carriers/TPdmEditCarrier.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBValue.h"
#include "session/list/TPdmList.h"

namespace {

// The Firebird catalog pads names with blanks, hence the trim. The table name must match the
// stored one, which is upper case for a table created without quotes; a name with no match gives
// an empty list.
std::vector<std::string> TableColumns(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& table)
{
    TVxFBQuery q(db, tr);
    q.SetSQL("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T "
             "order by RDB$FIELD_POSITION");
    q.ParamByName("T").SetAsString(table);
    std::vector<std::string> columns;
    for (q.ExecQuery(); !q.Eof(); q.Next()) columns.push_back(q.Fields(0).AsString());
    q.Close();
    return columns;
}

}  // namespace

void SetTableStatements(TVxFBDataSet& ds, TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& table,
                        const std::string& key)
{
    std::string names, values, sets;
    for (const std::string& column : TableColumns(db, tr, table)) {
        names += (names.empty() ? "" : ", ") + column;
        values += (values.empty() ? ":" : ", :") + column;
        // The key stays out of the set list, so an update leaves a row's key alone. For table T
        // with key K and column A it reads "update T set A = :A where K = :OLD_K".
        if (column != key) sets += (sets.empty() ? "" : ", ") + column + " = :" + column;
    }
    ds.InsertSQL = "insert into " + table + " (" + names + ") values (" + values + ")";
    ds.UpdateSQL = "update " + table + " set " + sets + " where " + key + " = :OLD_" + key;
    ds.DeleteSQL = "delete from " + table + " where " + key + " = :OLD_" + key;
    ds.RefreshSQL = "select * from " + table + " where " + key + " = :OLD_" + key;
}

TPdmEditCarrier::TPdmEditCarrier(TVxFBDatabase& db, const TCarrierKind& kind)
    : ibtEdit(db), fdsCarrier(db, ibtEdit), fdsDefCDRA(db, ibtEdit), fdsStats(db, ibtEdit),
      fdsLastClosed(db, ibtEdit), db_(db), kind_(kind)
{
    const std::string table = kind.table, key = kind.key;
    fdsCarrier.Name = "fdsCarrier";
    fdsCarrier.SelectSQL = kind.type == TCarrierType::Route
                               ? "select * from " + table + " where " + key + " = :" + key
                               : "select * from " + table + " order by " + key;
    SetTableStatements(fdsCarrier, db, ibtEdit, table, key);
    fdsCarrier.BeforePost = [](TVxFBDataSet& ds) { TrimStringFields(ds); };
    fdsDefCDRA.Name = "fdsDefCDRA";
    fdsDefCDRA.SelectSQL = "select * from TBL_CDRA_DEFAULT order by CDRA_DEFAULT_ID";
    const std::string stats = kind.statsTable, statsKey = kind.statsKey, date = kind.statsDate;
    // Ends in a comma because each dataset adds its own tie-breaker: with keys 7 and 9 on one
    // date, fdsStats lists 9 first and fdsLastClosed 7.
    const std::string where = " where " + std::string(kind.statsCarrier) + " = :CARRIER order by " + date + " desc, ";
    fdsStats.Name = "fdsStats";
    fdsStats.SelectSQL = "select * from " + stats + where + statsKey + " desc";
    fdsLastClosed.Name = "fdsLastClosed";
    fdsLastClosed.SelectSQL = "select * from " + stats + where + statsKey;
    SetTableStatements(fdsLastClosed, db, ibtEdit, stats, statsKey);
    SetCarrier(0);
    // The catalog queries above ran in ibtEdit; ending it here lets the dialog begin with no
    // transaction open.
    if (ibtEdit.InTransaction()) ibtEdit.Rollback();
}

void TPdmEditCarrier::SetCarrier(int carrier)
{
    carrier_ = carrier;
    for (TVxFBDataSet* ds : {&fdsStats, &fdsLastClosed}) {
        // A dataset that was open is reopened to fetch the new carrier's rows; a closed one only
        // gets the parameter and stays closed.
        const bool open = ds->Active();
        if (open) ds->Close();
        ds->ParamByName("CARRIER").SetValue(TVxFBValue::FromInt(carrier));
        if (open) ds->Open();
    }
}

std::vector<int> TPdmEditCarrier::UsedIds()
{
    TVxFBQuery q(db_, ibtEdit);
    q.SetSQL(std::string("select ") + kind_.key + " from " + kind_.table + " order by " + kind_.key);
    std::vector<int> ids;
    for (q.ExecQuery(); !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
    q.Close();
    return ids;
}

std::vector<std::pair<int, std::string>> TPdmEditCarrier::Lookup(const char* table, const char* key)
{
    TVxFBQuery q(db_, ibtEdit);
    q.SetSQL(std::string("select ") + key + ", DESCRIPTION from " + table + " order by " + key);
    std::vector<std::pair<int, std::string>> rows;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        rows.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? std::string() : q.Fields(1).AsString());
    q.Close();
    return rows;
}

std::vector<std::pair<int, std::string>> TPdmEditCarrier::ContractorNames()
{
    TVxFBQuery q(db_, ibtEdit);
    // In SQL, joining a null gives null, which is what the COALESCE calls catch: last name L and
    // first name F give "L, F", F alone gives "F". Equal names are ordered by number.
    q.SetSQL("select TBL.CONTRACTOR_ID, COALESCE(TBL.NAME_LAST || COALESCE(', ' || TBL.NAME_FIRST, ''), "
             "COALESCE(TBL.NAME_FIRST, '')) || COALESCE(TBL.NAME_COMPANY, '') as NAME from TBL_CONTRACTOR TBL "
             "order by 2, 1");
    std::vector<std::pair<int, std::string>> rows;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        rows.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? std::string() : q.Fields(1).AsString());
    q.Close();
    return rows;
}

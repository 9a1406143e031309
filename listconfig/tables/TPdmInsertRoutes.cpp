/*
 * Sets up the SQL for editing a list's inserts and the routes and sublists each one goes to, and
 * answers the lookups and counts around them. The three datasets share one transaction, so their
 * edits commit or roll back together. TBL_INSERT_ROUTE is split between two of them by code: codes
 * that begin with S are sublist applications, the others coverage, and SelectInsert points both at
 * the same insert. The counts and the sublist list read in that transaction too and so see its
 * uncommitted changes, while ReadInsertsGrid opens its own and sees committed rows.
 */
#include "listconfig/tables/TPdmInsertRoutes.h"

#include "platform/fb/TVxFBQuery.h"

#include <algorithm>

namespace {

// A null field reads as empty text, so a null flag compares unequal to "T" and counts as off.
std::string TextOf(TVxFBQuery& query, const char* field)
{
    auto value = query.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

// A new key takes effect when the SELECT runs again, so an open dataset is closed, given the key
// and reopened. A closed one only gets the parameter and stays closed.
void Reparam(TVxFBDataSet& rows, int key)
{
    const bool active = rows.Active();
    if (active) rows.Close();
    rows.ParamByName("INSERT_ID").SetAsInteger(key);
    if (active) rows.Open();
}

}  // namespace

TPdmInsertRoutes::TPdmInsertRoutes(TVxFBDatabase& db, TVxFBDataSet* routeTypes)
    : ibtInserts(db, TVxFBTransaction::Mode::ReadWrite),
      fdsInserts(db, ibtInserts),
      fdsInsertRoutes(db, ibtInserts),
      fdsInsertSublists(db, ibtInserts),
      db_(db)
{
    fdsInserts.Name = "fdsInserts";
    fdsInserts.SelectSQL = "select INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG, SMART_SAMPLE "
                           "from TBL_INSERT order by INSERT_ID";
    // SMART_SAMPLE is selected for display but neither inserted nor updated, so edits through this
    // dataset leave it as it is.
    fdsInserts.InsertSQL = "insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) "
                           "values (:INSERT_ID, :NAME, :WEIGHT, :NP_ACTIVE_FLAG, :SHOPPER_ACTIVE_FLAG)";
    fdsInserts.UpdateSQL = "update TBL_INSERT set NAME = :NAME, WEIGHT = :WEIGHT, NP_ACTIVE_FLAG = :NP_ACTIVE_FLAG, "
                           "SHOPPER_ACTIVE_FLAG = :SHOPPER_ACTIVE_FLAG where INSERT_ID = :OLD_INSERT_ID";
    fdsInserts.DeleteSQL = "delete from TBL_INSERT where INSERT_ID = :OLD_INSERT_ID";
    fdsInserts.RefreshSQL = "select INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG, SMART_SAMPLE "
                            "from TBL_INSERT where INSERT_ID = :OLD_INSERT_ID";
    fdsInserts.SetAutoKey("TBL_INSERT", "INSERT_ID");

    // Both route datasets write the same table by the same key, so they share these statements.
    // The update leaves INSERT_ID out: an edited row stays with its insert.
    auto routeStatements = [](TVxFBDataSet& rows) {
        rows.InsertSQL = "insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, INSERT_ID, ROUTE_CODE, CARRT) "
                         "values (:INSERT_ROUTE_ID, :INSERT_ID, :ROUTE_CODE, :CARRT)";
        rows.UpdateSQL = "update TBL_INSERT_ROUTE set ROUTE_CODE = :ROUTE_CODE, CARRT = :CARRT "
                         "where INSERT_ROUTE_ID = :OLD_INSERT_ROUTE_ID";
        rows.DeleteSQL = "delete from TBL_INSERT_ROUTE where INSERT_ROUTE_ID = :OLD_INSERT_ROUTE_ID";
        rows.SetAutoKey("TBL_INSERT_ROUTE", "INSERT_ROUTE_ID");
    };
    fdsInsertRoutes.Name = "fdsInsertRoutes";
    fdsInsertRoutes.SelectSQL = "select INSERT_ROUTE_ID, INSERT_ID, ROUTE_CODE, CARRT from TBL_INSERT_ROUTE "
                                "where INSERT_ID = :INSERT_ID and ROUTE_CODE not like 'S%' order by ROUTE_CODE, CARRT";
    routeStatements(fdsInsertRoutes);
    fdsInsertSublists.Name = "fdsInsertSublists";
    // The digits after the S are the sublist number: S004 gives 4, which finds the name. The left
    // join keeps an application whose sublist is gone, with a null NAME.
    fdsInsertSublists.SelectSQL =
        "select R.INSERT_ROUTE_ID, R.INSERT_ID, R.ROUTE_CODE, R.CARRT, S.NAME from TBL_INSERT_ROUTE R "
        "left join TBL_SUBLIST S on S.SUBLIST_ID = cast(substring(R.ROUTE_CODE from 2 for 3) as integer) "
        "where R.INSERT_ID = :INSERT_ID and R.ROUTE_CODE like 'S%' order by R.ROUTE_CODE, R.CARRT";
    routeStatements(fdsInsertSublists);
    // The datasets are still closed here, so this only binds a first INSERT_ID.
    SelectInsert(0);

    if (routeTypes) {
        routeTypes->ParamByName("PARAMETER").SetAsString("Z");  // every type
        routeTypes->Open();
        for (routeTypes->First(); !routeTypes->Eof(); routeTypes->Next()) {
            const std::string key = routeTypes->Fields(0).AsString();
            // The first character of the key is the code; a row with an empty key has none and is
            // skipped.
            if (!key.empty()) RouteTypes.emplace_back(key[0], routeTypes->Fields(1).AsString());
        }
        routeTypes->Close();
        std::sort(RouteTypes.begin(), RouteTypes.end());
    }
}

void TPdmInsertRoutes::SelectInsert(int insert)
{
    Reparam(fdsInsertRoutes, insert);
    Reparam(fdsInsertSublists, insert);
}

std::vector<TInsertRow> TPdmInsertRoutes::ReadInsertsGrid()
{
    std::vector<TInsertRow> rows;
    TVxFBTransaction tr(db_, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery query(db_, tr);
    query.SetSQL("select INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG, SMART_SAMPLE from TBL_INSERT "
                 "order by INSERT_ID");
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        TInsertRow row;
        row.id = query.FieldByName("INSERT_ID").AsInteger();
        row.name = TextOf(query, "NAME");
        row.weight = query.FieldByName("WEIGHT").IsNull() ? 0 : query.FieldByName("WEIGHT").AsDouble();
        row.newspaper = TextOf(query, "NP_ACTIVE_FLAG") == "T";
        row.shopper = TextOf(query, "SHOPPER_ACTIVE_FLAG") == "T";
        row.smartSample = TextOf(query, "SMART_SAMPLE") == "T";
        rows.push_back(row);
    }
    query.Close();
    tr.Commit();
    return rows;
}

std::vector<std::pair<int, std::string>> TPdmInsertRoutes::Sublists()
{
    std::vector<std::pair<int, std::string>> sublists;
    TVxFBQuery query(db_, ibtInserts);
    query.SetSQL("select SUBLIST_ID, NAME from TBL_SUBLIST order by SUBLIST_ID");
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        const int id = query.FieldByName("SUBLIST_ID").AsInteger();
        char code[8];
        // Pads to three digits, so sublist 4 becomes S004, the same form that fdsInsertSublists
        // takes apart in its join.
        std::snprintf(code, sizeof code, "S%03d", id);
        sublists.emplace_back(id, std::string(code) + " " + TextOf(query, "NAME"));
    }
    query.Close();
    return sublists;
}

// The column name is put into the SQL text because a name cannot be bound as a parameter. It must
// be a column of TBL_INSERT that holds 'T' for on.
int TPdmInsertRoutes::CountActive(const char* flagColumn)
{
    TVxFBQuery query(db_, ibtInserts);
    query.SetSQL(std::string("select count(*) from TBL_INSERT where ") + flagColumn + " = 'T'");
    query.ExecQuery();
    const int count = query.Fields(0).AsInteger();
    query.Close();
    return count;
}

int TPdmInsertRoutes::CountCoverage(int insert, const std::string& code, const std::string& carrierRoute)
{
    TVxFBQuery query(db_, ibtInserts);
    // In SQL a comparison with null is never true, so rows without a carrier route need "is null".
    // That statement has no CARRT parameter, which is why the binding below depends on the same
    // test.
    query.SetSQL(carrierRoute.empty() ? "select count(*) from TBL_INSERT_ROUTE where INSERT_ID = :INSERT_ID "
                                        "and ROUTE_CODE = :ROUTE_CODE and CARRT is null"
                                      : "select count(*) from TBL_INSERT_ROUTE where INSERT_ID = :INSERT_ID "
                                        "and ROUTE_CODE = :ROUTE_CODE and CARRT = :CARRT");
    query.ParamByName("INSERT_ID").SetAsInteger(insert);
    query.ParamByName("ROUTE_CODE").SetAsString(code);
    if (!carrierRoute.empty()) query.ParamByName("CARRT").SetAsString(carrierRoute);
    query.ExecQuery();
    const int count = query.Fields(0).AsInteger();
    query.Close();
    return count;
}

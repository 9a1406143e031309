/*
 * Holds the data sets behind the route editors, all in one transaction, so they see each other's
 * posted changes before a commit. Choosing a set refills its routes and default drops, and the
 * route then current refills the drop sets. The sets are linked by parameters alone, so SelectSet
 * or SelectRoute has to be called whenever the current row changes.
 */
#include "listconfig/tables/TPdmBDR.h"

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"

namespace {

// An open set is closed and reopened to run with the new key. A closed one stays closed and uses
// the key at its next opening.
void Reparam(TVxFBDataSet& rows, const char* param, int key)
{
    const bool active = rows.Active();
    if (active) rows.Close();
    rows.ParamByName(param).SetAsInteger(key);
    if (active) rows.Open();
}

int KeyOf(TVxFBDataSet& rows, const char* field)
{
    return rows.Active() && !rows.IsEmpty() && !rows.Eof() ? rows.FieldByName(field).AsInteger() : 0;
}

constexpr const char* kDropColumns =
    "BDR_DROP_ID, BDR_ROUTE_ID, BDR_ORDER, DRA_CODE, BDR_AGENT_ID, BDR_RACK_ID, BDR_DELIVERY_ROUTE_ID";

// A drop moves to another route by an update of BDR_ROUTE_ID; no insert or delete statement is
// given here.
void DropStatements(TVxFBDataSet& drops)
{
    drops.UpdateSQL =
        "update TBL_BDR_DROP set BDR_ROUTE_ID = :BDR_ROUTE_ID, BDR_ORDER = :BDR_ORDER, DRA_CODE = :DRA_CODE, "
        "BDR_AGENT_ID = :BDR_AGENT_ID, BDR_RACK_ID = :BDR_RACK_ID, BDR_DELIVERY_ROUTE_ID = :BDR_DELIVERY_ROUTE_ID "
        "where BDR_DROP_ID = :OLD_BDR_DROP_ID";
}

}  // namespace

// The transaction is declared before the data sets in the class, so it is constructed before them
// and destroyed after them.
TPdmBDR::TPdmBDR(TVxFBDatabase& db)
    : ibtBDR(db, TVxFBTransaction::Mode::ReadWrite),
      fdsGridSet(db, ibtBDR),
      fdsGridRoute(db, ibtBDR),
      fdsDrop(db, ibtBDR),
      fdsDefaultDrop(db, ibtBDR),
      fdsResequence(db, ibtBDR),
      db_(db)
{
    fdsGridSet.Name = "fdsGridSet";
    fdsGridSet.SelectSQL =
        "select BDR_SET_ID, NAME, PRINT_DEFAULT_ROUTE from TBL_BDR_SET where BDR_SET_ID > 0 order by BDR_SET_ID";
    fdsGridSet.InsertSQL = "insert into TBL_BDR_SET (BDR_SET_ID, NAME, PRINT_DEFAULT_ROUTE) "
                           "values (:BDR_SET_ID, :NAME, :PRINT_DEFAULT_ROUTE)";
    fdsGridSet.UpdateSQL = "update TBL_BDR_SET set NAME = :NAME, PRINT_DEFAULT_ROUTE = :PRINT_DEFAULT_ROUTE "
                           "where BDR_SET_ID = :OLD_BDR_SET_ID";
    fdsGridSet.DeleteSQL = "delete from TBL_BDR_SET where BDR_SET_ID = :OLD_BDR_SET_ID";

    fdsGridRoute.Name = "fdsGridRoute";
    fdsGridRoute.SelectSQL = "select BDR_ROUTE_ID, BDR_SET_ID, BDR_ROUTE_NO, DRIVER_NAME from TBL_BDR_ROUTE "
                             "where BDR_SET_ID = :SET_ID order by BDR_ROUTE_NO";
    fdsGridRoute.InsertSQL = "insert into TBL_BDR_ROUTE (BDR_ROUTE_ID, BDR_SET_ID, BDR_ROUTE_NO, DRIVER_NAME) "
                             "values (:BDR_ROUTE_ID, :BDR_SET_ID, :BDR_ROUTE_NO, :DRIVER_NAME)";
    fdsGridRoute.UpdateSQL = "update TBL_BDR_ROUTE set BDR_SET_ID = :BDR_SET_ID, BDR_ROUTE_NO = :BDR_ROUTE_NO, "
                             "DRIVER_NAME = :DRIVER_NAME where BDR_ROUTE_ID = :OLD_BDR_ROUTE_ID";
    fdsGridRoute.DeleteSQL = "delete from TBL_BDR_ROUTE where BDR_ROUTE_ID = :OLD_BDR_ROUTE_ID";

    fdsDrop.Name = "fdsDrop";
    fdsDrop.SelectSQL = std::string("select ") + kDropColumns +
                        " from TBL_BDR_DROP where BDR_ROUTE_ID = :BDR_ROUTE_ID order by BDR_ORDER, BDR_DROP_ID";
    DropStatements(fdsDrop);

    fdsDefaultDrop.Name = "fdsDefaultDrop";
    fdsDefaultDrop.SelectSQL = std::string("select ") + kDropColumns +
                               " from TBL_BDR_DROP where BDR_ROUTE_ID = :BDR_ROUTE_ID order by BDR_ORDER, BDR_DROP_ID";
    DropStatements(fdsDefaultDrop);

    fdsResequence.Name = "fdsResequence";
    fdsResequence.SelectSQL = "select BDR_DROP_ID, BDR_ORDER from TBL_BDR_DROP where BDR_ROUTE_ID = :BDR_ROUTE_ID "
                              "order by BDR_ORDER, BDR_DROP_ID";
    fdsResequence.UpdateSQL = "update TBL_BDR_DROP set BDR_ORDER = :BDR_ORDER where BDR_DROP_ID = :OLD_BDR_DROP_ID";
    // Nothing is open yet, so this just gives each key parameter the value 0 before the first
    // opening.
    SelectSet(0);
}

void TPdmBDR::SelectSet(int set)
{
    Reparam(fdsGridRoute, "SET_ID", set);
    // Set 3 gives route 97. Without a set the key must be 0, because the formula would give 100, a
    // key NewRouteKey may hand to an ordinary route.
    Reparam(fdsDefaultDrop, "BDR_ROUTE_ID", set > 0 ? DefaultRouteKey(set) : 0);
    if (fdsGridRoute.Active()) fdsGridRoute.FetchAll();
    // Comes last because RouteKey reads the current row of the routes just reopened; with none,
    // the drop sets get key 0.
    SelectRoute(RouteKey());
}

void TPdmBDR::SelectRoute(int route)
{
    Reparam(fdsDrop, "BDR_ROUTE_ID", route);
    Reparam(fdsResequence, "BDR_ROUTE_ID", route);
    if (fdsDrop.Active()) fdsDrop.FetchAll();
}

int TPdmBDR::SetKey() { return KeyOf(fdsGridSet, "BDR_SET_ID"); }
int TPdmBDR::RouteKey() { return KeyOf(fdsGridRoute, "BDR_ROUTE_ID"); }

// A first draw of 7 is followed by a step of 93, which takes the generator to 100; a draw of 100
// or more is used as it is.
int TPdmBDR::NewRouteKey()
{
    const auto key = db_.Gen_Id("GEN_TBL_BDR_ROUTE_ID", 1);
    // Raising the generator itself keeps the next route's key free as well.
    return static_cast<int>(key >= 100 ? key : db_.Gen_Id("GEN_TBL_BDR_ROUTE_ID", 100 - key));
}

// Leaving out the route's own key lets it keep its number: if route 105 alone has number 4, asking
// for 4 with route 105 gives 0, and with another route's key gives 1.
int TPdmBDR::CountRouteNumber(int set, int number, int route)
{
    TVxFBQuery query(db_, ibtBDR);
    query.SetSQL("select COUNT(BDR_ROUTE_ID) as REC_COUNT from TBL_BDR_ROUTE where BDR_SET_ID = :SET_ID "
                 "and BDR_ROUTE_NO = :ROUTE_NO and not BDR_ROUTE_ID = :ROUTE_ID");
    query.ParamByName("SET_ID").SetAsInteger(set);
    query.ParamByName("ROUTE_NO").SetAsInteger(number);
    query.ParamByName("ROUTE_ID").SetAsInteger(route);
    query.ExecQuery();
    const int count = query.Eof() ? 0 : query.Fields(0).AsInteger();
    query.Close();
    return count;
}

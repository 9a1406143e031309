/*
 * Gives four datasets their statements over one read-write transaction, so a district, its drops
 * and their renumbering are committed or rolled back together. The constructor ends by setting the
 * route parameters to 0. After that SelectDistrict moves the district row and both drop datasets
 * to a new key, while SelectDrops moves the drop datasets alone. fdsGridSD has no parameter, and
 * neither call touches it.
 */
#include "listconfig/tables/TPdmSD.h"

TPdmSD::TPdmSD(TVxFBDatabase& db)
    : ibtSD(db, TVxFBTransaction::Mode::ReadWrite),
      fdsSD(db, ibtSD),
      fdsDropSD(db, ibtSD),
      fdsResequence(db, ibtSD),
      fdsGridSD(db, ibtSD),
      db_(db)
{
    fdsSD.Name = "fdsSD";
    fdsSD.SelectSQL = "select SD_ROUTE_ID, DISTRICT_NAME from TBL_SD_ROUTE where SD_ROUTE_ID = :SD_ROUTE_ID";
    fdsSD.InsertSQL = "insert into TBL_SD_ROUTE (SD_ROUTE_ID, DISTRICT_NAME) values (:SD_ROUTE_ID, :DISTRICT_NAME)";
    fdsSD.UpdateSQL = "update TBL_SD_ROUTE set DISTRICT_NAME = :DISTRICT_NAME where SD_ROUTE_ID = :OLD_SD_ROUTE_ID";
    fdsSD.DeleteSQL = "delete from TBL_SD_ROUTE where SD_ROUTE_ID = :OLD_SD_ROUTE_ID";
    fdsSD.SetAutoKey("TBL_SD_ROUTE", "SD_ROUTE_ID");

    fdsDropSD.Name = "fdsDropSD";
    // SD_DROP_ID breaks ties between drops that share an SD_ORDER. fdsResequence sorts the same
    // way, so both walk the drops in one order.
    fdsDropSD.SelectSQL = "select * from TBL_SD_DROP where SD_ROUTE_ID = :SD_ROUTE_ID order by SD_ORDER, SD_DROP_ID";
    fdsDropSD.InsertSQL =
        "insert into TBL_SD_DROP (SD_DROP_ID, SD_ROUTE_ID, SD_ORDER, DRA_CODE, SD_AGENT_ID, SD_RACK_ID, "
        "SD_DELIVERY_ROUTE_ID) values (:SD_DROP_ID, :SD_ROUTE_ID, :SD_ORDER, :DRA_CODE, :SD_AGENT_ID, :SD_RACK_ID, "
        ":SD_DELIVERY_ROUTE_ID)";
    // SD_ROUTE_ID is among the columns set, so an update can move a drop to another route;
    // SD_DROP_ID stays as it is.
    fdsDropSD.UpdateSQL =
        "update TBL_SD_DROP set SD_ROUTE_ID = :SD_ROUTE_ID, SD_ORDER = :SD_ORDER, DRA_CODE = :DRA_CODE, "
        "SD_AGENT_ID = :SD_AGENT_ID, SD_RACK_ID = :SD_RACK_ID, SD_DELIVERY_ROUTE_ID = :SD_DELIVERY_ROUTE_ID "
        "where SD_DROP_ID = :OLD_SD_DROP_ID";
    fdsDropSD.DeleteSQL = "delete from TBL_SD_DROP where SD_DROP_ID = :OLD_SD_DROP_ID";
    fdsDropSD.SetAutoKey("TBL_SD_DROP", "SD_DROP_ID");

    fdsResequence.Name = "fdsResequence";
    fdsResequence.SelectSQL =
        "select SD_DROP_ID, SD_ORDER from TBL_SD_DROP where SD_ROUTE_ID = :SD_ROUTE_ID order by SD_ORDER, SD_DROP_ID";
    fdsResequence.UpdateSQL = "update TBL_SD_DROP set SD_ORDER = :SD_ORDER where SD_DROP_ID = :OLD_SD_DROP_ID";

    fdsGridSD.Name = "fdsGridSD";
    fdsGridSD.SelectSQL = "select SD_ROUTE_ID, DISTRICT_NAME from TBL_SD_ROUTE order by SD_ROUTE_ID";
    SelectDistrict(0);
}

namespace {

// The key changes while the dataset is closed, and an open one is reopened to fetch the new rows.
// A closed one stays closed and uses the key when it is next opened.
void Reparam(TVxFBDataSet& rows, int key)
{
    const bool active = rows.Active();
    if (active) rows.Close();
    rows.ParamByName("SD_ROUTE_ID").SetAsInteger(key);
    if (active) rows.Open();
}

}  // namespace

void TPdmSD::SelectDistrict(int key)
{
    Reparam(fdsSD, key);
    SelectDrops(key);
}

// Leaves fdsSD alone, because Reparam would close it and lose a district row still being entered.
void TPdmSD::SelectDrops(int key)
{
    Reparam(fdsDropSD, key);
    Reparam(fdsResequence, key);
}

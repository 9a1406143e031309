/*
 * Prepares the sublist editor's datasets and runs its few direct statements. Edits, ClearSampling
 * and DeleteInsertRoutes share ibtSublist, so they are kept or dropped as one. The preview and the
 * search for a free number each read in a separate read-only transaction. That search therefore
 * does not see a sublist still uncommitted in ibtSublist.
 */
#include "listconfig/tables/TPdmSublist.h"

#include "listconfig/editors/ListEditorShape.h"
#include "platform/fb/TVxFBQuery.h"

#include <cstdio>

TPdmSublist::TPdmSublist(TVxFBDatabase& db)
    : ibtSublist(db, TVxFBTransaction::Mode::ReadWrite),
      ibtPreview(db, TVxFBTransaction::Mode::ReadOnly),
      fdsGridSublist(db, ibtSublist),
      fdsSublist(db, ibtSublist),
      fdsMailEntry(db, ibtSublist),
      fdsPreview(db, ibtPreview),
      db_(db)
{
    fdsGridSublist.Name = "fdsGridSublist";
    fdsGridSublist.SelectSQL = "select * from TBL_SUBLIST order by SUBLIST_ID";

    fdsSublist.Name = "fdsSublist";
    fdsSublist.SelectSQL = "select * from TBL_SUBLIST where SUBLIST_ID = :SUBLIST_ID";
    fdsSublist.InsertSQL =
        "insert into TBL_SUBLIST (SUBLIST_ID, NAME, WHERE_CLAUSE, ACTIVE_FLAG, SHOPPER_FLAG, SAMPLING_FLAG, "
        "MAIL_ENTRY_ID, SMART_SAMPLE) values (:SUBLIST_ID, :NAME, :WHERE_CLAUSE, :ACTIVE_FLAG, :SHOPPER_FLAG, "
        ":SAMPLING_FLAG, :MAIL_ENTRY_ID, :SMART_SAMPLE)";
    fdsSublist.UpdateSQL =
        "update TBL_SUBLIST set NAME = :NAME, WHERE_CLAUSE = :WHERE_CLAUSE, ACTIVE_FLAG = :ACTIVE_FLAG, "
        "SHOPPER_FLAG = :SHOPPER_FLAG, SAMPLING_FLAG = :SAMPLING_FLAG, MAIL_ENTRY_ID = :MAIL_ENTRY_ID, "
        "SMART_SAMPLE = :SMART_SAMPLE where SUBLIST_ID = :OLD_SUBLIST_ID";
    fdsSublist.DeleteSQL = "delete from TBL_SUBLIST where SUBLIST_ID = :OLD_SUBLIST_ID";
    fdsSublist.RefreshSQL = "select * from TBL_SUBLIST where SUBLIST_ID = :OLD_SUBLIST_ID";
    // FirstFreeSublist hands out numbers from 1, so 0 starts the dataset on none of them.
    fdsSublist.ParamByName("SUBLIST_ID").SetAsInteger(0);

    fdsMailEntry.Name = "fdsMailEntry";
    fdsMailEntry.SelectSQL = "select MAIL_ENTRY_ID, NAME from TBL_MAIL_ENTRY order by NAME";

    fdsPreview.Name = "fdsPreview";
    ResetPreviewSQL();
}

std::string TPdmSublist::RouteCode(int sublist)
{
    // Sublist 7 gives "S007" and 75 gives "S075". The buffer has room for seven characters and the
    // terminator, and snprintf cuts off anything longer.
    char code[8];
    std::snprintf(code, sizeof code, "S%03d", sublist);
    return code;
}

void TPdmSublist::ClearSampling()
{
    // The condition leaves rows that are already 'F' unwritten. The change stays pending in
    // ibtSublist.
    TVxFBQuery query(db_, ibtSublist);
    query.SetSQL("update TBL_SUBLIST set SAMPLING_FLAG = 'F' where SAMPLING_FLAG = 'T'");
    query.ExecQuery();
}

void TPdmSublist::DeleteInsertRoutes(const std::string& routeCode)
{
    TVxFBQuery query(db_, ibtSublist);
    query.SetSQL("delete from TBL_INSERT_ROUTE where ROUTE_CODE = :ROUTE_CODE");
    query.ParamByName("ROUTE_CODE").SetAsString(routeCode);
    query.ExecQuery();
}

int TPdmSublist::FirstFreeSublist()
{
    // The dataset is declared after its transaction, so it is destroyed first, also when an
    // exception ends the method early.
    TVxFBTransaction search(db_, TVxFBTransaction::Mode::ReadOnly);
    TVxFBDataSet numbers(db_, search);
    numbers.SelectSQL = "select SUBLIST_ID from TBL_SUBLIST order by SUBLIST_ID";
    numbers.Open();
    // With 1, 2 and 4 in use the answer is 3: gaps are filled before the numbering grows.
    const int number = FirstFreeNumber(ColumnNumbers(numbers, "SUBLIST_ID"), 1, LastSublist);
    numbers.Close();
    search.Rollback();
    return number;
}

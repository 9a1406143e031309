/*
 * Sets up the editing of the saturation table and checks for a route entered twice. The duplicate
 * check reads in the same transaction as the dataset, so it also counts rows posted there but not
 * yet committed.
 */
#include "listconfig/tables/TPdmRouteTable.h"

#include "platform/fb/TVxFBQuery.h"

TPdmRouteTable::TPdmRouteTable(TVxFBDatabase& db)
    : ibtRouteSat(db, TVxFBTransaction::Mode::ReadWrite), fdsRouteSat(db, ibtRouteSat), db_(db)
{
    fdsRouteSat.Name = "fdsRouteSat";
    fdsRouteSat.SelectSQL = "select SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, SATURATION_COUNT, SAMPLE_FLAG, BUNDLE_FLAG "
                            "from TBL_SAT_SAMP_BUNDLE order by ZIP_5DIGIT, CARRT";
    fdsRouteSat.InsertSQL =
        "insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, SATURATION_COUNT, SAMPLE_FLAG, "
        "BUNDLE_FLAG) values (:SAT_SAMP_BUNDLE_ID, :ZIP_5DIGIT, :CARRT, :SATURATION_COUNT, :SAMPLE_FLAG, :BUNDLE_FLAG)";
    fdsRouteSat.UpdateSQL =
        "update TBL_SAT_SAMP_BUNDLE set ZIP_5DIGIT = :ZIP_5DIGIT, CARRT = :CARRT, SATURATION_COUNT = :SATURATION_COUNT, "
        "SAMPLE_FLAG = :SAMPLE_FLAG, BUNDLE_FLAG = :BUNDLE_FLAG where SAT_SAMP_BUNDLE_ID = :OLD_SAT_SAMP_BUNDLE_ID";
    fdsRouteSat.DeleteSQL = "delete from TBL_SAT_SAMP_BUNDLE where SAT_SAMP_BUNDLE_ID = :OLD_SAT_SAMP_BUNDLE_ID";
    fdsRouteSat.SetAutoKey("TBL_SAT_SAMP_BUNDLE", "SAT_SAMP_BUNDLE_ID");
}

// Leaving out the row `key` keeps a row from counting as its own duplicate when it is edited: row
// 12 saved with its route unchanged gives false unless another row has the same ZIP Code and
// route. Null columns match nothing here.
bool TPdmRouteTable::IsDuplicateRoute(const std::string& zip, const std::string& route, int key)
{
    TVxFBQuery query(db_, ibtRouteSat);
    query.SetSQL("select count(*) from TBL_SAT_SAMP_BUNDLE where ZIP_5DIGIT = :ZIP and CARRT = :CARRT "
                 "and SAT_SAMP_BUNDLE_ID <> :ID");
    query.ParamByName("ZIP").SetAsString(zip);
    query.ParamByName("CARRT").SetAsString(route);
    query.ParamByName("ID").SetAsInteger(key);
    query.ExecQuery();
    const bool duplicate = query.Fields(0).AsInteger() > 0;
    query.Close();
    return duplicate;
}

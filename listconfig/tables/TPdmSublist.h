// TPdmSublist: the sublists of the open list (TBL_SUBLIST) and the insert
// coverage rows that apply an insert to a sublist ("S" + three digits), in
// the editor's own transaction ibtSublist. The preview of a sublist's
// addresses runs in a read-only transaction of its own, so a condition can
// never change the list.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <memory>
#include <string>

class TVxFBDatabase;

class TPdmSublist {
public:
    explicit TPdmSublist(TVxFBDatabase& db);

    TVxFBDatabase& Database() { return db_; }
    TVxFBTransaction ibtSublist;
    TVxFBTransaction ibtPreview;  // read-only
    TVxFBDataSet fdsGridSublist;  // every sublist, for the Configure List grid
    TVxFBDataSet fdsSublist;      // the one sublist of the parameter SUBLIST_ID
    TVxFBDataSet fdsMailEntry;    // mail entry points by name
    TVxFBDataSet fdsPreview;      // the addresses a condition selects

    static constexpr const char* DefaultPreviewSQL = "SELECT * FROM TBL_ADDRESS ORDER BY ADDRESS_ID";
    static constexpr int LastSublist = 75;

    // The insert coverage code of a sublist: "S" and three digits.
    static std::string RouteCode(int sublist);
    void ResetPreviewSQL() { fdsPreview.SelectSQL = DefaultPreviewSQL; }
    // "update TBL_SUBLIST set SAMPLING_FLAG = 'F' where SAMPLING_FLAG = 'T'"
    void ClearSampling();
    // Deletes the insert coverage rows of the route code; pending in ibtSublist.
    void DeleteInsertRoutes(const std::string& routeCode);
    // The first sublist number no sublist uses (0 when 1..75 are taken), read
    // in a transaction of its own that is rolled back.
    int FirstFreeSublist();

private:
    TVxFBDatabase& db_;
};

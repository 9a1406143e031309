// TPdmRouteTable: the list's shopper route saturation table
// (TBL_SAT_SAMP_BUNDLE) in the editor's transaction ibtRouteSat. One table
// marks both bundle (shopper) routes and sample routes: the route type says
// which of the two flags the editor shows and switches.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <string>

class TVxFBDatabase;

class TPdmRouteTable {
public:
    explicit TPdmRouteTable(TVxFBDatabase& db);

    TVxFBDatabase& Database() { return db_; }
    TVxFBTransaction ibtRouteSat;
    TVxFBDataSet fdsRouteSat;  // by ZIP Code, then carrier route
    int RouteType = 1;         // 1 bundle routes, else sample routes

    const char* ActiveFlagField() const { return RouteType == 1 ? "BUNDLE_FLAG" : "SAMPLE_FLAG"; }
    // Another row with this ZIP Code and route than `key` (0: any row).
    bool IsDuplicateRoute(const std::string& zip, const std::string& route, int key);

private:
    TVxFBDatabase& db_;
};

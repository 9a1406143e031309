// TPdmBDR: the list's bundle delivery route sets (TBL_BDR_SET), their routes
// (TBL_BDR_ROUTE) and the routes' ordered drops (TBL_BDR_DROP), in the
// editors' transaction ibtBDR. Every drop location belongs to one route of
// each set: those no route has taken wait on the set's default route (key
// 100 - set, route number 99), which the list database keeps complete.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <string>

class TVxFBDatabase;

class TPdmBDR {
public:
    explicit TPdmBDR(TVxFBDatabase& db);

    TVxFBDatabase& Database() { return db_; }
    TVxFBTransaction ibtBDR;
    TVxFBDataSet fdsGridSet;      // the user's sets 1..5
    TVxFBDataSet fdsGridRoute;    // the routes of the set SET_ID by number
    TVxFBDataSet fdsDrop;         // the drops of the route BDR_ROUTE_ID by order
    TVxFBDataSet fdsDefaultDrop;  // the drops waiting on the set's default route
    TVxFBDataSet fdsResequence;   // key and order of the route's drops

    static constexpr int DefaultRouteNo = 99;
    static int DefaultRouteKey(int set) { return 100 - set; }

    // Shows the routes of a set and the drops of its default route.
    void SelectSet(int set);
    // Shows the drops of a route.
    void SelectRoute(int route);
    int SetKey();    // the current set's key; 0 without one
    int RouteKey();  // the current route's key; 0 without one
    // The key a new route takes: drawn from the generator, never below 100
    // (the keys below belong to the default routes).
    int NewRouteKey();
    // The number of routes of the set with this number, other than `route`.
    int CountRouteNumber(int set, int number, int route);

private:
    TVxFBDatabase& db_;
};

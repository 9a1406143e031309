// TPdmInsertRoutes: the list's inserts (TBL_INSERT) and where each goes
// (TBL_INSERT_ROUTE: coverage rows, and sublist applications "S" + number)
// in the transaction ibtInserts.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <string>
#include <utility>
#include <vector>

class TVxFBDatabase;

struct TInsertRow {
    int id = 0;
    std::string name;
    bool newspaper = false, shopper = false, smartSample = false;
    double weight = 0;
};

class TPdmInsertRoutes {
public:
    // `routeTypes` is the program database's lookup of coverage types
    // (absent: the types carry their codes as names).
    TPdmInsertRoutes(TVxFBDatabase& db, TVxFBDataSet* routeTypes);

    TVxFBDatabase& Database() { return db_; }
    TVxFBTransaction ibtInserts;
    TVxFBDataSet fdsInserts;         // every insert: the rows the dialogs edit
    TVxFBDataSet fdsInsertRoutes;    // the coverage rows of INSERT_ID
    TVxFBDataSet fdsInsertSublists;  // the sublist applications of INSERT_ID
    // Coverage types in key order: (INSERT_ROUTE_TYPE_ID, INSERT_ROUTE_TYPE).
    std::vector<std::pair<char, std::string>> RouteTypes;

    // The inserts as the Inserts tab shows them, read in a transaction of their own.
    std::vector<TInsertRow> ReadInsertsGrid();
    // The sublists an insert may go to: (SUBLIST_ID, "S004 name").
    std::vector<std::pair<int, std::string>> Sublists();
    // Shows the coverage and sublist applications of an insert.
    void SelectInsert(int insert);
    int CountActive(const char* flagColumn);
    // Rows of the insert with this code and carrier route (none: CARRT null).
    int CountCoverage(int insert, const std::string& code, const std::string& carrierRoute);

private:
    TVxFBDatabase& db_;
};

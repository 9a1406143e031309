// TPdmSD: the list's district delivery routes (TBL_SD_ROUTE) and their
// ordered drops (TBL_SD_DROP) in the editor's transaction ibtSD. A location
// may be in any number of districts but only once in each: the list
// database refuses a second one with its unique-key error.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

class TVxFBDatabase;

class TPdmSD {
public:
    explicit TPdmSD(TVxFBDatabase& db);

    TVxFBDatabase& Database() { return db_; }
    TVxFBTransaction ibtSD;
    TVxFBDataSet fdsSD;          // the district of the parameter SD_ROUTE_ID
    TVxFBDataSet fdsDropSD;      // its drops by order
    TVxFBDataSet fdsResequence;  // key and order of its drops
    TVxFBDataSet fdsGridSD;      // every district, for the Configure List grid

    // Shows the district and its drops.
    void SelectDistrict(int key);
    // Shows the drops of a district (one being added keeps its row).
    void SelectDrops(int key);

private:
    TVxFBDatabase& db_;
};

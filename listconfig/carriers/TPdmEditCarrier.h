// TPdmEditCarrier: the data of one carrier's edit dialog, in the dialog's
// own transaction: the carrier rows, the carrier defaults, the carrier's
// statistics (newest first for the history, and the rows the actual draw
// page edits) and the audit zones and categories. Audit counters changed by
// the actual draw page are written in the same transaction, so the dialog's
// OK keeps them with the corrected issue and its Cancel drops them.
#pragma once

#include "listconfig/carriers/CarrierKinds.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <string>
#include <utility>
#include <vector>

class TVxFBDatabase;

class TPdmEditCarrier {
public:
    TPdmEditCarrier(TVxFBDatabase& db, const TCarrierKind& kind);

    TVxFBDatabase& Database() { return db_; }
    const TCarrierKind& Kind() const { return kind_; }

    TVxFBTransaction ibtEdit;
    // Every carrier of the table, in key order; routes: only the one named
    // by the :DELIVERY_ROUTE_ID parameter.
    TVxFBDataSet fdsCarrier;
    TVxFBDataSet fdsDefCDRA;
    // Statistics of the carrier named by the :CARRIER parameter.
    TVxFBDataSet fdsStats;       // newest first, then key descending (history, issue lookup)
    TVxFBDataSet fdsLastClosed;  // newest first, then key ascending (edited)

    // The carrier numbers in use (read in the edit transaction).
    std::vector<int> UsedIds();
    // The statistics datasets follow `carrier`.
    void SetCarrier(int carrier);
    int Carrier() const { return carrier_; }
    // Zones and categories, key and description, for the audit lookups.
    std::vector<std::pair<int, std::string>> Lookup(const char* table, const char* key);
    // The contractors by their composed name, for a route's "Contractor:".
    std::vector<std::pair<int, std::string>> ContractorNames();

private:
    TVxFBDatabase& db_;
    const TCarrierKind& kind_;
    int carrier_ = 0;
};

// The update, insert, delete and refresh statements of every column of a
// table, by its key; the columns are read from the database.
void SetTableStatements(TVxFBDataSet& ds, TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& table,
                        const std::string& key);

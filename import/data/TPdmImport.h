// TPdmImport: the import data module. One dataset per list table that a
// converter fills, all writing on the one import transaction ibtImport
// over the open list, and idsrprtcat on the database that holds the report
// categories (TREL_REPORT_CATEGORY: the program database here). A commit of
// ibtImport commits the work of every dataset.
//
//   TPdmImport dmImport(dmList->dbcList, &dmProgram->dbcProgram);
//   dmImport.OpenListDataSets();        // after the new list is open
//   dmImport.DataSet("idsRates").Append(); ...
//   dmImport.ibtImport.Commit(); dmImport.CloseListDataSets();
#pragma once

#include "import/data/TImportDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class TVxFBDatabase;

class TPdmImport {
public:
    // `system` (the report categories' database) may be null.
    TPdmImport(TVxFBDatabase& list, TVxFBDatabase* system);
    ~TPdmImport();
    TPdmImport(const TPdmImport&) = delete;
    TPdmImport& operator=(const TPdmImport&) = delete;

    TVxFBTransaction ibtImport;
    std::unique_ptr<TVxFBTransaction> ibipsystem;

    // A list dataset by its name ("idsAddress", ...); raises for an unknown name.
    TImportDataSet& DataSet(const std::string& name);
    // idsrprtcat (TREL_REPORT_CATEGORY), on ibipsystem; raises without that database.
    TImportDataSet& idsrprtcat();

    // Opens every list dataset but idsSHOPPERCoverage and idsPromoRates,
    // which their converters open themselves.
    void OpenListDataSets();
    // Brings every open dataset's generator up to its table's highest key.
    void CatchUpGenerators();
    // Every list dataset tells `handler` of the accented letters it blanked.
    void SetLettersBlankedHandler(
        const std::function<void(const TImportDataSet&, const std::string&, const std::string&)>& handler);
    // Closes every list dataset (the caller commits or rolls back first).
    void CloseListDataSets();
    // The names of the list datasets, in the module's order.
    static const std::vector<std::string>& ListDataSetNames();

private:
    TVxFBDatabase& list_;
    TVxFBDatabase* system_;
    std::map<std::string, std::unique_ptr<TImportDataSet>> dataSets_;
    std::unique_ptr<TImportDataSet> reportCategories_;
};

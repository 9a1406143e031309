// TVxNamedDataSets: the datasets of a data module, made by name from a table
// of their statements when first asked for, on the module's connection.
//
// A dataset row of the table names its select statement and, for editing
// datasets, the table it writes back to: the insert, update, delete and
// refresh statements are then made from that table's columns (read from the
// database's own catalogue), naming a row by ":OLD_<KEY>" of its primary
// key, and new keys come from GEN_<TABLE>_ID (or the generator the row
// names) when a row is begun.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBTransaction.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct TVxDataSetDef {
    const char* Name;            // the component's name, e.g. "ridsRates"
    const char* SelectSQL;       // the rows
    const char* WriteTable;      // editing datasets: the table written back; nullptr for read-only ones
    const char* Generator;       // nullptr: GEN_<WriteTable>_ID when that generator exists
    int Transaction;             // index into the module's transactions
};

class TVxNamedDataSets {
public:
    TVxNamedDataSets(TVxFBDatabase& db, std::vector<TVxFBTransaction*> transactions,
                     std::span<const TVxDataSetDef> defs);
    ~TVxNamedDataSets();
    TVxNamedDataSets(const TVxNamedDataSets&) = delete;
    TVxNamedDataSets& operator=(const TVxNamedDataSets&) = delete;

    // The dataset of that name, made on first use; raises EVxException for
    // a name the table does not hold. Needs the connection.
    TVxFBDataSet& Get(const std::string& name);
    bool Knows(const std::string& name) const;
    const TVxDataSetDef* Definition(const std::string& name) const;
    // Closes and drops every dataset made so far (before a disconnect).
    void Clear();

    // Runs for a dataset when it has been made (after-open handlers and the
    // like are bound here).
    std::function<void(const std::string& name, TVxFBDataSet& ds)> OnCreate;

private:
    void MakeWriteStatements(TVxFBDataSet& ds, const TVxDataSetDef& def);

    TVxFBDatabase& db_;
    std::vector<TVxFBTransaction*> transactions_;
    std::span<const TVxDataSetDef> defs_;
    std::map<std::string, std::unique_ptr<TVxFBDataSet>> made_;
};

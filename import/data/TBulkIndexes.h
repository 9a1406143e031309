// TBulkIndexes: the secondary indexes of the tables an import fills by the
// hundred thousand, switched off while it writes and built again once the
// rows are in. An index kept up row by row costs a random page per row once
// the table outgrows the page cache; built at the end it takes one sorted
// pass. Only a list nobody else uses yet is treated so (the import's new
// list, under its work name).
//
//   TBulkIndexes indexes(dmList->dbcList);
//   indexes.Defer();     // before the import transaction starts
//   ... the converters, the import transaction committed ...
//   indexes.Restore();
#pragma once

#include <string>
#include <vector>

class TVxFBDatabase;

class TBulkIndexes {
public:
    explicit TBulkIndexes(TVxFBDatabase& db) : db_(db) {}

    // Makes the active plain indexes of the bulk tables inactive (committed).
    void Defer();
    // Makes them active again, which builds each anew (committed).
    void Restore();

private:
    void Alter(const char* state);

    TVxFBDatabase& db_;
    std::vector<std::string> deferred_;
};

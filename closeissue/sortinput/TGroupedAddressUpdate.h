// TGroupedAddressUpdate: one change to many subscribers, each with its own
// value. One statement, prepared once, sets the values of a batch of
// subscribers by their ADDRESS_ID (a short batch repeats its last id), so a
// hundred thousand changed rows take two thousand statements, not one each.
// Fifty to a batch: the engine tries the ids of a batch in turn for every
// row it changes.
// The batches go in ADDRESS_ID order, so every data page is changed once:
// with the list's small page cache and forced writes, batches that jumped
// about the table wrote the same pages again and again.
//
//   TGroupedAddressUpdate marks(db, tr, "REPORT_SORT = :VALUE");
//   marks.Add(" 000005 001 000", 17);
//   marks.Run();
//
// An assignment without ":VALUE" sets fixed values; its Add takes "".
// A subscriber is added once. Run ends with a checkpoint of the list's
// pages (see ListPageCheckpoint.h): the changes may have grown the table.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

class TGroupedAddressUpdate {
public:
    TGroupedAddressUpdate(TVxFBDatabase& db, TVxFBTransaction& tr, std::string assignment);

    void Add(const std::string& value, int addressId);
    // Posts every change added and forgets them.
    void Run();

private:
    static constexpr int kBatch = 50;
    std::string BatchSql(bool valued) const;

    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    std::string assignment_;
    std::vector<std::pair<int, std::string>> changes_;
};

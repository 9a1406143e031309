// TGroupedAddressUpdate: one change to many subscribers, grouped by the
// value it sets. One statement, prepared once, sets one value on a batch of
// subscribers by their ADDRESS_ID (a short batch repeats its last id), so a
// hundred thousand changed rows take a few hundred statements, not one each.
//
//   TGroupedAddressUpdate marks(db, tr, "REPORT_SORT = :VALUE");
//   marks.Add(" 000005 001 000", 17);
//   marks.Run();
//
// An assignment without ":VALUE" sets fixed values; its Add takes "".
#pragma once

#include <map>
#include <string>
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
    static constexpr int kBatch = 200;
    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    std::string assignment_;
    std::map<std::string, std::vector<int>> changes_;
};

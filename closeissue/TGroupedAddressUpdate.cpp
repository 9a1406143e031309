#include "closeissue/TGroupedAddressUpdate.h"

#include "platform/fb/TVxFBQuery.h"

#include <algorithm>

TGroupedAddressUpdate::TGroupedAddressUpdate(TVxFBDatabase& db, TVxFBTransaction& tr, std::string assignment)
    : db_(db), tr_(tr), assignment_(std::move(assignment))
{
}

void TGroupedAddressUpdate::Add(const std::string& value, int addressId) { changes_[value].push_back(addressId); }

void TGroupedAddressUpdate::Run()
{
    if (changes_.empty()) return;
    const bool valued = assignment_.find(":VALUE") != std::string::npos;
    std::string ids;
    for (int i = 0; i < kBatch; ++i) ids += (i ? ", :ID" : ":ID") + std::to_string(i);
    TVxFBQuery update(db_, tr_);
    update.SetSQL("update TBL_ADDRESS set " + assignment_ + " where ADDRESS_ID in (" + ids + ")");
    const int first = valued ? 1 : 0;
    for (const auto& [value, members] : changes_) {
        if (valued) update.ParamByName("VALUE").SetAsString(value);
        for (std::size_t from = 0; from < members.size(); from += kBatch) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(kBatch); ++i)
                update.Params(static_cast<int>(i) + first).SetAsInteger(members[std::min(from + i, members.size() - 1)]);
            update.ExecQuery();
        }
    }
    changes_.clear();
}

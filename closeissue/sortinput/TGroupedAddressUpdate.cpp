#include "closeissue/sortinput/TGroupedAddressUpdate.h"

#include "closeissue/sortinput/ListPageCheckpoint.h"
#include "platform/fb/TVxFBQuery.h"

#include <algorithm>

TGroupedAddressUpdate::TGroupedAddressUpdate(TVxFBDatabase& db, TVxFBTransaction& tr, std::string assignment)
    : db_(db), tr_(tr), assignment_(std::move(assignment))
{
}

void TGroupedAddressUpdate::Add(const std::string& value, int addressId) { changes_.emplace_back(addressId, value); }

// "... set X = :VALUE" becomes "... set X = case ADDRESS_ID when :ID0 then
// :V0 ... end": the parameters come in the order ID0, V0, ID1, V1, ...
std::string TGroupedAddressUpdate::BatchSql(bool valued) const
{
    std::string assignment = assignment_;
    if (valued) {
        std::string byId = "case ADDRESS_ID";
        for (int i = 0; i < kBatch; ++i) {
            const std::string n = std::to_string(i);
            byId += " when :ID" + n + " then cast(:V" + n + " as varchar(200))";
        }
        assignment.replace(assignment.find(":VALUE"), 6, byId + " end");
    }
    std::string ids;
    for (int i = 0; i < kBatch; ++i) ids += (i ? ", :ID" : ":ID") + std::to_string(i);
    return "update TBL_ADDRESS set " + assignment + " where ADDRESS_ID in (" + ids + ")";
}

void TGroupedAddressUpdate::Run()
{
    if (changes_.empty()) return;
    const bool valued = assignment_.find(":VALUE") != std::string::npos;
    std::stable_sort(changes_.begin(), changes_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TVxFBQuery update(db_, tr_);
    update.SetSQL(BatchSql(valued));
    const int perRow = valued ? 2 : 1;
    for (std::size_t from = 0; from < changes_.size(); from += kBatch) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kBatch); ++i) {
            const auto& [id, value] = changes_[std::min(from + i, changes_.size() - 1)];
            const int param = static_cast<int>(i) * perRow;
            update.Params(param).SetAsInteger(id);
            if (valued) update.Params(param + 1).SetAsString(value);
        }
        update.ExecQuery();
    }
    changes_.clear();
    closeissue::CheckpointListPages(db_);
}

#include "closeissue/sortinput/TGroupedAddressUpdate.h"

#include "closeissue/sortinput/ListPageCheckpoint.h"
#include "platform/fb/TVxFBQuery.h"

#include <algorithm>
#include <cctype>

TGroupedAddressUpdate::TGroupedAddressUpdate(TVxFBDatabase& db, TVxFBTransaction& tr, std::string assignment)
    : db_(db), tr_(tr), assignment_(std::move(assignment))
{
}

void TGroupedAddressUpdate::Add(const std::string& value, int addressId) { changes_.push_back({addressId, {value}}); }

void TGroupedAddressUpdate::Add(std::vector<std::optional<std::string>> values, int addressId)
{
    changes_.emplace_back(addressId, std::move(values));
}

std::vector<std::string> TGroupedAddressUpdate::ValueNames() const
{
    if (assignment_.find(":VALUE1") == std::string::npos)
        return assignment_.find(":VALUE") == std::string::npos ? std::vector<std::string> {} : std::vector<std::string> {"VALUE"};
    std::vector<std::string> names;
    for (int n = 1; assignment_.find(":VALUE" + std::to_string(n)) != std::string::npos; ++n)
        names.push_back("VALUE" + std::to_string(n));
    return names;
}

// "... set X = :VALUE" becomes "... set X = case ADDRESS_ID when :ID0 then
// :VALUE_0 ... end": each value of the assignment a case of its own.
std::string TGroupedAddressUpdate::BatchSql(const std::vector<std::string>& valueNames) const
{
    std::string assignment = assignment_;
    for (const std::string& name : valueNames) {
        std::string byId = "case ADDRESS_ID";
        for (int i = 0; i < kBatch; ++i) {
            const std::string n = std::to_string(i);
            byId += " when :ID" + n + " then cast(:" + name + "_" + n + " as varchar(200))";
        }
        // ":VALUE1" is not the start of ":VALUE10": the names are replaced whole.
        const std::string placeholder = ":" + name;
        for (std::size_t at = assignment.find(placeholder); at != std::string::npos; at = assignment.find(placeholder, at)) {
            const std::size_t end = at + placeholder.size();
            if (end < assignment.size() && std::isdigit(static_cast<unsigned char>(assignment[end]))) {
                at = end;
                continue;
            }
            assignment.replace(at, placeholder.size(), byId + " end");
            at += byId.size() + 4;
        }
    }
    std::string ids;
    for (int i = 0; i < kBatch; ++i) ids += (i ? ", :ID" : ":ID") + std::to_string(i);
    return "update TBL_ADDRESS set " + assignment + " where ADDRESS_ID in (" + ids + ")";
}

void TGroupedAddressUpdate::Run()
{
    if (changes_.empty()) return;
    const std::vector<std::string> names = ValueNames();
    std::stable_sort(changes_.begin(), changes_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TVxFBQuery update(db_, tr_);
    update.SetSQL(BatchSql(names));
    // The parameters of each place in a batch, looked up once.
    std::vector<TVxFBParam*> ids;
    std::vector<std::vector<TVxFBParam*>> values(static_cast<std::size_t>(kBatch));
    for (int i = 0; i < kBatch; ++i) {
        ids.push_back(&update.ParamByName("ID" + std::to_string(i)));
        for (const std::string& name : names) values[static_cast<std::size_t>(i)].push_back(&update.ParamByName(name + "_" + std::to_string(i)));
    }
    for (std::size_t from = 0; from < changes_.size(); from += kBatch) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kBatch); ++i) {
            // A short batch repeats its last subscriber.
            const auto& [id, given] = changes_[std::min(from + i, changes_.size() - 1)];
            ids[i]->SetAsInteger(id);
            for (std::size_t v = 0; v < names.size(); ++v) {
                if (v < given.size() && given[v]) values[i][v]->SetAsString(*given[v]);
                else values[i][v]->Clear();
            }
        }
        update.ExecQuery();
    }
    changes_.clear();
    closeissue::CheckpointListPages(db_);
}

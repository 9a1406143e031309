#include "closeissue/sortinput/THeldSortMarks.h"

#include "closeissue/sortinput/TGroupedAddressUpdate.h"

void THeldSortMarks::GiveMark(int addressId, const std::string& mark, const std::string& stored)
{
    Give(addressId, &THeld::mark, mark, stored);
}

void THeldSortMarks::GiveCountyFlag(int addressId, const std::string& flag, const std::string& stored)
{
    Give(addressId, &THeld::countyFlag, flag, stored);
}

void THeldSortMarks::Give(int addressId, std::optional<std::string> THeld::*value, const std::string& given,
                          const std::string& stored)
{
    if (given != stored) {
        held_[addressId].*value = given;
        return;
    }
    const auto found = held_.find(addressId);
    if (found == held_.end()) return;
    found->second.*value = std::nullopt;
    if (!found->second.mark && !found->second.countyFlag) held_.erase(found);
}

std::string THeldSortMarks::CountyFlag(int addressId, const std::string& stored) const
{
    const auto found = held_.find(addressId);
    return found != held_.end() && found->second.countyFlag ? *found->second.countyFlag : stored;
}

void THeldSortMarks::Write(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    if (held_.empty()) return;
    TGroupedAddressUpdate update(db, tr,
                                 "REPORT_SORT = coalesce(:VALUE1, REPORT_SORT), INCOUNTY_FLAG = coalesce(:VALUE2, INCOUNTY_FLAG)");
    for (const auto& [id, held] : held_) update.Add({held.mark, held.countyFlag}, id);
    update.Run();
    held_.clear();
}

#include "closeissue/sortinput/THeldSortMarks.h"

#include "closeissue/sortinput/TGroupedAddressUpdate.h"

void THeldSortMarks::Give(int addressId, const std::string& mark, const std::string& stored)
{
    if (mark == stored) marks_.erase(addressId);
    else marks_[addressId] = mark;
}

void THeldSortMarks::Write(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    if (marks_.empty()) return;
    TGroupedAddressUpdate update(db, tr, "REPORT_SORT = :VALUE");
    for (const auto& [id, mark] : marks_) update.Add(mark, id);
    update.Run();
    marks_.clear();
}

// One container step of a list section.
#include "presort/containers/VxSectionStep.h"

#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxLevelPallets.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortTable.h"

// Provides the two halves of a container step, gathering and running, plus the lookup of a
// section's start. They share the WorkList, which holds plain pointers to records the sort table
// owns, so gathering must come first and the records must stay alive until the run has emptied the
// list.
bool GatherSection(TVxPresortContext& ctx, const TVxSectionRange& range,
                   const std::function<bool(TVxPostalSortTableRec&)>& takes,
                   const std::function<void(TVxPostalSortTableRec&)>& walked) {
    auto& table = ctx.SortTable->Records;
    auto& work = ctx.PSCommon->WorkList;
    work.clear();
    for (std::size_t k = range.Start; k < table.size(); ++k) {
        TVxPostalSortTableRec& r = *table[k];
        if (IsEndMarker(r)) break;
        // Relies on the section's records standing together: the first record of another list ends
        // the walk.
        if (r.ListNumber != range.Section && !range.ToEndMarker) break;
        if (walked) walked(r);
        if (takes(r)) work.push_back(&r);
    }
    return !work.empty();
}

void RunGatheredStep(TVxPresortContext& ctx, const char* text, const TVxSortOrder& order,
                     const std::function<void()>& make, const std::function<void()>& prepare) {
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    auto& table = ctx.SortTable->Records;
    common.Step(text);
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (IsEndMarker(**it)) {
            common.WorkList.push_back(it->get());
            break;
        }
    // Runs before the sort so that changes to the fields compared by the order still take effect.
    if (prepare) prepare();
    SortRecords(ctx, common.WorkList, order);
    make();
    ReinsertSplitRecords(ctx);
    common.WorkList.clear();
}

// Positions shift when the table is sorted or split records go in, so the index has to be looked
// up again after that.
std::size_t SectionStart(const TVxPresortContext& ctx, std::int32_t section) {
    const auto& table = ctx.SortTable->Records;
    for (std::size_t k = 0; k < table.size(); ++k)
        if (table[k]->ListNumber == section && !IsEndMarker(*table[k])) return k;
    return table.size();
}

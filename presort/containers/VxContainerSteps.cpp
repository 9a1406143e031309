// Container steps of the sort.
#include "presort/containers/VxContainerSteps.h"

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxClosingSteps.h"
#include "presort/containers/VxCombinedLists.h"
#include "presort/containers/VxContainerDriver.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

void RunCombinedListStep(TVxPresortContext& ctx) {
    if (!ctx.OptionsList->CurrentSortFlags()->CombineLists) return;
    ctx.PSCommon->Step("assign combined list numbers");
    AssignCombinedListNumbers(ctx);
}

// The labels come last because they build on the containers MakeContainers has numbered.
// Pre-sorted mail skips the sack order and entry step.
void RunContainerSteps(TVxPresortContext& ctx) {
    SumGroupPieces(ctx);
    MakeContainers(ctx);
    if (!ctx.SortRules->PreSorted) AssignSackOrderAndEntry(ctx);
    AssignContainerLabels(ctx);
}

// Treats each run of neighbouring records with the same ZIP as one package in one container. ZIPs
// 10001, 10001, 10002 give groups 1, 1, 2; a ZIP that comes back later opens a new group, since
// the table is not sorted here.
void RunPresortedSteps(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    std::int32_t group = 1;
    std::size_t opener = 0;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        TVxPostalSortTableRec& r = *table[i];
        if (r.Zip.View() != table[opener]->Zip.View()) {
            ++group;
            opener = i;
        }
        r.PackageNumber = r.OriginalPackageNumber = r.ContainerNumber = group;
        // This is a text comparison, so a code starting with a letter sorts above "99999" and gets
        // level 18, which IsNonContainerRecord counts as travelling without a label.
        r.ContainerLevel = r.Zip > "99999" ? 18 : 11;
        r.PackageLevel = 6;
    }
    if (!table.empty()) EvaluateListSections(ctx, table[0]->ListNumber, ctx.SortRules->Shape == 1);
    AssignContainerLabels(ctx);
}

// The sort's steps: packages, containers and container ids, presorted input, finish.
#include "presort/outputs/VxPostalSortSteps.h"

#include "presort/bundles/VxBundleSteps.h"
#include "presort/containers/VxClosingSteps.h"
#include "presort/containers/VxContainerSteps.h"
#include "presort/outputs/VxFinishSort.h"

namespace {

void RunPackages(TVxPresortContext& ctx) { RunPackageSteps(ctx, RunCombinedListStep); }

}  // namespace

const TVxSortSteps& PostalSortSteps()
{
    static const TVxSortSteps steps{RunPackages, RunContainerSteps, AssignContainerIds, RunPresortedSteps, FinishSort};
    return steps;
}

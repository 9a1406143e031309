// The package steps of a regular sort.
#include "presort/bundles/VxBundleSteps.h"

#include "presort/bundles/VxPackages.h"
#include "presort/bundles/VxWeightRecords.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortRules.h"

// Works on the shared context in a fixed order. The three counters restart at 1 on every run,
// before the package maker starts; for a Shape other than 0 they are set but no packages are made.
void RunPackageSteps(TVxPresortContext& ctx) {
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    common.Step("setup weight records");
    SetupWeightRecords(ctx);
    common.Step("assign AEPNOPS List Numbers");
    AssignAepnopsListNumbers(ctx);
    common.PackageCounter = common.ContainerCounter = common.PalletCounter = 1;
    if (ctx.SortRules->Shape == 0) TVxPackageMaker(ctx).MakePackages();
}

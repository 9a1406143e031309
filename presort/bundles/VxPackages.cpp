// The package step of a flats sort and its levels 5 to 11.
#include "presort/bundles/VxPackages.h"

#include "presort/bundles/VxPackageSortOrders.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

using Rec = TVxPostalSortTableRec;

// Every level sequence asks here before its next step. Once a stop is requested the text is not
// announced and false comes back, and the caller returns at once, leaving its remaining steps
// undone.
bool TVxPackageMaker::Step(const char* text) {
    if (ctx_.SortRules->StopRequested) return false;
    ctx_.PSCommon->Step(text);
    return true;
}

// The table passes from stage to stage in place: route bundles first, then the level sequence of
// the mail class, then the merge of small packages. Mail classes other than 1 and 2 get no route
// bundles, and with UseGroupsInTubs they get no levels either.
void TVxPackageMaker::MakePackages() {
    TVxPostalSortRules& rules = *ctx_.SortRules;
    if (rules.StopRequested) return;
    // Makes room between firm numbers for split firm records, which get a small amount added in
    // MakePostalRouteBundles. Firm 7 becomes 700, and its first split copy 701. A second pass over
    // the same table would multiply again.
    for (auto& r : ctx_.SortTable->Records)
        if (r->FirmFlag) r->FirmNumber *= 100;
    if (rules.MailClass == 1 || rules.MailClass == 2) {
        ctx_.PSCommon->Step("Make Postal Route Bundles");
        MakePostalRouteBundles();
        ctx_.PSCommon->Step("Assign WS and HD to Postal Route Bundles");
        // Groups neighbouring records by ZIP and route without sorting, so it has to follow
        // directly on the bundle walk, which leaves the table in that order.
        AssignWsAndHdToRouteBundles();
    }
    if (rules.StopRequested) return;
    if (rules.MailClass == 1) MakePeriodicalsPackages();
    else if (rules.MailClass == 2) MakeMarketingPackages();
    else if (!ctx_.OptionsList->CurrentSortFlags()->UseGroupsInTubs) MakeFirstClassPackages();
    MergeSmallPackages();
}

// Level 5 takes the first entry of the table and level 11 the last, so a level outside 5 to 11
// would read past it. The sort has to come first, because the level's worker forms its runs from
// the SortKey that the sort stores.
void TVxPackageMaker::SortedLevel(int level, bool ownAdc) {
    static const TVxSortOrder* const orders[] = {&CompareFiveDigitScheme, &CompareFiveDigit, &CompareThreeDigitScheme,
                                                 &CompareThreeDigit,      &CompareAdc,       &CompareOmx,
                                                 &CompareMixedAdc};
    SortTable(ctx_, level == 9 && ownAdc ? CompareOwnAdc : *orders[level - 5]);
    MakeLevelPackages(level);
}

void TVxPackageMaker::MakeFirstClassPackages() {
    const TVxSortFlags& f = *ctx_.OptionsList->CurrentSortFlags();
    // Read before the first level runs, so that Renumber gets the counter as it stood ahead of
    // these packages.
    const std::int32_t start = ctx_.PSCommon->PackageCounter;
    const bool oldPrices = ctx_.SortRules->PriceVersion < 37;
    if (f.Machinable && f.Automation) {
        const bool scheme = !f.UseDmm950;
        if (scheme) {
            if (!Step("Make 5 Digit Scheme packages")) return;
            SortedLevel(5);
        }
        if (!Step("Make 5 Digit packages")) return;
        SortedLevel(6);
        // Needed when the scheme level ran ahead of the 5-digit level; it runs before level 8 adds
        // further packages.
        if (scheme) Renumber(start);
        if (!Step("Make 3 Digit packages")) return;
        SortedLevel(8);
        if (!Step("Make ADC packages")) return;
        // From price version 37 on the step is still announced, but no ADC packages are made.
        if (oldPrices) SortedLevel(9);
    } else {
        if (!Step("Make 5 Digit packages")) return;
        SortedLevel(6);
        if (!Step("Make 3 Digit packages")) return;
        SortedLevel(8);
        if (!Step("Make ADC packages")) return;
        if (oldPrices) SortedLevel(9, true);
    }
    FinishLevels();
}

void TVxPackageMaker::MakePeriodicalsPackages() {
    const TVxSortFlags& f = *ctx_.OptionsList->CurrentSortFlags();
    const std::int32_t start = ctx_.PSCommon->PackageCounter;
    const bool oldPrices = ctx_.SortRules->PriceVersion < 37;
    const bool fiveScheme = f.Afsm100Flats && f.Afsm100FiveDigitScheme;
    const bool threeScheme = f.Afsm100Flats && f.Afsm100ThreeDigitScheme;
    if (!Step("Make 5 Digit Scheme packages")) return;
    if (fiveScheme) SortedLevel(5);
    if (!Step("Make 5 Digit packages")) return;
    SortedLevel(6);
    if (fiveScheme) Renumber(start);
    // Level 7 has no step text of its own, so the stop request is tested directly here.
    if (ctx_.SortRules->StopRequested) return;
    if (threeScheme) SortedLevel(7);
    if (!Step("Make 3 Digit packages")) return;
    SortedLevel(8);
    // Starts from the same value as the renumbering after level 6, so it covers levels 5 to 8
    // together.
    if (threeScheme) Renumber(start);
    if (!Step("Make ADC packages")) return;
    if (oldPrices) SortedLevel(9);
    if (!Step("Make OMX packages")) return;
    if (f.L201Option && oldPrices) SortedLevel(10);
    FinishLevels();
}

void TVxPackageMaker::MakeMarketingPackages() {
    const TVxSortFlags& f = *ctx_.OptionsList->CurrentSortFlags();
    const std::int32_t start = ctx_.PSCommon->PackageCounter;
    const bool oldPrices = ctx_.SortRules->PriceVersion < 37;
    // Presorted pieces that are not machinable skip the 5-digit and 3-digit levels and begin at
    // ADC, sorted with CompareOwnAdc.
    if (f.Machinable || !ctx_.SortRules->PreSorted) {
        const bool threeScheme = f.Machinable || f.Automation;
        if (!Step("Make 5 Digit Scheme packages")) return;
        SortedLevel(5);
        if (!Step("Make 5 Digit packages")) return;
        SortedLevel(6);
        Renumber(start);
        if (ctx_.SortRules->StopRequested) return;
        if (threeScheme) SortedLevel(7);
        if (!Step("Make 3 Digit packages")) return;
        SortedLevel(8);
        if (threeScheme) Renumber(start);
        if (!Step("Make ADC packages")) return;
        if (oldPrices) SortedLevel(9);
    } else {
        if (!Step("Make ADC packages")) return;
        if (oldPrices) SortedLevel(9, true);
    }
    FinishLevels();
}

// Mixed ADC, foreign packages, and the package ids brought together.
void TVxPackageMaker::FinishLevels() {
    // Level 11 and the foreign packages come before the collecting, so that their packages are
    // there when the ids are brought together.
    if (!Step("Make MADC packages")) return;
    SortedLevel(11);
    if (!Step("Make Foreign packages")) return;
    MakeForeignPackages();
    if (!Step("Collect all package ids together")) return;
    CollectPackages();
    if (!Step("Assign lowest package rec number")) return;
    AssignLowestPackageRecNumber();
}

// Packages (bundles) of a flats sort: carrier route bundles with their
// saturation and high-density levels, then the package levels from 5-digit
// scheme down to mixed ADC and foreign, each record joining the finest
// package whose rules it meets; then the package finishing (collect,
// number, merge small packages). Package numbers come from
// PSCommon.PackageCounter.
#pragma once

#include <cstdint>

#include "presort/core/VxPresortContext.h"

struct TVxPostalSortTableRec;

class TVxPackageMaker {
public:
    explicit TVxPackageMaker(TVxPresortContext& context) : ctx_(context) {}

    // The whole package step of a flats sort.
    void MakePackages();

    // Route bundles (Periodicals and Marketing Mail).
    void MakePostalRouteBundles();
    void AssignWsAndHdToRouteBundles();

    // The per-class level sequences.
    void MakeFirstClassPackages();
    void MakePeriodicalsPackages();
    void MakeMarketingPackages();
    // One level 5 to 11 over a table sorted with the level's order.
    void MakeLevelPackages(int level);

    // Finishing.
    void MakeForeignPackages();
    void CollectPackages();
    void AssignLowestPackageRecNumber();
    void Renumber(std::int32_t startValue);
    void MergeSmallPackages();

    // Largest pieces of one package of the list of record `q`.
    std::int64_t PackageMaximum(const TVxPostalSortTableRec& q) const;
    // Largest pieces of one route bundle of the list of record `q`.
    std::int64_t RouteBundleMaximum(const TVxPostalSortTableRec& q) const;

private:
    bool Step(const char* text);
    void FinishLevels();
    // Sorts with the level's order and makes its packages.
    void SortedLevel(int level, bool ownAdc = false);
    bool SameDestination(const TVxPostalSortTableRec& a, const TVxPostalSortTableRec& b, int level) const;

    TVxPresortContext& ctx_;
};

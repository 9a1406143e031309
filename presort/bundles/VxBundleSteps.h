// The steps of a regular sort between the built sort table and the
// containers: weight records, AEPNOPS list numbers, the package counters
// and, for flats, the packages.
#pragma once

#include "presort/core/VxPresortContext.h"

// `afterWeightRecords` runs between the weight records and the AEPNOPS list
// numbers (the combined list numbers of the containers' share).
void RunPackageSteps(TVxPresortContext& ctx, void (*afterWeightRecords)(TVxPresortContext&) = nullptr);

// The steps of a regular sort between the built sort table and the
// containers: weight records, AEPNOPS list numbers, the package counters
// and, for flats, the packages.
#pragma once

#include "presort/core/VxPresortContext.h"

void RunPackageSteps(TVxPresortContext& ctx);

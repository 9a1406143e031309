// The whole set of a sort's steps above the core, from the packages to the
// finished outputs, for TVxPostalSort::Sort and NumberPrintOrder:
//   engine.Sort(PostalSortSteps());
#pragma once

#include "presort/core/VxPostalSort.h"

const TVxSortSteps& PostalSortSteps();

// The sort orders of the package levels and of package finishing. Each puts
// the records that may still take a package at its level first, in
// destination order, then the end marker, then every other record; the
// level orders store the level's destination text in SortKey, which the
// level's worker reads to form its runs.
#pragma once

#include "presort/bundles/VxSortOrder.h"

extern const TVxSortOrder CompareFiveDigitScheme;
extern const TVxSortOrder CompareFiveDigit;
extern const TVxSortOrder CompareThreeDigitScheme;
extern const TVxSortOrder CompareThreeDigit;
extern const TVxSortOrder CompareAdc;
extern const TVxSortOrder CompareOwnAdc;
extern const TVxSortOrder CompareOmx;
extern const TVxSortOrder CompareMixedAdc;
extern const TVxSortOrder CompareForeign;
extern const TVxSortOrder CompareCollect;
extern const TVxSortOrder CompareRenumber;
// Records with a carrier route first, by list, ZIP, route, firm mark and record number.
extern const TVxSortOrder CompareRouteBundles;

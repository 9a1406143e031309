// The sort orders of the sort table that the container steps use: by list,
// then 5-digit ZIP, 3-digit prefix, scheme, SCF, ADC, ASF, NDC, OMX or
// mixed-ADC destination, then package and record. Each stores its key in
// the records' SortKey.
#pragma once

#include "presort/bundles/VxSortOrder.h"

extern const TVxSortOrder CompareListZipRoute;
extern const TVxSortOrder CompareListSchemeRoute;
extern const TVxSortOrder CompareListSchemeZip;
extern const TVxSortOrder CompareListZipRouteGroup;
extern const TVxSortOrder CompareListZipRouteLevel;
extern const TVxSortOrder CompareListZipRouteContainer;
extern const TVxSortOrder CompareListZip3ByLevel;
extern const TVxSortOrder CompareListZip3Zip;
extern const TVxSortOrder CompareListSchemeDest;
extern const TVxSortOrder CompareListScheme;
extern const TVxSortOrder CompareSchemeDestination;
extern const TVxSortOrder CompareListZipOrScheme;
extern const TVxSortOrder CompareListContainerDest;
extern const TVxSortOrder CompareListZip3OrDest3;
extern const TVxSortOrder CompareListScf;
extern const TVxSortOrder CompareListAdcEntry;
extern const TVxSortOrder CompareListAsfEntry;
extern const TVxSortOrder CompareListNdcEntry;
extern const TVxSortOrder CompareListOmxBundles;
extern const TVxSortOrder CompareListEntryBundles;
extern const TVxSortOrder CompareListAdcBundles;
extern const TVxSortOrder CompareListZip;
extern const TVxSortOrder CompareZip;

// Destination orders of the SCF, ADC, OMX and mixed-ADC container levels.
extern const TVxSortOrder CompareScfDestination;
extern const TVxSortOrder CompareAdcDestination;
extern const TVxSortOrder CompareOmxDestination;
extern const TVxSortOrder CompareMadcDestination;

// Orders by prepared values; they store nothing.
extern const TVxSortOrder CompareSortKey;   // the stored SortKey
extern const TVxSortOrder CompareEntryList; // EntryCode, then EntryZip
extern const TVxSortOrder CompareSequence;  // RecordNumber
extern const TVxSortOrder CompareListRecord; // ListNumber, then RecordNumber

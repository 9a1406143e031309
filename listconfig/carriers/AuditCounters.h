// The audit counters that the actual draw pages keep in step with a
// corrected issue: the first TBL_AUDIT_STATS row of a close date, zone and
// category, and the categories that returns and home delivery counts fall in.
#pragma once

#include "foundation/text/VxDateTime.h"

#include <string>

class TVxFBDatabase;
class TVxFBTransaction;

// Adds `delta` to the counter of (date, zone, category) in `tr`; false when
// the close wrote no such counter (nothing is then inserted).
bool AdjustAuditCounter(TVxFBDatabase& db, TVxFBTransaction& tr, TDateTime closeDate, int zone, int category,
                        int delta);

// CATEGORY_ID of TBL_AUDIT_OTHER row `id` (1 rack returns, 2 dealer returns); -1 without one.
int AuditOtherCategory(TVxFBDatabase& db, TVxFBTransaction& tr, int id);

// CATEGORY_ID of the home delivery count of a pay type (1 office pay ... 5
// extras) in TBL_AUDIT_DETAIL; -1 without one.
int AuditDetailCategory(TVxFBDatabase& db, TVxFBTransaction& tr, int payType);

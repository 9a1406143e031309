// Life of an engine's working objects.
#include "presort/core/VxPresortContext.h"

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSectionList.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

// Constructor and destructor are defaulted here, where the included headers complete the member
// classes, because unique_ptr cannot delete a type that is only forward-declared.
TVxPresortContext::TVxPresortContext() = default;
TVxPresortContext::~TVxPresortContext() = default;

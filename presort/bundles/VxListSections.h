// List sections: within one list the pieces fall into sections (automation,
// postal route, machinable, non-machinable, heavy variants) that are
// containerized apart and must each reach a minimum volume. Evaluating a
// list records which sections qualify and moves the pieces of a section
// that does not down to the next one, by clearing their automation or
// machinable flags or their carrier routes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "presort/core/VxPresortContext.h"

struct TVxPostalSectionRecord {
    bool ListOK = false;
    bool PostalRouteSection = false, HeavyPostalRouteSection = false, ExtraHeavyPostalRouteSection = false;
    bool AutoCompatiblePostalRouteSection = false;
    bool AutoSection = false, HeavyAutoSection = false, ExtraHeavyAutoSection = false;
    bool MachinableSection = false, HeavyMachinableSection = false;
    bool NonMachinableSection = false, HeavyNonMachinableSection = false;
    bool nonautosection = false;
};

// One section record per list number (entry n is list n's).
class TVxPostalSectionList {
public:
    std::vector<std::unique_ptr<TVxPostalSectionRecord>> Items;
    // The current list section record: the last list evaluated, or the one a step chose.
    TVxPostalSectionRecord* Current = nullptr;

    // Appends records with every flag clear until entry `listNumber` exists.
    TVxPostalSectionRecord& Ensure(std::int32_t listNumber);
};

// Evaluates list `listNumber` over the whole sort table; `isLetters` is the
// shape being letters. Leaves the list's entry current.
void EvaluateListSections(TVxPresortContext& ctx, std::int32_t listNumber, bool isLetters);

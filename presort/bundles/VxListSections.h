// List sections: within one list the pieces fall into sections (automation,
// postal route, machinable, non-machinable, heavy variants) that are
// containerized apart and must each reach a minimum volume. Evaluating a
// list records which sections qualify and moves the pieces of a section
// that does not down to the next one, by clearing their automation or
// machinable flags or their carrier routes.
#pragma once

#include <cstdint>

#include "presort/core/VxPostalSectionList.h"
#include "presort/core/VxPresortContext.h"

// Evaluates list `listNumber` over the whole sort table; `isLetters` is the
// shape being letters. Leaves the list's entry current.
void EvaluateListSections(TVxPresortContext& ctx, std::int32_t listNumber, bool isLetters);

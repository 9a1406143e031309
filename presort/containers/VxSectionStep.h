// One container step of a list section: gather the section's records that
// may go into one kind of container onto the common data's WorkList, show
// the step text, append the end marker, sort by the level's order, run the
// container maker, move the records its splits made into the sort table and
// empty the WorkList. A step that gathers nothing does nothing. Shared by
// the class makers that work section by section (Marketing Mail sacks and
// pallets, automation and First-Class trays).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "presort/bundles/VxSortOrder.h"
#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

struct TVxSectionRange {
    std::size_t Start = 0;       // index of the section's first record in the sort table
    std::int32_t Section = 0;    // the section's ListNumber
    bool ToEndMarker = false;    // walk on past other lists, up to the end marker
};

// Appends the section's records that `takes` accepts to the WorkList, in
// table order; the walk also passes each walked record to `walked` first
// (when given). True when any was gathered.
bool GatherSection(TVxPresortContext& ctx, const TVxSectionRange& range,
                   const std::function<bool(TVxPostalSortTableRec&)>& takes,
                   const std::function<void(TVxPostalSortTableRec&)>& walked = {});

// Runs the gathered step: text and progress, end marker, `prepare` (when
// given, on the WorkList with the end marker, before the sort), the sort by
// `order`, `make`, the split records into the table, WorkList emptied.
void RunGatheredStep(TVxPresortContext& ctx, const char* text, const TVxSortOrder& order,
                     const std::function<void()>& make, const std::function<void()>& prepare = {});

// The index of the first record of list `section` in the sort table (its
// size when none), for steps that follow a sort of the whole table.
std::size_t SectionStart(const TVxPresortContext& ctx, std::int32_t section);

// Traying of letters by list section: Marketing Mail postal-route,
// automation, machinable and non-machinable letters, First-Class Mail
// letters and their pallets, and the pieces of other sections by straight
// ZIP. The traying steps, the mixed-ADC
// preparation and the table orders between the package tray steps are
// shared with First-Class traying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "presort/bundles/VxSortOrder.h"
#include "presort/containers/VxSectionStep.h"
#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// By ListNumber, ContainerNumber, PackageNumber, RecordNumber (stores nothing).
extern const TVxSortOrder CompareListContainerPackage;

// On the WorkList (end marker last): runs of one AdcNumber with more than
// PackageMinimum pieces become ADC packages (level 9), the others mixed ADC
// (level 11); the list is left sorted by CompareListEntryBundles.
void PrepareMixedAdcTrays(TVxPresortContext& ctx);

// One traying step: the section's records that `takes` accepts onto the
// WorkList, sorted by `order` (after the mixed-ADC preparation when
// `mixedAdc`), trayed at `level` in `mode`; nothing when none is taken.
void RunTrayingStep(TVxPresortContext& ctx, const TVxSectionRange& range, const char* text,
                    const std::function<bool(TVxPostalSortTableRec&)>& takes, const TVxSortOrder& order,
                    std::uint8_t level, int mode, std::int32_t& number, bool mixedAdc = false);

// The section's 5-digit and 3-digit postal-route trays (levels 6 and 8)
// numbered one after another from the smallest of their numbers, in level,
// ZIP and old-number order.
void ResequenceRouteTrays(TVxPresortContext& ctx, const TVxSectionRange& range);

// The Marketing Mail letters of the section starting at `startIndex` with
// ListNumber `listNumber` into trays numbered from `number`.
void MakeAutomationTrays(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t listNumber, std::int32_t& number);

// The First-Class Mail letters of the section starting at `startIndex` with
// ListNumber `listNumber` into trays numbered from `number`; with pallet
// placards the trays go on pallets.
void MakeFirstClassTrays(TVxPresortContext& ctx, std::size_t startIndex, std::int32_t listNumber, std::int32_t& number);

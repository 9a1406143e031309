// The container steps of the engine's sort, in the order the sort runs them.
#pragma once

#include "presort/core/VxPresortContext.h"

// Combined list numbers, when the sorting flags combine lists.
void RunCombinedListStep(TVxPresortContext& ctx);
// Package piece totals, containers, sack order and entry (not for
// pre-sorted mailings) and container labels.
void RunContainerSteps(TVxPresortContext& ctx);
// A pre-sorted mailing: one 5-digit package and container per ZIP (foreign
// ZIPs a foreign container), the list's sections and the container labels.
void RunPresortedSteps(TVxPresortContext& ctx);

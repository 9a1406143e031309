// The last step of a sort: containers and packages renumbered in print
// order, so label numbers read 1, 2, 3 ... (and -1, -2 ... for containers
// without label) as the mailroom works them.
#pragma once

#include "presort/core/VxPresortContext.h"

void FinishSort(TVxPresortContext& ctx);

// The label runs of Marketing Mail: every group of a sorted table gets its
// destination-entry level, rate category, rate code, package level text,
// DMM reference and the label texts of its package and container; flats
// also the placard texts and barcodes of their pallets. Run with the sort
// running flag clear (a stored sort being rebuilt), they work out the
// entry levels and rates again and keep the stored label texts.
#pragma once

#include "presort/core/VxPresortContext.h"

void LabelMarketingFlats(TVxPresortContext& ctx);
void LabelMarketingLetters(TVxPresortContext& ctx);

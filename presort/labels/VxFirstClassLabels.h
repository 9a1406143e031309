// Label runs of First-Class Mail letters and flats: mixed containers, the
// residual pieces of a machinable letter mailing, rate codes, label marks, rate levels,
// DMM notes, package endorsement lines, the container labels and pallet
// placards, then the label helpers and the pallet barcodes.
#pragma once

#include <cstdint>
#include <string>

#include "presort/core/VxPresortContext.h"

void LabelFirstClassLetters(TVxPresortContext& ctx);
// Flat tubs for every sack under TubsForAllLevels, the rate level adjusted per record.
void LabelFirstClassFlats(TVxPresortContext& ctx);

// A mixed-ADC destination name on a pallet placard: "MXD " put in front,
// the "ADC" of a name dropped.
std::string PalletMxdName(const std::string& name);

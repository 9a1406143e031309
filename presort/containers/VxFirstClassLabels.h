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

// Pallet barcodes: each pallet whose PalletZip begins with a digit takes
// the next pallet serial; "99M", the Mailer ID and the serial (12 digits
// for a 6-digit Mailer ID, 9 for a 9-digit one).
void AssignPalletBarcodes(TVxPresortContext& ctx);

// A destination code with its content identifier: a 5-character code as
// it is, any other with "00" between.
std::string CodeForm(const std::string& code, std::int32_t cin);
// A mixed-ADC destination name on a container label ("ADC " becomes
// "MXD ", "MXD " put in front of other names) and on a pallet placard
// ("MXD " put in front, the "ADC" of a name dropped).
std::string ContainerMxdName(const std::string& name);
std::string PalletMxdName(const std::string& name);

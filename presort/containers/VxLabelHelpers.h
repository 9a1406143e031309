// The helpers every container-label run ends with, in this order:
// SplitAtSequenceBoundary (pieces added to a walk sequence, 15000 and
// above, travel apart), MarkBarcodedPieces, BuildIntelligentMailCodes (the
// Intelligent Mail data of every piece and the tray barcode of every
// container, from the sorting flags' Mailer ID and serials) and, after the
// run's own pallet barcodes, NumberLabelGroups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

void SplitAtSequenceBoundary(TVxPresortContext& ctx);
void MarkBarcodedPieces(TVxPresortContext& ctx);
// Raises EVxSortFailure ("201 ...") for a Mailer ID of neither 6 nor 9 digits.
void BuildIntelligentMailCodes(TVxPresortContext& ctx);
void NumberLabelGroups(TVxPresortContext& ctx);
// The Intelligent Mail text of a container label for `record`, taking the
// next tray (or, for a pallet, pallet) serial of the sorting flags; empty
// when the container has no label. For a container made after the codes
// were built, such as a tub whose records print apart.
std::string NextContainerBarcodeText(TVxPresortContext& ctx, const TVxPostalSortTableRec& record);
// Pallet barcodes: each pallet whose PalletZip begins with a digit takes
// the next pallet serial; "99M", the Mailer ID and the serial (12 digits
// for a 6-digit Mailer ID, 9 for a 9-digit one). Nothing without placards,
// without a Mailer ID, or when a stored sort is rebuilt.
void AssignPalletBarcodes(TVxPresortContext& ctx);
// The end of every label run: the helpers above in their order, the pallet
// barcodes (of runs that make them) between the Intelligent Mail codes and
// the label groups.
void FinishLabelRun(TVxPresortContext& ctx, bool withPalletBarcodes);

// A carrier-route rate (saturation, high density or carrier route) of the record.
bool HasCarrierRouteRate(const TVxPresortContext& ctx, const TVxPostalSortTableRec& record);
// Is a name, trimmed and in capitals, one that addresses the occupant?
bool IsOccupantName(std::string_view name);

// The container level a pallet's content line is looked up at: 5-digit,
// 3-digit (a home-SCF SCF pallet as 3-digit), ADC and mixed ADC as they
// are, an ASF or NDC pallet as the NDC level, any other pallet as mixed ADC.
std::int32_t PalletLookupLevel(const TVxPostalSortTableRec& record);

// A content identifier as it stands in a label code: three digits,
// zero-filled; "***" when it has more (or is negative).
std::string ContentIdText(std::int32_t number);
// A destination code and a content identifier text as a label code begins:
// a 5-character code as it is, any other with "00" between.
std::string CodeWithContentId(std::string_view code, std::string_view contentId);
// A mixed-ADC destination name on a container label: "ADC " at the front
// becomes "MXD ", a name that does not begin "MXD " gets it in front; 30
// characters at most.
std::string MixedAdcLabelName(std::string_view name);

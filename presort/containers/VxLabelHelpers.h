// The helpers every container-label run ends with, in this order:
// SplitAtSequenceBoundary (pieces added to a walk sequence, 15000 and
// above, travel apart), MarkBarcodedPieces, BuildIntelligentMailCodes (the
// Intelligent Mail data of every piece and the tray barcode of every
// container, from the sorting flags' Mailer ID and serials) and, after the
// run's own pallet barcodes, NumberLabelGroups.
#pragma once

#include <string_view>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

void SplitAtSequenceBoundary(TVxPresortContext& ctx);
void MarkBarcodedPieces(TVxPresortContext& ctx);
// Raises EVxSortFailure ("201 ...") for a Mailer ID of neither 6 nor 9 digits.
void BuildIntelligentMailCodes(TVxPresortContext& ctx);
void NumberLabelGroups(TVxPresortContext& ctx);

// A carrier-route rate (saturation, high density or carrier route) of the record.
bool HasCarrierRouteRate(const TVxPresortContext& ctx, const TVxPostalSortTableRec& record);
// Is a name, trimmed and in capitals, one that addresses the occupant?
bool IsOccupantName(std::string_view name);

// A content identifier as it stands in a label code: three digits,
// zero-filled; "***" when it has more (or is negative).
std::string ContentIdText(std::int32_t number);

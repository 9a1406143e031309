// Label destinations of a ZIP at the ADC, OMX and mixed-ADC levels, where a
// special destination of the list (Periodicals class first, then Marketing
// Mail) wins over the postal tables' own; and the destination number and
// text of a record at a container level, for the destination sort orders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// The code (ZIP) text of the ADC destination; empty for a number of 0 or less without a special entry.
std::string GetAdcDestination(const TVxPresortContext& ctx, std::string_view zip, std::int32_t adcNumber);
// The same for the OMX destination.
std::string GetOmxDestination(const TVxPresortContext& ctx, std::string_view zip, std::int32_t omxNumber);
// Name and ZIP line of the mixed-ADC destination of a ZIP. `mode` 0 serves
// package and container labels, 1 pallet placards.
void GetMixedAdcDestination(const TVxPresortContext& ctx, std::string_view zip, bool automation, int mode,
                            std::string& name, std::string& zipLine);

// The destination text the destination sort orders share, overwritten by
// every GetDestinationSortKey of a container level.
struct TVxDestinationKey {
    std::string Text;
};

// Number and text of the record's destination at container level 13 (SCF),
// 15 (ADC), 16 (OMX) or 17 (mixed ADC); any other level leaves both alone.
// The end marker's are 999999 and "ZZZ". While the sort table's
// UseSpecialDestinations is set, the special entries of the list decide.
void GetDestinationSortKey(const TVxPresortContext& ctx, const TVxPostalSortTableRec& record, int level,
                           std::int32_t& number, TVxDestinationKey& key);

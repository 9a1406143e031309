// ChurnMemos: the gatherer of the churn memo report. It keys the start and
// stop memos (memo type 1, status "S", record part below 10) of a date
// range into TBL_SORT by record part and subscriber name, for delivery
// type 2, the other delivery types or both as the answers ask.
#pragma once

#include <cstdint>

void GatherChurnMemos(std::uint8_t& result);

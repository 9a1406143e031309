// The pallet document of a sort (TVxPostalSort::GetPalletPlacardLine), in
// pallet order: Intelligent Mail container tags when the list has a Mailer
// ID, plain pallet placards otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presort/core/VxPresortContext.h"

// Each appends its document's lines to `lines`; both raise EVxException
// when the options hold no statement record of the mail class.
void BuildPalletPlacards(TVxPresortContext& ctx, std::vector<std::string>& lines);
void BuildContainerTags(TVxPresortContext& ctx, std::vector<std::string>& lines);

// A count with a comma before each group of three digits when it has 4 to
// 9 digits; other counts as plain digits.
std::string GroupedCount(std::int64_t value);
// "%6.4f" with "," between thousands and "." before the decimals, whatever the locale.
std::string GroupedWeight(double value);

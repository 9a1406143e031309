// Reports whose data come from the list's archived postal reports: the
// PS 3553 text with its markers filled in, the mailing's Job ID
// information, the contingency reason of the archived contingency report,
// the smart-sampling and saturation bundle routes of a close, and the
// rotation marks of the archived bundle reports.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <cstdint>
#include <string>

void GatherPs3553Text(std::uint8_t& result);
void GatherMailingJobInfo(std::uint8_t& result);
void MarkContingencyReasons(std::uint8_t& result);
void GatherSmartSamplingRoutes(std::uint8_t& result);
void GatherSaturationBundleRoutes(std::uint8_t& result);
// "Broutes": smart sampling for a newspaper sort, else saturation bundles.
void GatherBundleRoutes(std::uint8_t& result);
void MarkPeriodicalBundleRotations(std::uint8_t& result);
void MarkMarketingBundleRotations(std::uint8_t& result);

// The steps, for tests.
// A PS 3553 line with its "*2", "*6", "*11", "*12" or "*13" marker filled.
std::string FillPs3553Marker(const std::string& line, const std::string& listName, const std::string& answer);
// The XML lines of a contingency report with the reason and comment set.
void SetContingencyReason(TVxLines& lines, const std::string& outage, const std::string& mailerError,
                          const std::string& delay, const std::string& comment);
void MarkBundleRotations(TVxLines& lines, int smallestBundleSize, int numberOfRotations, bool markOn);
// The detail keys of the sampled routes of a Postage Info text: one per
// bundle of each route flagged 'T' in column 672.
TVxLines SamplingDetailKeys(const TVxLines& lines);

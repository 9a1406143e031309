// The option lines of the statistics lines: the statement information
// ("8", "9", "G"), weight records (">"), entry offices ("E"), additional
// post offices, SCF zips and B001 exceptions ("1", "<", "F") and insert
// names (";"). Each writer has its reader beside it, column for column.
#pragma once

#include <string>
#include <string_view>

#include "presort/core/VxOptionTables.h"

std::string Format3541Line(const TVxUSPS3541Data& r);
// "G" (3600) or "9" (3602, with its closing flag in column 804).
std::string Format3602Line(const TVxUSPS3602Data& r, char type);
std::string FormatWeightLine(const TVxWeightRecord& r);
std::string FormatApoeLine(const TVxEPOSWeights& r);
// "1", "<" or "F": the key text of the record and its list number.
std::string FormatKeyLine(char type, std::string_view key, std::int32_t listNumber);
std::string FormatInsertNameLine(const TVxInsertName& r);

// Readers. Each raises EConvertError on a strict number column; the record
// is then left half-filled and must not be filed.
void ReadStats3541Line(std::string_view line, TVxUSPS3541Data& r);
void ReadStats3602Line(std::string_view line, TVxUSPS3602Data& r, char type);
void ReadStatsWeightLine(std::string_view line, TVxWeightRecord& r);
void ReadStatsApoeLine(std::string_view line, TVxEPOSWeights& r);
// The key (columns 10-14) and list number (16-25) of a "1", "<" or "F" line.
void ReadStatsKeyLine(std::string_view line, char type, std::string& key, std::int32_t& listNumber);
void ReadStatsInsertNameLine(std::string_view line, TVxInsertName& r);

// The PS 3541 ("8") and PS 3602 ("9") information lines of a close's
// Postage Info, rebuilt from the list's configuration when the close stored
// the sample values ("T451258" in columns 9-15, "R8458" in 25-29).
#pragma once

#include <string>

std::string RebuildPeriodicalInfoLine(const std::string& stored);
std::string RebuildMarketingInfoLine(const std::string& stored);
// Columns from..to (counted from 1) of a line, blank-padded when it is shorter.
std::string Columns(const std::string& line, std::size_t from, std::size_t to);

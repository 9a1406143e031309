// The list and user settings the gatherers read by their dotted keys. A key
// the configuration does not hold reads as empty, false or 0, so a setting
// missing from an older list falls back as a blank setting would.
#pragma once

#include <string>

std::string ConfigText(const std::string& key);
bool ConfigFlag(const std::string& key);
int ConfigInt(const std::string& key);

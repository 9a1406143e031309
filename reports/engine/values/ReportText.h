// Small text helpers of the report engine: ASCII letter case and blanks.
#pragma once

#include <string>

// ASCII letters only; other bytes of an 8-bit text stay.
std::string Upper(std::string text);
// Without leading and trailing blanks.
std::string TrimBlanks(const std::string& text);

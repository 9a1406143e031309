// The library keeps texts as the system stores them, 8-bit Windows-1252;
// Pango wants UTF-8. The one conversion at that boundary.
#pragma once

#include <string>

std::string windows1252ToUtf8(const std::string& text);

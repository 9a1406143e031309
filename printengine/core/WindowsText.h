// The library keeps texts as the system stores them, 8-bit Windows-1252;
// Pango wants UTF-8. The one conversion at that boundary.
#pragma once

#include <string>

std::string windows1252ToUtf8(const std::string& text);

// UTF-8 back to Windows-1252 through the program's decoder (letters
// composed first): code points up to 0xFF become the byte of the same value
// (so ISO-8859-1 read bytes come back unchanged), the Windows characters of
// 0x80-0x9F their byte, a Latin letter Windows-1252 lacks its stand-in,
// anything else "?". Bytes no UTF-8 holds pass byte by byte.
std::string utf8ToWindows1252(const std::string& text);

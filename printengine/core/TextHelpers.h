// Text and number helpers shared by the print-job parser, the form engine and
// its expression language, the label widgets, the raw printer drivers and the
// bar-code font encoders. Texts are 8-bit strings; nothing here keeps state
// apart from the rotating substring buffer of midToBuffer.
#pragma once

#include <cstdint>
#include <string>

// True exactly for "1", "yes" and "true" (whole text, case-sensitive).
bool parseBool(const std::string& text);

// strtol/strtod conventions: leading blanks skipped, conversion stops at the
// first character that does not fit, 0 when there is no number. Integers
// beyond the int range give INT_MAX/INT_MIN. Decimal point is always ".".
std::int32_t stringToInt(const std::string& text);
double stringToDouble(const std::string& text);

// The whole file as text, carriage-return/line-feed pairs read as line feeds;
// the empty text when the file cannot be opened.
std::string readFileText(const std::string& path);

// Replaces every occurrence of search, continuing after each inserted
// replacement (so a replacement holding the search text is not replaced
// again). An empty search text changes nothing.
void replaceAll(std::string& text, const std::string& search, const std::string& replacement);

// Copy with a-z turned into A-Z; every other byte unchanged.
std::string toUpperCase(const std::string& text);

// Decimal text of value, "0"s put in front (also in front of a minus sign)
// up to width characters; a width above 32 counts as 32, 0 means no padding.
std::string zeroPaddedInt(std::int32_t value, unsigned width);

// At most length characters of text from the 1-based position start, in the
// next slot of a process-wide ring of 64 slots: a result stays valid for the
// next 63 calls. Empty when text is shorter than start. length is limited to
// 0..256 and start to at least 1.
const char* midToBuffer(const char* text, int start, int length);

// The first byte of text as 0-255; 0 for the empty text.
int firstCharCode(const char* text);

// Infix arithmetic with + - / * and parentheses; operators of one level
// associate from the left, division by 0 gives 0, anything that is not a
// number counts 0.
double evaluateArithmetic(const std::string& expression);

// Fixed-column reading and writing of the eDoc report lines. Columns are
// 1-based; a column past the end of a line reads as a blank.
#pragma once

#include <string>

namespace edoc {

std::string Cols(const std::string& line, int from, int count);
std::string ColsTrim(const std::string& line, int from, int count);
char ColChar(const std::string& line, int column);
// A field read as a number: trimmed, blank or non-numeric gives 0.
int ColInt(const std::string& line, int from, int count);
// Writes `text` over the line from `from`, blank-filling a short line.
void SetCols(std::string& line, int from, const std::string& text);

std::string Upper(std::string text);
bool Contains(const std::string& text, const std::string& part);
// `text` blank-padded or cut to `width`.
std::string PadTo(const std::string& text, std::size_t width);
// `value` right-aligned in `width` blanks.
std::string RightJustify(const std::string& value, std::size_t width);
// "MM/DD/YYYY" as "YYYY-MM-DD"; empty for a blank text.
std::string USDateToISO(const std::string& text);
// The reply of a "get": from its fourth character, at most `count`, trimmed.
std::string ReplyValue(const std::string& reply, std::size_t count);

}  // namespace edoc

// The fixed-column texts of the presort input the close writes: columns
// count from 1, texts are padded with blanks or cut, numbers are right-
// aligned, "with zeros" turns the leading blanks into zeros.
#pragma once

#include "base/VxCalendar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sortinput {

// `text` followed by blanks, cut to `width`.
std::string Pad(const std::string& text, std::size_t width);
// The number right-aligned in `width` positions with leading zeros; a
// number with more digits keeps them all.
std::string Zeros(std::int64_t value, int width);
// The number right-aligned in `width` positions with leading blanks.
std::string Blanks(std::int64_t value, int width);
// A text left-padded with zeros to `width` (longer texts stay whole).
std::string ZeroLeft(const std::string& text, std::size_t width);
// Writes `text` into `line` from column `column` on, with its own length,
// growing the line when it runs past the end.
void PutAt(std::string& line, std::size_t column, const std::string& text);
// Writes `text` padded or cut to `width` from `column` on.
void PutField(std::string& line, std::size_t column, const std::string& text, std::size_t width);
std::string YN(bool flag);
// Every character is a digit or a blank ("digits only" of the exception tables).
bool DigitsOrBlanks(const std::string& text);
// Every character is a letter, a digit or a blank (a valid carrier route).
bool LettersDigitsOrBlanks(const std::string& text);
// Control characters turned into blanks.
std::string NoControls(const std::string& text);
// "mm/dd/yyyy", or ten blanks for the date 0.
std::string UsDate(TDateTime date);
// A weight in pounds with four decimals, 6 characters, with zeros (0.2500).
std::string Weight6(double pounds);
// A positive count in 4 digits, or "****" when it does not fit.
std::string Count4(int value);

// The pieces of a text between the separators, as they stand (not trimmed).
std::vector<std::string> SplitAt(const std::string& text, char separator);
// The ZIP texts of one destination-override item: "a-b" stands for every
// number from a to b written with a's number of digits, any other item for
// itself.
std::vector<std::string> ExpandZipItem(const std::string& item);
// The Periodicals sack weight limit: three digits, "070" when the text
// sorts below "010" or above "070" (5 gives 070, 40 gives 040).
std::string SackMaxWeight(int weight);

}  // namespace sortinput

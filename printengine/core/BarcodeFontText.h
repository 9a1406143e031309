// Texts for the bar-code fonts: each function turns data into the characters
// that the Code 128, POSTNET/PLANET and Interleaved 2 of 5 faces draw as bars.
// The character assignments are those of the engine's bar-code fonts (see
// printengine/fonts/make_barcode_fonts.py).
#pragma once

#include <string>

// Code 128 in set B: start B (204), the text with a space as 194, the check
// character, stop (206). The bytes are copied into output without a
// terminator (the caller clears it). Returns 0, or 1 when text is null or
// empty, output is null or the result would not stay shorter than
// outputSize; output is then left untouched.
int code128Text(const char* text, char* output, int outputSize);

// Code 128 choosing the sets A, B and C as it goes (digit runs in set C),
// with 202 for FNC1. When escapes points to true, "~mnn" inserts the mod-10
// check digit of the preceding nn characters, "~ddd" the character ddd
// (1-31, 197, 202, 212-217) and "~~" a "~". Output and result as code128Text.
int code128AutoText(const char* text, const bool* escapes, char* output, int outputSize);

// Character code of the mod-10 check digit (weights 3, 1, 3 ... from the
// rightmost character; a non-digit counts 0).
int mod10CheckChar(const char* digits);

// The digit that brings the digit sum to a multiple of 10, as a text.
std::string postnetCheckDigit(const std::string& digits);

// "(" + digits + check digit + ")": frame bars around the digits for the
// POSTNET and PLANET faces.
std::string postnetFontText(const std::string& digits);

// Start (203), one character per digit pair (a "0" appended to an odd
// count), stop (204); no check digit.
std::string interleaved2of5FontText(const std::string& digits);

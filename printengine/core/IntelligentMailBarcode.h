// The USPS Intelligent Mail barcode encoder: a 20-digit tracking code and a
// routing code of 0, 5, 9 or 11 digits become the 65 bar letters (A ascender,
// D descender, F full bar, T tracker) that the usps4cb font draws and the
// text-output drivers turn into printer bars.
#pragma once

#include <string>

// Length of the bar string; the output buffer needs one byte more.
constexpr int IntelligentMailBarCount = 65;

// Result codes of encodeIntelligentMailBars, in the order they are checked.
enum IntelligentMailResult {
    ImbOk = 0,
    ImbSelfTestFailed = 1,
    ImbNullOutput = 2,
    ImbBinaryConversionFailed = 3,
    ImbCharacterTableFailed = 4,
    ImbCodewordConversionFailed = 5,
    ImbCodewordOutOfRange = 6,
    ImbNullTracking = 7,
    ImbNullRouting = 8,
    ImbTrackingLength = 9,
    ImbTrackingNotDigit = 10,
    ImbBarcodeIdentifier = 11,
    ImbRoutingLength = 12,
    ImbRoutingNotDigit = 13,
};

// Checks its arguments and writes the 65 letters and a terminator into bars
// (at least 66 bytes). Runs the encoder's self-test against the published
// examples first, once per process; returns one of the codes above.
int encodeIntelligentMailBars(const char* tracking, const char* routing, char* bars);

// The encoding itself, for arguments already checked: 0, 3-6 or 12.
int buildIntelligentMailBars(const char* tracking, const char* routing, char* bars);

// text = 20 tracking digits followed by up to 11 routing digits; the 65
// letters, or the empty text on any failure.
std::string encodeIntelligentMail(const std::string& text);

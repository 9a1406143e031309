// Interleaved 2 of 5 fitted into a width.
#include "printengine/core/FittedBarcodes.h"

#include <cctype>
#include <cmath>

namespace {
// Digit patterns, N narrow and W wide, for bars and spaces alike.
const char* const digitPatterns[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                       "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
const double widestNarrowInches = 0.020;
const double narrowestReadableInches = 0.015;

std::string symbolDigits(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    if (digits.size() % 2)
        digits += '0';
    return digits;
}
}  // namespace

int interleaved2of5Dots(int pairCount, int narrow, int wide)
{
    // start: four narrow elements; each pair: two wide and three narrow bars,
    // as many spaces; stop: wide bar, narrow space, narrow bar.
    return 4 * narrow + pairCount * (4 * wide + 6 * narrow) + wide + 2 * narrow;
}

int readableInterleaved2of5Dots(const std::string& text, int dpi)
{
    // The small allowance keeps a product that is whole in dots (9 at 600
    // dpi) from rounding up past it.
    const int narrow = static_cast<int>(std::ceil(narrowestReadableInches * dpi - 1e-9));
    const int wide = (5 * narrow + 1) / 2;
    return interleaved2of5Dots(static_cast<int>(symbolDigits(text).size() / 2), narrow, wide);
}

std::vector<BarRun> fittedInterleaved2of5(const std::string& text, int maxDots, int dpi)
{
    const std::string digits = symbolDigits(text);
    const int pairs = static_cast<int>(digits.size() / 2);
    int narrow = 0, wide = 0;
    for (int n = static_cast<int>(widestNarrowInches * dpi); n >= 1 && !narrow; --n)
        for (int w = 3 * n; w * 2 >= 5 * n; --w)
            if (interleaved2of5Dots(pairs, n, w) <= maxDots) {
                narrow = n;
                wide = w;
                break;
            }
    std::vector<BarRun> bars;
    if (!narrow)
        return bars;
    int x = 0;
    auto element = [&](bool isWide, bool dark) {
        const int width = isWide ? wide : narrow;
        if (dark)
            bars.push_back({x, width});
        x += width;
    };
    for (int i = 0; i < 4; ++i)
        element(false, i % 2 == 0);
    for (int p = 0; p < pairs; ++p) {
        const char* barPattern = digitPatterns[digits[2 * p] - '0'];
        const char* spacePattern = digitPatterns[digits[2 * p + 1] - '0'];
        for (int k = 0; k < 5; ++k) {
            element(barPattern[k] == 'W', true);
            element(spacePattern[k] == 'W', false);
        }
    }
    element(true, true);
    element(false, false);
    element(false, true);
    return bars;
}

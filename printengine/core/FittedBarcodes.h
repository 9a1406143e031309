// Bar codes drawn to fit the room a label layout gives them, in whole
// printer dots so every narrow bar prints alike.
#pragma once

#include <string>
#include <vector>

// One dark bar: its left edge (dots from the symbol's start) and width.
struct BarRun {
    int x;
    int width;
};

// The bars of an Interleaved 2 of 5 symbol (start, digit pairs, stop; a "0"
// appended to an odd count, other characters left out) no wider than
// maxDots at dpi dots per inch. The narrow element is as wide as fits, at
// most 0.020 in; the wide one 3 to 2.5 times as wide (the widest ratio that
// fits at that narrow width). Empty when not even one-dot narrow elements fit.
std::vector<BarRun> fittedInterleaved2of5(const std::string& digits, int maxDots, int dpi);

// The width in dots of an Interleaved 2 of 5 symbol of pairCount digit pairs.
int interleaved2of5Dots(int pairCount, int narrow, int wide);

// The width in dots of the narrowest symbol of the digits a container label
// prints: a narrow element of 0.015 in and a wide one 2.5 times that, each
// rounded up to whole dots. fittedInterleaved2of5 given this room draws it.
int readableInterleaved2of5Dots(const std::string& digits, int dpi);

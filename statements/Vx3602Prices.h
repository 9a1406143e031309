// The built-in prices of the PS 3602-R and PS 3602-N editions up to January
// 2026: one price set per form, the same for every edition.
#pragma once

#include <optional>

#include "base/Currency.h"

// The piece price of form line `letter``line`, or its pound price; empty for
// a line without that price.
std::optional<Currency> Builtin3602Price(char kind, char letter, int line);
std::optional<Currency> Builtin3602PoundPrice(char kind, char letter, int line);

// An amount of money as the user types it (the payment dialog's amount and
// tip boxes) or hands it to a posting (subscriber-money): a plain decimal
// number with a decimal point and an optional sign, such as 54, 30.00 or
// -15.00 (a negative payment takes time back). Separators, currency marks,
// exponents and commas are refused rather than guessed at, so "30,00" never
// becomes 3000.00. A road that may not take a negative amount refuses it
// itself, with its own message.
#pragma once

#include "base/Currency.h"

#include <optional>
#include <string>

// The amount of `text` (blanks around it allowed); none when it is not a
// plain decimal number of at most four decimals, with or without a sign.
std::optional<Currency> ReadAmountText(const std::string& text);

// What the user is told of text that is not an amount.
std::string AmountTextRefusal(const std::string& text);

// VxMoneyRounding: the rounding rules of payments and income, one named
// function per rule, so every routine that prices a subscription rounds the
// same way. Plain C++, no Qt, no database.
//
//   rule                                   halves          function
//   a float result stored as currency      to even         RoundToFourDecimals
//   cents by the "000000000.00" pattern    away from zero  RoundCentsByPattern
//   whole days by the "000000000" pattern  away from zero  RoundWholeDaysByPattern
//   district tax to whole cents            to even         RoundDistrictTaxCents
//   counts of days and of term units       to even         RoundCountHalfEven
//   refund income and tax to whole cents   up              RoundRefundCents
#pragma once

#include "base/Currency.h"

#include <cstdint>

// Day × rate, amount ÷ days and rate ÷ length are computed in floating
// point and stored back to the nearest ten-thousandth, halves to even.
Currency RoundToFourDecimals(double value);

// The nearest cent, halves away from zero (the income bookkeeping's cents).
Currency RoundCentsByPattern(Currency value);

// The nearest whole number, halves away from zero (whole days of an amount).
std::int64_t RoundWholeDaysByPattern(Currency value);

// A district tax: the nearest cent, halves to even (0.525 gives 0.52).
Currency RoundDistrictTaxCents(Currency value);

// A count of days or of weeks and months: the nearest whole number, halves
// to even (2.5 gives 2, 3.5 gives 4).
std::int64_t RoundCountHalfEven(double value);

// Refund income and tax: the nearest cent, halves up (toward the larger value).
Currency RoundRefundCents(Currency value);

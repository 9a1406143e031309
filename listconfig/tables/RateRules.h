// The rules of a rate's terms as the rates editor checks and shows them:
// when a term is valid, the warning for Autopay term lengths outside the
// Autopay frequencies, a term's composite text and the remove-rate texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct TTermText {
    std::string name, length, amount, tax;
};

// Name, length and amount blank (the tax of a blank term is not looked at).
bool TermBlank(const TTermText& term);
// Name, length and amount filled, amount and tax readable as money, the
// amount above 0 and the tax (0 when blank) below the amount.
bool TermValid(const TTermText& term);

// The Autopay frequencies as (AUTOPAY_FREQUENCY_ID, AUTOPAY_TERM_LENGTH),
// in ascending order of length.
using TAutopayLengths = std::vector<std::pair<int, int>>;
bool IsAutopayTermLength(const TAutopayLengths& lengths, int length);
// "Autopay term lengths must be set to either 1 or 3." and the like.
std::string AutopayLengthsMessage(const TAutopayLengths& lengths);

// "12 Months @ $31.80"; empty without a length or an amount.
std::string TermComposite(const std::string& length, const std::string& unitPlural, const std::string& amount,
                          const std::string& tax);

// The remove-rate dialog's first label.
std::string RateAssignedText(const std::string& name, int holders, int active);

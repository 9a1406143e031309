// DealerAging: the gatherer of the dealer aging report. It ages every
// dealer's account from the dealer's issue statistics into the five balance
// columns of TBL_AGENT (current, 30, 60, 90 and over 90 days), applying the
// payments of the window to the oldest amounts first, and leaves in
// ibq_RFile1 the dealers the answers ask for.
//
// The balances are rewritten in one piece: a cancel or a failure while
// aging puts every dealer's former balances back.
#pragma once

#include "base/Currency.h"

#include <array>
#include <cstdint>

void GatherDealerAging(std::uint8_t& result);

// The amounts of one dealer's window, oldest first: over ninety, ninety,
// sixty, thirty, current; and the payments of the window.
struct TDealerAmounts {
    std::array<Currency, 5> Amounts {};
    Currency Payments;
};
// The five balances, in the same order, with the payments taken from the
// oldest amount first; what is left over is a credit in the current one.
std::array<Currency, 5> ApplyDealerPayments(const TDealerAmounts& dealer);

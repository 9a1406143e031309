// The close run's subscriber steps before the sorts: the automatic payments
// that fall due, the renewal notices and expirations, the smart samples of
// a newspaper close and the shopper statuses of a shopper close. All work in
// the close's list transaction; none commits on its own (the close commits
// its whole run at the end).
// RegisterCloseSubscriberSteps fills their slots of TCloseRunSteps at start-up.
#pragma once

#include "base/Currency.h"

#include <optional>
#include <string>

class TCloseRun;
class TPdmList;

namespace closeissue {

// The posted automatic payments, at least 1; 0 when automatic posting is
// off or the user stopped the close at the error box.
int PostAutopayPayments(TCloseRun& run);
// 1, or -1 when the run was cancelled.
int DoRenewals(TCloseRun& run);
// The addresses made samples, -1 when the run was cancelled.
int SetSmartSamples(TCloseRun& run);
// The addresses whose shopper status is 1.
int SetShopperStatus(TCloseRun& run);

// The amount of one automatic payment: the term's rate plus its tax, with
// tax districts the rate times the subscriber's factor rounded to cents,
// halves away from zero.
Currency AutopayAmount(Currency termRate, bool useDistricts, std::optional<Currency> taxFactor, Currency termTax);

// True when the shopper covers the ZIP Code's carrier route (a coverage row
// without a route covers the whole ZIP Code).
bool IsInShopperCoverage(TPdmList& list, const std::string& zip, const std::string& route);

void RegisterCloseSubscriberSteps();

}  // namespace closeissue

// TPdmRates: the list's subscription and Autopay rates (TBL_RATE, told apart
// by RATE_TYPE_ID) in ibtRates and its promotional rates (TBL_PROMO_RATE,
// whose row 0 "NONE" stands for no promotion) in ibtPromoRates.
#pragma once

#include "base/VxException.h"
#include "listconfig/tables/RateRules.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class TVxFBDatabase;

// What became of a change or removal of a rate another user's work stopped.
inline constexpr const char* kRateNotChanged = "the rate was not changed. Try again.";
inline constexpr const char* kRateNotRemoved = "the rate was not removed. Try again.";

// A rate removed in the rates dialog: its name, and the rate its holders
// move to (none when nobody held it at its removal).
struct TRateRemoval {
    std::string name;
    std::optional<int> replacement;
};

// A rate removed without a replacement that a subscriber has been given
// since: "Subscriber 4 now holds rate Senior; the rate was not removed. ..."
class ERateHeld : public EVxException {
public:
    using EVxException::EVxException;
};

struct TDeliveryTypeChoice {
    int key = 0;
    std::string description;
};

class TPdmRates {
public:
    // `units` and `autopay` are the program database's lookups of the term
    // units and the Autopay frequencies (absent: none).
    TPdmRates(TVxFBDatabase& db, TVxFBDataSet* units, TVxFBDataSet* autopay);

    TVxFBDatabase& Database() { return db_; }
    TVxFBTransaction ibtRates, ibtPromoRates;
    TVxFBDataSet fdsSubscriptionRates;  // the rates of RATE_TYPE_ID
    TVxFBDataSet fdsPromoRates;
    TVxFBDataSet fdsOtherRates;         // the rates of RATE_TYPE_ID but RATE_ID

    std::map<int, std::string> TermUnitPlurals;  // TERM_UNIT_ID -> plural
    std::map<int, std::string> TermUnitNames;
    TAutopayLengths AutopayLengths;

    // Print (electronic false) or digital delivery types a rate may be limited to.
    std::vector<TDeliveryTypeChoice> DeliveryTypes(bool electronic);
    // Subscribers holding a rate, and the active ones, in the rates
    // transaction: a subscriber holds the rate it is billed on and the one
    // its alternate address takes with a move (kSubscriberRateColumns).
    int CountHolders(int rate, bool activeOnly);
    // Holds regular or Autopay rate `rate` in the rates transaction until it
    // ends (TVxSubscriberRowWrite::HoldRate), before the rate is changed or
    // removed there or a removed rate's holders move to it: another user's
    // save that gives a subscriber the rate, not yet committed, is waited
    // for (so a removal finds that subscriber among the holders). One still
    // held after the wait raises ERateBusy ("Rate Senior is being changed by
    // another user; " + `outcome`), a rate another user removed meanwhile
    // ERateRemoved.
    void HoldRate(int rate, const std::string& outcome);
    // The last step of the rates transaction before it commits: the holders
    // of every rate of `removed` that the transaction has deleted move to
    // its replacement (or on to that one's, when it was removed too) in the
    // same transaction, so the rate goes and its holders move in one commit,
    // and a subscriber given the rate meanwhile moves with them. Each holder
    // is locked through the guarded write's lock wait first; a holder
    // another user's transaction keeps past that wait raises
    // EVxSubscriberBusy ("Subscriber 5 is being changed by another user; the
    // rate was not removed. Try again."), a holder of a rate removed without
    // a replacement (nobody held it then) ERateHeld. A replacement is held
    // first (HoldRate). The caller then rolls the moves back with the rest
    // of the apply.
    void MoveHoldersOfRemovedRates(const std::map<int, TRateRemoval>& removed);
    // The composite text of term n (1..4) of the current row of `rates`.
    std::string TermComposite(TVxFBDataSet& rates, int term);

private:
    // Whether the rates transaction still sees `rate`.
    bool RateStands(int rate);
    // The subscribers holding `rate`, locked as one set in the rates
    // transaction.
    std::vector<int> LockHolders(int rate);
    void MoveHolders(int from, int to);

    TVxFBDatabase& db_;
};

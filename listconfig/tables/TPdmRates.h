// TPdmRates: the list's subscription and Autopay rates (TBL_RATE, told apart
// by RATE_TYPE_ID) in ibtRates and its promotional rates (TBL_PROMO_RATE,
// whose row 0 "NONE" stands for no promotion) in ibtPromoRates.
#pragma once

#include "listconfig/tables/RateRules.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <map>
#include <string>
#include <vector>

class TVxFBDatabase;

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
    // Subscribers holding a rate, and the active ones, in the rates transaction.
    int CountHolders(int rate, bool activeOnly);
    // Moves the holders of a rate to another at once, in a transaction of its
    // own that commits here (the rates transaction keeps no subscriber).
    // Each holder is locked through the guarded write's lock wait first; a
    // holder another user's transaction keeps past that wait raises
    // EVxSubscriberBusy ("Subscriber 5 is being changed by another user; the
    // rate was not removed. Try again.") and nobody is moved.
    void ReassignHolders(int from, int to);
    // The composite text of term n (1..4) of the current row of `rates`.
    std::string TermComposite(TVxFBDataSet& rates, int term);

private:
    TVxFBDatabase& db_;
};

// TRateGroup: one rate of the list (a subscription or Autopay rate of
// TBL_RATE, or a promotional rate of TBL_PROMO_RATE) with its up to four
// terms, as every part that turns money into time works on it.
//
//   TVxFBDataSet& rates = dmList->DataSet("ridsRates");   // open
//   TRateGroup group = LoadRateGroup(false, rateId, useDistricts, taxRate, rates);
//   if (group.Status == kRateNotFound) ...
//
// The loader sorts the filled terms shortest first, checks that no term's
// tax reaches its price, and puts the district tax in when asked. The fit
// fields are the payment fit's (VxPaymentFit.h); the loader leaves them 0.
#pragma once

#include "base/Currency.h"

#include <array>
#include <cstdint>
#include <string>

class TVxFBDataSet;
class TVxFBQuery;

// One term of a rate.
struct TRate {
    std::int32_t TermNumber = 0;  // the term's column in the rate row (1..4); 0 for an empty position
    std::string TermName;
    std::int32_t TermLength = 0;  // months, or weeks when the rate's terms are in weeks; 0 or less: empty
    Currency TermRate;            // price of one copy for the term
    Currency TermTax;             // the part that is tax
};

// Status of a loaded group.
enum : std::uint8_t { kRateLoaded = 0, kRateNotFound = 1, kRateTaxSwapped = 2 };

// Rate types, written to a payment's RATE_TYPE_ID.
enum : std::int32_t { kSubscriptionRate = 1, kAutopayRate = 2, kPromotionalRate = 3 };

struct TRateGroup {
    std::uint8_t Status = kRateLoaded;
    std::int32_t RateID = 0;
    std::string RateName;
    std::int32_t RateTypeID = 0;
    bool TermsInWeeks = false;
    std::array<TRate, 4> Terms {};  // Terms[0] is term position 1
    std::int32_t BestTerm = 0;
    bool CanDiscount = false;
    bool CanProrate = false;
    std::int32_t DeliveryTypeID = 0;
    std::int32_t EDeliveryTypeID = 0;
    std::int32_t DiscountTerm = 0;
    Currency UnderPayment;
    bool Paid = false;
    std::int32_t ProrateTerm = 0;
    Currency OverPayment;

    // The term at position 1..4.
    TRate& Term(int position) { return Terms.at(position - 1); }
    const TRate& Term(int position) const { return Terms.at(position - 1); }
};

// Rate identifiers of 100 and above are Autopay rates, those up to 99
// subscription rates. The one test of that boundary.
bool IsAutopayRate(std::int32_t rateId);

// The group of a rate row. IsPromo: `dataSet` (over TBL_PROMO_RATE) is on
// the rate's row and `rateId` is not used; otherwise the row of `rateId` is
// located in `dataSet` (over TBL_RATE). ApplyTax (List.Tax.UseDistricts)
// replaces each term's tax by TermRate × TaxRate (a fraction, 0.0725 for
// 7.25 %) in whole cents. Raises only the dataset's own errors.
TRateGroup LoadRateGroup(bool isPromo, std::int32_t rateId, bool applyTax, Currency taxRate, TVxFBDataSet& dataSet);

// True when exactly one row of TBL_PROMO_RATE (inPromo) or TBL_RATE has that RATE_ID.
// `query` is a free query on the list; its text is replaced.
bool RateIDExists(std::int32_t rateId, bool inPromo, TVxFBQuery& query);

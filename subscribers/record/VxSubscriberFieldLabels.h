// The subscriber screen's field labels: one table from a subscriber's column
// (TBL_ADDRESS) to the words the screen shows beside the field. The screen's
// frames make their labels from it, and a refusal that names what another
// user changed names it in the same words ("The other user changed:
// Expires.").
#pragma once

#include <string>
#include <string_view>

struct TSubscriberFieldLabel {
    const char* Column;
    const char* Label;  // as the screen shows it, without its colon
    // The group box the field sits in, where the label alone does not say
    // what it is ("Next" of "Autopay Payment"); nullptr otherwise.
    const char* Group = nullptr;
};

inline constexpr const char* kAutopayPaymentGroup = "Autopay Payment";

// In the screen's order: the subscription details (Newspaper Delivery,
// Newspaper Subscription, Renewal), the Payments tab's Autopay Payment
// group, the sales tax options.
inline constexpr TSubscriberFieldLabel kSubscriberFieldLabels[] = {
    {"NP_DELIVERED_BY_ID", "Print Delivery"},
    {"NP_CARRIER_ID", "Home Delivery Rt"},
    {"NP_CARRIER_SEQ", "Sequence"},
    {"E_DELIVERY_TYPE_ID", "Digital Delivery"},
    {"INITIAL_START_DATE", "Started"},
    {"NP_STATUS_ID", "Status"},
    {"RENEWAL_DATE", "Expires"},
    {"FIRM_COUNT", "Copies"},
    {"RATE_ID", "Renewal Rate"},
    {"AUTOPAY", "Use Autopay"},
    {"NOTICE_TYPE_ID", "Renewal Notice"},
    {"NP_PAY_TYPE_ID", "Pay Type"},
    {"NOTICE_DELIVERY_TYPE_ID", "Notice Delivery"},
    {"AUTOPAY_PAYMENT_DATE", "Next", kAutopayPaymentGroup},
    {"AUTOPAY_PAYMENT_CODE_ID", "Code", kAutopayPaymentGroup},
    // Shown without a label beside it: the name is its accessible name.
    {"AUTOPAY_FREQUENCY_ID", "Frequency", kAutopayPaymentGroup},
    {"TAX_DISTRICT", "Tax District"},
    {"TAX_AMOUNT", "Tax Rate"},
};

// The label of `column` as the screen shows it, with its colon ("Expires:").
// Raises std::out_of_range for a column the table does not hold.
std::string SubscriberFieldCaption(std::string_view column);
// The label alone ("Expires"), the same way.
std::string SubscriberFieldLabel(std::string_view column);
// How a message names the field: its label, after its group where the
// label needs it ("Autopay Payment Next"); a column the screen does not
// show keeps its own name.
std::string SubscriberFieldName(std::string_view column);

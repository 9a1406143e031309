// The records the web posting hands to the subscriber screen's headless web
// operations: one staging row of NEW_SUBSCRIBERS (with the number of the
// subscriber it became in front) or of NEW_PAYMENTS, value by value in the
// staging table's column order. Any value may be null.
#pragma once

#include "platform/fb/TVxFBValue.h"

#include <array>

// [0] ADDRESS_ID of the subscriber made, then NEW_SUBSCRIBER_ID, CUSTOMER_ID,
// LIST_ID, WEB_ID, NAME_TYPE_ID, NAME_FIRST, NAME_LAST, NAME_PREFIX,
// NAME_SUFFIX, NAME_COMPANY, NAME2, ADDR1, ADDR2, CITY, STATE, ZIP, PHONE,
// EMAIL, TAX_DISTRICT, TAX_AMOUNT, RATE, START_DATE, GIFT_FROM_ID,
// GIFT_FROM_WEB_ID, ADD_TIMESTAMP, RETRIEVE_TIMESTAMP, WEB_USERNAME,
// WEB_PASSWORD, WEB_RENEWAL_DATE.
using TVxWebAddressInfo = std::array<TVxFBValue, 30>;

// NEW_PAYMENT_ID, CUSTOMER_ID, LIST_ID, WEB_ID, ADDRESS_ID, TRANSACTION_DATE,
// PAYMENT_AMOUNT, PAYMENT_CODE_ID, PROMO_RATE, RATE, ADD_TIMESTAMP,
// RETRIEVE_TIMESTAMP.
using TVxWebPaymentInfo = std::array<TVxFBValue, 12>;

namespace webinfo {
// Positions the operations read and write.
enum Address : int {
    aAddressID = 0,
    aWebID = 4,
    aFirstColumn = 4,   // WEB_ID .. TAX_AMOUNT go to the subscriber in order
    aLastColumn = 20,
    aRate = 21,
    aStartDate = 22,
    aGiftFromID = 23,
    aGiftFromWebID = 24,
    aWebUserName = 27,
    aWebPassword = 28,
    aWebRenewalDate = 29,
};
enum Payment : int {
    pNewPaymentID = 0,
    pWebID = 3,
    pAddressID = 4,
    pTransactionDate = 5,
    pAmount = 6,
    pPaymentCodeID = 7,
    pPromoRate = 8,
    pRate = 9,
};
}  // namespace webinfo

// TPdmPaymentCodes: the payment-code table of a list on a transaction of
// its own (ibtPayCodes): every code with the number of payments that use
// it, the user's codes (2 to 30) and their count. The list set-up edits
// the codes through it; codes 2 to 30 are the user's to name, the others
// come with the system.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

class TVxFBDatabase;

class TPdmPaymentCodes {
public:
    explicit TPdmPaymentCodes(TVxFBDatabase& list);

    TVxFBTransaction ibtPayCodes;
    // Every code with PAYMENT_CODE and USAGE_COUNT, by code; editable.
    TVxFBDataSet fdsPayCodes;
    // Codes 2 to 30 with their usage counts, by code.
    TVxFBDataSet fdsUserCodes;
    // The count of codes 2 to 30 (COUNTER).
    TVxFBDataSet fdsUserCount;
    // The payments of one code (parameter PAYMENT_CODE_ID; COUNTER).
    TVxFBDataSet fdsUsageCount;

    // Codes of the user's range (2 to 30), read afresh.
    int UserCount();
    // Payments that use the current code of fdsPayCodes, read afresh.
    int UsageCount();
    // Payments that use `code`, read afresh.
    int UsageCountOf(int code);
    static bool IsUserCode(int code) { return code >= 2 && code <= 30; }

private:
    int ReadCounter(TVxFBDataSet& counter);
};

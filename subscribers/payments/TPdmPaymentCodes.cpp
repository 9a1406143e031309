// The payment codes of a list (see TPdmPaymentCodes.h).
#include "subscribers/payments/TPdmPaymentCodes.h"

namespace {

// The code columns with the number of payments of each code.
constexpr const char* kCodesWithUsage =
    "select C.PAYMENT_CODE_ID, C.PAYMENT_CODE, count(P.PAYMENT_CODE_ID) as USAGE_COUNT "
    "from TBL_PAYMENT_CODE C left outer join TBL_PAYMENT P on P.PAYMENT_CODE_ID = C.PAYMENT_CODE_ID ";

}  // namespace

// All four data sets share ibtPayCodes, so the counts see code changes posted on it before they
// are committed.
TPdmPaymentCodes::TPdmPaymentCodes(TVxFBDatabase& list)
    : ibtPayCodes(list, TVxFBTransaction::Mode::ReadWrite),
      fdsPayCodes(list, ibtPayCodes),
      fdsUserCodes(list, ibtPayCodes),
      fdsUserCount(list, ibtPayCodes),
      fdsUsageCount(list, ibtPayCodes)
{
    fdsPayCodes.Name = "fdsPayCodes";
    // The outer join keeps codes without payments, and counting the payment's column instead of
    // rows gives them 0, not 1. Payments marked as deleted are counted too.
    fdsPayCodes.SelectSQL =
        std::string(kCodesWithUsage) + "group by C.PAYMENT_CODE_ID, C.PAYMENT_CODE order by C.PAYMENT_CODE_ID";
    fdsPayCodes.InsertSQL =
        "insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (:PAYMENT_CODE_ID, :PAYMENT_CODE)";
    // The row is found by the key it had when read, and only the name is updated.
    fdsPayCodes.UpdateSQL =
        "update TBL_PAYMENT_CODE set PAYMENT_CODE = :PAYMENT_CODE where PAYMENT_CODE_ID = :OLD_PAYMENT_CODE_ID";
    fdsPayCodes.DeleteSQL = "delete from TBL_PAYMENT_CODE where PAYMENT_CODE_ID = :OLD_PAYMENT_CODE_ID";
    // A new code is used by no payment yet.
    fdsPayCodes.OnNewRecord = [](TVxFBDataSet& ds) { ds.FieldByName("USAGE_COUNT").SetAsInteger(0); };
    // Open the whole table at once: the editors count and search it.
    fdsPayCodes.AfterOpen = [](TVxFBDataSet& ds) { ds.FetchAll(); };

    fdsUserCodes.Name = "fdsUserCodes";
    fdsUserCodes.SelectSQL = std::string(kCodesWithUsage) +
                             "where C.PAYMENT_CODE_ID between 2 and 30 "
                             "group by C.PAYMENT_CODE_ID, C.PAYMENT_CODE order by C.PAYMENT_CODE_ID";

    fdsUserCount.Name = "fdsUserCount";
    // The same codes as fdsUserCodes: above 1 and below 31 is 2 to 30.
    fdsUserCount.SelectSQL =
        "select count(*) as COUNTER from TBL_PAYMENT_CODE where PAYMENT_CODE_ID > 1 and PAYMENT_CODE_ID < 31";

    fdsUsageCount.Name = "fdsUsageCount";
    fdsUsageCount.SelectSQL = "select count(*) as COUNTER from TBL_PAYMENT where PAYMENT_CODE_ID = :PAYMENT_CODE_ID";
}

// Expects a query returning COUNTER, with its parameters already set. It is closed before opening,
// so the count is always read anew, and closed again afterwards.
int TPdmPaymentCodes::ReadCounter(TVxFBDataSet& counter)
{
    if (counter.Active()) counter.Close();
    counter.Open();
    const int count = counter.IsEmpty() ? 0 : counter.FieldByName("COUNTER").AsInteger();
    counter.Close();
    return count;
}

int TPdmPaymentCodes::UserCount() { return ReadCounter(fdsUserCount); }

int TPdmPaymentCodes::UsageCountOf(int code)
{
    fdsUsageCount.ParamByName("PAYMENT_CODE_ID").SetAsInteger(code);
    return ReadCounter(fdsUsageCount);
}

// Counts for the current row of fdsPayCodes, querying again instead of using USAGE_COUNT, which
// dates from when the set was opened. A closed or empty set, or a new row without a code, gives 0.
int TPdmPaymentCodes::UsageCount()
{
    if (!fdsPayCodes.Active() || fdsPayCodes.IsEmpty() || fdsPayCodes.FieldByName("PAYMENT_CODE_ID").IsNull())
        return 0;
    return UsageCountOf(fdsPayCodes.FieldByName("PAYMENT_CODE_ID").AsInteger());
}

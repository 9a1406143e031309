// TContractorBilling: the database work of contractor billing in the open
// list's transaction: the base date of the next bill, the bill of every
// contractor from the route statistics of the period (bill lines, the
// contractors' amounts, the bill marker), and the removal of the latest
// bill so that it can be made again.
#pragma once

#include "listconfig/billing/ContractorBillRules.h"

#include <functional>
#include <map>
#include <string>

class IVxStatusProgress;
class TVxFBDatabase;
class TVxFBTransaction;
class TvxLogger;

struct TBillPeriod {
    TDateTime start = 0;  // the last bill's end date; the period starts the day after
    TDateTime end = 0;    // included
    bool carryForward = false;
    int decimals = 2;
};

// The two newest bill dates (0 when there is none).
struct TBillDates {
    TDateTime latest = 0;
    TDateTime previous = 0;
};

class TContractorBilling {
public:
    TContractorBilling(TVxFBDatabase& db, TVxFBTransaction& tr);

    // Bill markers of older versions carried contractor 0: they get none.
    void NormaliseBillMarkers();
    // The last bill date (the key's date, 0 when unset), else the newest
    // bill marker, else the first closed issue with route statistics; 0
    // when there is none.
    TDateTime BaseDate(TDateTime lastBillKey);

    // Bills every contractor of the period and commits; false (all rolled
    // back) when the progress was cancelled. The caller moves the last bill
    // date and runs the reports after the commit.
    bool CloseBill(const TBillPeriod& period, IVxStatusProgress& progress);

    TBillDates FindBillDates(TvxLogger* logger);
    // Deletes the latest bill's lines and marker, gives back the one-time
    // charges it zeroed and commits; the dates of the bill removed (latest
    // 0 when there was none). The caller moves the last bill date back.
    TBillDates UndoLastBill(TvxLogger* logger, IVxStatusProgress& progress);

    // "Contractor - 7 is missing." lines of the last run.
    std::vector<std::string> Missing;

private:
    TChargeTexts ChargeTexts();
    std::map<int, TContractorAmounts> ReadContractors();
    std::map<int, Currency> PreviousTotals(TDateTime lastBill);
    void WriteLine(int contractorId, TDateTime end, const TBillLine& line);
    void WriteAmounts(int contractorId, const TContractorAmounts& amounts);
    void WriteMarker(const TBillPeriod& period);
    void RestoreOneTimeCharges(TDateTime bill);

    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
};

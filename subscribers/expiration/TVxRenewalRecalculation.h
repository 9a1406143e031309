// Task > Recalculate Expiration Dates: every subscriber's expiration date
// is set anew from the unearned income the last earned-income run left
// him, turned into months of his rate and counted from that run's date (or
// from his stop date). Each change is recorded as a "Set Date RRDR"
// adjustment (code 1, initials "<>") and as one line of RRDR.LOG in the
// program's temporary folder, rewritten by every run. The whole run is one
// commit of the list's main transaction.
//
//   TVxRenewalRecalculation run(*dmList);
//   run.Run(0);   // all rates; or one subscription rate's id
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"

#include <functional>
#include <string>
#include <vector>

class TPdmList;
class TPVxStatusDialog;

// One changed subscriber, as its log line shows it.
struct TRenewalChange {
    int AddressID = 0;
    int RateID = 0;
    TDateTime OldRenewal = 0;  // 0: none
    Currency Unearned;
    TDateTime Start = 0;
    Currency Months, Whole, Days;
    TDateTime NewRenewal = 0;
};

// The RRDR.LOG line of a change: the fields joined by "**", numbers
// right-aligned to their widths.
std::string RenewalLogLine(const TRenewalChange& change);

// The new expiration of `unearned` at a first term of `termRate` for
// `termLength` units (weeks when `weekly`), counted from `start`; false
// when the term has no length or no price.
bool ComputeRenewal(Currency unearned, Currency termRate, int termLength, bool weekly, TDateTime start,
                    TRenewalChange& change);

class TVxRenewalRecalculation {
public:
    explicit TVxRenewalRecalculation(TPdmList& list);

    // The progress dialog to use; the run makes its own when unset.
    TPVxStatusDialog* Progress = nullptr;
    // The log file; GetProgramTempDir() + "/RRDR.LOG" when empty.
    std::string LogFile;
    // An empty income table leaves the dialog waiting for Done.
    std::function<void(TPVxStatusDialog&)> WaitForDone;

    // 0: every rate.
    void Run(int rateId);

    const std::vector<std::string>& LogLines() const { return lines_; }

private:
    void Walk(TPVxStatusDialog& progress, int rateId, TDateTime incomeDate);
    void Change(TPVxStatusDialog& progress, int rateId, int addressId, Currency unearned, TDateTime incomeDate);

    TPdmList& list_;
    std::vector<std::string> lines_;
};

// The main window's command: the run over the open list.
void RecalculateRenewalDates(int rateId);

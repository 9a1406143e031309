// TCloseRunSteps: the close run's steps that later parts of the close of
// issue provide (payments, renewals, samples, carriers, addresses, sorts,
// reports, earned income). Each is a slot; the run calls a filled slot in
// its fixed place and, at an empty one, stops, names the step and rolls
// back, so that a close is never reported done with a step left out.
//
// A step returns its record count, or -1 when it failed or was cancelled.
#pragma once

#include <functional>
#include <string>

class TCloseRun;
class TPostalSortThread;
class TVxPostalSort;
enum class TSortOutput;

struct TCloseRunSteps {
    using TCountStep = std::function<int(TCloseRun&)>;
    using TPlainStep = std::function<void(TCloseRun&)>;

    TCountStep PostAutopayPayments;
    TCountStep DoRenewals;
    TCountStep SetSmartSamples;
    TCountStep SetShopperStatus;
    TPlainStep LoadRateDeliveryDays;
    TCountStep WriteAgentStats;
    TCountStep WriteRackStats;
    TCountStep WriteRouteStats;
    TPlainStep WriteSpecialRouteStats;
    TCountStep CloseAddresses;
    TCountStep RunNewspaperSort;
    TCountStep RunShopperSort;
    // Archives one output of a finished sort into the list's report archive
    // (on the sort thread); negative when the engine gave no such output.
    std::function<int(TPostalSortThread&, TVxPostalSort&, TSortOutput)> ArchiveSortOutput;
    TPlainStep DoOtherReports;
    // The earned income of the income bookkeeping: the set-up of a list
    // without income rows, and the month's run (count as CloseIssueIncome).
    TPlainStep SetUpEarnedIncome;
    TCountStep CloseIssueIncome;
    TPlainStep DoEarnedIncomeReports;
    // The smart-sampling document that follows a newspaper close's history.
    std::function<std::string(TCloseRun&)> BuildSamplingXml;
};

// The process-wide table the later parts fill at start-up.
TCloseRunSteps& CloseRunSteps();

// The close's report steps: the report sets attached to the close (local
// delivery reports, bundle tops and bundle route load listings per bundle
// route set, the conditional mail-class reports) and the earned income
// reports, each run through the report service's RunReport. A set the
// build cannot run is named in the progress dialog and the run goes on.
#pragma once

#include <array>
#include <string>
#include <vector>

class TCloseRun;

namespace closeissue {

// What decides which sets of the other reports run.
struct TOtherReportFacts {
    bool carrierDistribution = false;  // a rack, a dealer or a home delivery route below 995
    bool newspaperClosed = false;
    bool shopperClosed = false;
    std::array<bool, 5> bundleSetsInUse {};  // bundle route sets 1-5
    bool nonLabeledSampling = false;         // List.Newspaper.Sampling.NonLabeled.Enabled
    bool periodicalGroupEnabled = false;
    bool useBundleRouteTable = false;        // List.PostalSort.Standard.UseBundleRouteTable
    bool marketingGroupEnabled = false;
    bool newspaperOnly = false;              // the publication type reads "Newspaper"
};

// One set: its Information line, sub-division code and set selector.
struct TReportSet {
    std::string line;
    std::string code;
    std::string selector;
    bool operator==(const TReportSet&) const = default;
};

// The sets after "Non Conditional Reports" that run, in their order.
std::vector<TReportSet> OtherReportSets(const TOtherReportFacts& facts);

// Runs one set of a calling routine ("CI_RT", "SR_RT", "EI_RT"); without a
// report engine in the build the set is named in the progress dialog and
// the log, and the run goes on.
void RunReportSet(TCloseRun& run, const std::string& routine, const TReportSet& set);

int DoOtherReports(TCloseRun& run);
void DoEarnedIncomeReports(TCloseRun& run);

void RegisterCloseReportSteps();

}  // namespace closeissue

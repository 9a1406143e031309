// The close's report sets (see CloseReportSteps.h).
#include "closeissue/run/CloseReportSteps.h"

#include "closeissue/run/TCloseRunSteps.h"
#include "closeissue/run/TCloseRun.h"
#include "session/seams/VxStatusProgress.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"


namespace closeissue {

namespace {

const char* const kSetCodes[3][5] = {
    {"9", "A", "B", "C", "D"},  // newspaper bundle tops
    {"E", "F", "G", "H", "I"},  // shopper bundle tops
    {"8", "J", "K", "L", "M"},  // bundle route load listings
};

std::string Selector(int set) { return "S-" + std::to_string(set + 1); }

// The sets of one kind for the bundle route sets in use; `numbered` lines end in the set's number.
void BundleSets(std::vector<TReportSet>& sets, const TOtherReportFacts& f, const std::string& line, int kind, bool numbered)
{
    for (int set = 0; set < 5; ++set)
        if (f.bundleSetsInUse[static_cast<std::size_t>(set)])
            sets.push_back({numbered ? line + std::to_string(set + 1) : line, kSetCodes[kind][set], Selector(set)});
}

bool AnyRow(TCloseRun& run, const std::string& select)
{
    TVxFBQuery q(run.List->dbcList, run.List->ibtList);
    q.SetSQL(select);
    q.ExecQuery();
    const bool any = !q.Eof();
    q.Close();
    return any;
}

TOtherReportFacts ReadFacts(TCloseRun& run)
{
    TOtherReportFacts f;
    f.newspaperClosed = !NewspaperCloseDate.empty();
    f.shopperClosed = !ShopperCloseDate.empty();
    f.carrierDistribution = AnyRow(run, "select first 1 RACK_ID from TBL_RACK") ||
                            AnyRow(run, "select first 1 AGENT_ID from TBL_AGENT") ||
                            AnyRow(run, "select first 1 DELIVERY_ROUTE_ID from TBL_DELIVERY_ROUTE "
                                           "where DELIVERY_ROUTE_ID = (select min(DELIVERY_ROUTE_ID) from TBL_DELIVERY_ROUTE) "
                                           "and DELIVERY_ROUTE_ID < 995");
    TVxFBQuery q(run.List->dbcList, run.List->ibtList);
    q.SetSQL("select distinct BDR_SET_ID from TBL_BDR_ROUTE where BDR_SET_ID between 1 and 5");
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) f.bundleSetsInUse[static_cast<std::size_t>(q.Fields(0).AsInteger() - 1)] = true;
    q.Close();
    f.nonLabeledSampling = GetConfigBool("List.Newspaper.Sampling.NonLabeled.Enabled");
    f.useBundleRouteTable = GetConfigBool("List.PostalSort.Standard.UseBundleRouteTable");
    // The groups' own state: the running close may block the whole form.
    f.periodicalGroupEnabled = run.PeriodicalGroupEnabled;
    f.marketingGroupEnabled = run.MarketingGroupEnabled;
    f.newspaperOnly = run.NewspaperOnly;
    return f;
}

void Information(TCloseRun& run, const std::string& text)
{
    if (run.RunProgress()) run.RunProgress()->AddInformation(text);
}

}  // namespace

void RunReportSet(TCloseRun& run, const std::string& routine, const TReportSet& set)
{
    IReportService* reports = NeighbourServices().reports;
    const bool ran = reports && reports->RunsReports() &&
                     reports->RunReport(routine, set.code, set.selector, run.CloseDate()) != IReportService::kReportsNotRun;
    if (ran) return;
    const std::string text = "The reports \"" + set.line + "\" (" + routine + " " + set.code +
                             (set.selector.empty() ? "" : " " + set.selector) +
                             ") were not run: running reports is not part of this build.";
    if (run.RunProgress()) run.RunProgress()->AddInformation(text);
    run.LogWarning(text);
}

std::vector<TReportSet> OtherReportSets(const TOtherReportFacts& f)
{
    std::vector<TReportSet> sets;
    if (f.carrierDistribution && f.newspaperClosed) {
        sets.push_back({"NP Local Delivery Reports", "1", ""});
        BundleSets(sets, f, "NP Bundle Tops Set ", 0, true);
    }
    if (f.carrierDistribution && f.shopperClosed) {
        sets.push_back({"Shopper Local Delivery Reports", "5", ""});
        BundleSets(sets, f, "Shopper Bundle Tops Set ", 1, true);
    }
    if (f.carrierDistribution && (f.newspaperClosed || f.shopperClosed))
        BundleSets(sets, f, "Bundle Route Load Listing Report", 2, false);
    if (f.nonLabeledSampling && f.periodicalGroupEnabled) sets.push_back({"Conditional Periodical Mail Reports", "3", ""});
    if ((f.useBundleRouteTable && f.marketingGroupEnabled) ||
        (f.nonLabeledSampling && f.newspaperOnly && f.marketingGroupEnabled))
        sets.push_back({"Conditional Marketing Mail Reports", "4", ""});
    return sets;
}

int DoOtherReports(TCloseRun& run)
{
    run.LogInfo("Close Issue step: Do Other Reports");
    if (run.RunProgress()) run.RunProgress()->AddProgress("Do Other Reports");
    const TReportSet first {"Non Conditional Reports", "0", ""};
    Information(run, first.line);
    RunReportSet(run, "CI_RT", first);
    for (const TReportSet& set : OtherReportSets(ReadFacts(run))) {
        Information(run, set.line);
        RunReportSet(run, "CI_RT", set);
    }
    return 1;
}

void DoEarnedIncomeReports(TCloseRun& run)
{
    run.LogInfo("Close Issue step: Do Earned Income Reports");
    if (run.RunProgress()) run.RunProgress()->AddProgress("Do Earned Income Reports");
    const TReportSet set {"Non Conditional Reports", "0", ""};
    Information(run, set.line);
    RunReportSet(run, "EI_RT", set);
}

void RegisterCloseReportSteps()
{
    TCloseRunSteps& steps = CloseRunSteps();
    steps.DoOtherReports = [](TCloseRun& run) { DoOtherReports(run); };
    steps.DoEarnedIncomeReports = DoEarnedIncomeReports;
}

}  // namespace closeissue

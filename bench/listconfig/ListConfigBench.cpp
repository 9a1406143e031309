// bench-listconfig: smart sampling over 200 ZIP codes of 30 carrier routes
// each on a generated list of N subscribers (100,000 by default): the first
// run, which adds every ZIP and route row, and the recount of all of them
// (UpdateCounts, as the update at list opening runs it), each timed, with
// the process's peak memory. The delivery statistics are made for the
// list's own most frequent ZIP codes, so the counts find subscribers.
// Then contractor billing: 200 home delivery routes of 50 contractors with
// 26 weekly closed issues each (5,200 route statistics rows), billed as one
// period, timed, with the peak memory.
#include "listconfig/billing/ContractorBilling.h"
#include "listconfig/sampling/TPdgSmartSampling.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBValue.h"
#include "platform/fb/VxFBEngine.h"
#include "presort/core/VxPostalTables.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"
#include "tools/make-sample-list/SampleList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The list's ZIP codes, most subscribers first, up to `count`, filled up
// with made-up ones when the list has fewer.
std::vector<std::string> Zips(TPdmList& list, int count)
{
    std::vector<std::string> zips;
    TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(list.dbcList, tr);
    q.SetSQL("select first 200 substring(ZIP from 1 for 5), count(*) from TBL_ADDRESS where ZIP is not null "
             "group by 1 order by 2 desc");
    for (q.ExecQuery(); !q.Eof() && static_cast<int>(zips.size()) < count; q.Next()) zips.push_back(q.Fields(0).AsString());
    q.Close();
    for (int n = 10000; static_cast<int>(zips.size()) < count; ++n) zips.push_back(std::to_string(n));
    std::sort(zips.begin(), zips.end());
    zips.erase(std::unique(zips.begin(), zips.end()), zips.end());
    return zips;
}

void Exec(TPdmList& list, const std::string& sql)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(sql);
    q.ExecQuery();
}

// 200 routes x 26 issues of route statistics for 50 contractors, billed at once.
void BenchBilling(TPdmList& list)
{
    constexpr int kContractors = 50, kRoutes = 200, kIssues = 26;
    Exec(list, "delete from TBL_CONTRACTOR_STATS");
    Exec(list, "delete from TBL_DELIVERY_ROUTE_STATS");
    Exec(list, "delete from TBL_CONTRACTOR where CONTRACTOR_ID <= 50");
    for (int id = 1; id <= kContractors; ++id)
        Exec(list, "insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_LAST, CODE_AMOUNT_05) values (" +
                       std::to_string(id) + ", 'Bench', 2.5)");
    const TDateTime first = EncodeDate(2026, 1, 7);
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_STATS_ID, DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, "
             "NP_EXTRAS, NP_CARRIER_COLLECT, NP_CHARGE, NP_COMP, NP_OFFICE_PAY, NP_CREDIT, SHOPPER_BULK, "
             "SHOPPER_CREDIT, CONTRACTOR_ID) values (:ID, :ROUTE, :ISSUE, 40, 5, 0.2250, 3, 1, 0.1875, 60, 0.0325, "
             ":CONTRACTOR)");
    int key = 1;
    for (int route = 1; route <= kRoutes; ++route)
        for (int issue = 0; issue < kIssues; ++issue) {
            q.ParamByName("ID").SetValue(TVxFBValue::FromInt(key++));
            q.ParamByName("ROUTE").SetValue(TVxFBValue::FromInt(route));
            q.ParamByName("ISSUE").SetValue(TVxFBValue::FromDate(first + 7 * issue));
            q.ParamByName("CONTRACTOR").SetValue(TVxFBValue::FromInt(route % kContractors + 1));
            q.ExecQuery();
        }
    list.ibtList.Commit();

    TContractorBilling billing(list.dbcList, list.ibtList);
    TBillPeriod period;
    period.start = first - 1;
    period.end = first + 7 * (kIssues - 1);
    period.carryForward = true;
    TVxPlainProgress progress;
    const auto start = Clock::now();
    const bool saved = billing.CloseBill(period, progress);
    std::printf("contractor bill %d routes x %d issues, %d contractors: %s %6.2f s  peak memory %6.1f MiB\n", kRoutes,
                kIssues, kContractors, saved ? "billed" : "FAILED", std::chrono::duration<double>(Clock::now() - start).count(),
                PeakMiB());
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string folder = (fs::temp_directory_path() / ("bench-listconfig-" + std::to_string(count))).string();
    const std::string listFile = folder + "/Bench.zcl";
    if (!fs::exists(listFile)) {
        fs::create_directories(folder);
        TSampleListOptions options;
        options.ListFile = listFile;
        options.TemplateFile = std::string(VX_PROGRAM_DIR) + "/listmeta.zcb";
        options.Count = count;
        std::printf("making %d subscribers in %s ...\n", count, listFile.c_str());
        MakeSampleList(options);
    }
    TPdmList list;
    list.OpenList(listFile);
    const std::vector<std::string> zips = Zips(list, 200);
    auto data = std::make_shared<TVxPostalTableData>();
    char line[40];
    for (const std::string& zip : zips)
        for (int route = 1; route <= 30; ++route) {
            std::snprintf(line, sizeof line, "%sC%03d%5d%5d", zip.c_str(), route, 400 + route, 300 + route);
            data->DelStatLines.push_back(line);
        }
    data->Blocks.assign(vxpt::BlocksSize, 0);
    const TVxPostalTables tables{std::shared_ptr<const TVxPostalTableData>(data)};
    TPdmSmartSampling sampling(list.dbcList);
    TPdgSmartSampling routines(sampling, tables);
    {
        TVxFBQuery q(list.dbcList, sampling.ibtSmartSampling);
        q.SetSQL("delete from TBL_SMART_SAMPLING");
        q.ExecQuery();
        sampling.ibtSmartSampling.Commit();
    }
    auto start = Clock::now();
    for (const std::string& zip : zips) routines.UpdateZipRoutes(zip, false, tables.GetCarrierRoutes(zip));
    sampling.ibtSmartSampling.Commit();
    std::printf("smart sampling  %zu ZIPs x 30 routes, %d subscribers: first run %6.2f s  peak memory %6.1f MiB\n",
                zips.size(), count, std::chrono::duration<double>(Clock::now() - start).count(), PeakMiB());
    start = Clock::now();
    routines.UpdateCounts();
    sampling.ibtSmartSampling.Commit();
    std::printf("smart sampling  %zu ZIPs x 30 routes, %d subscribers: recount   %6.2f s  peak memory %6.1f MiB\n",
                zips.size(), count, std::chrono::duration<double>(Clock::now() - start).count(), PeakMiB());
    BenchBilling(list);
    list.CloseList();
    return 0;
}

// Renewal notice gathering, run by hand from the program folder:
//   bench-renewals [subscribers]     (default 100000)
// On a new sample list of that many subscribers, 20 % of them renewal
// subscribers whose expiration date lies in the notice windows and 5 % of
// those gifts: the ordinary run of report 0C (keys by delivery point, a
// notice row per notice, the donors looked up). Prints the time until the
// report query is open on TBL_SORT, the rows written, and, beside it, the
// time isql-fb takes to read the same subscribers in ADDRESS_ID order.
// Prints the process's peak memory at the end.
#include "platform/fb/VxFBEngine.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/renewals/RenewalNoticeRun.h"
#include "reports/gather/renewals/RenewalNotices.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"
#include "tools/make-sample-list/SampleList.h"

#include <sys/wait.h>
#include <unistd.h>

#include "bench/reports/BenchClock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;
using benchclock::IsqlSeconds;
using benchclock::PeakKilobytes;
using benchclock::Seconds;

void Exec(TPdmList& list, const std::string& sql)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.ParamCheck = false;
    q.SetSQL(sql);
    q.ExecQuery();
    q.Close();
}

std::string Count(TPdmList& list, const std::string& sql)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(sql);
    q.ExecQuery();
    const std::string value = q.Fields(0).AsString();
    q.Close();
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int subscribers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const fs::path folder = fs::temp_directory_path() / ("bench-renewals-" + std::to_string(getpid()));
    fs::create_directories(folder);
    TSampleListOptions options;
    options.ListFile = (folder / "Bench.zcl").string();
    options.TemplateFile = "listmeta.zcb";
    options.Count = subscribers;
    const auto made = Clock::now();
    MakeSampleList(options);
    std::printf("sample list of %d subscribers: %.1f s\n", subscribers, Seconds(made));

    TPdmList list;
    list.OpenList(options.ListFile);
    // One in five in the windows (by mail, January 2024), one in twenty of
    // those a gift from the subscriber before it.
    Exec(list, "update TBL_ADDRESS set NOTICE_TYPE_ID = 9, GIFT_FROM = null");
    Exec(list, "update TBL_ADDRESS set NOTICE_TYPE_ID = 1, NP_PAY_TYPE_ID = 1, NP_STATUS_ID = 1, STOP_FLAG = 'F', "
               "EXTEND = 'F', AUTOPAY = 'F', NOTICE_DELIVERY_TYPE_ID = 1, "
               "RENEWAL_DATE = dateadd(mod(ADDRESS_ID, 31) day to date '2024-01-01') where mod(ADDRESS_ID, 5) = 0");
    Exec(list, "update TBL_ADDRESS set GIFT_FROM = ADDRESS_ID - 1 where mod(ADDRESS_ID, 100) = 0");
    list.ibtList.Commit();

    ReportCtrlFlds entry;
    entry.AlphaReportID = "0C";
    CurrentReport = &entry;
    TReportExecute engine;
    ClearNoticeWindows(engine);
    engine.NoticeWindows[nkRenewals][0] = {EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 20)};
    engine.NoticeWindows[nkRenewals][1] = {EncodeDate(2024, 1, 15), EncodeDate(2024, 1, 31)};
    engine.NoticeWindows[nkGifts][0] = {EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31)};
    engine.ArchiveCloseDate = EncodeDate(2024, 1, 1);
    TReportSort state;
    state.Silent = state.NoMessages = true;
    GatherRun.Engine = &engine;
    GatherRun.State = &state;
    std::uint8_t result = 0;
    const auto start = Clock::now();
    GatherRenewalNotices(result);
    const double gathered = Seconds(start);
    std::printf("renewal notices, result %u: %.2f s to ibq_RFile1 open; %s key rows, %s notice rows\n", result,
                gathered, Count(list, "select count(*) from TBL_SORT").c_str(),
                Count(list, "select count(*) from TBL_PAYMENT where PAYMENT_CODE_ID = 36").c_str());
    list.ibtList.Rollback();
    list.CloseList();
    GatherRun.State = &ReportSort;
    GatherRun.Engine = nullptr;
    CurrentReport = nullptr;
    std::printf("isql-fb reading the windowed subscribers by ADDRESS_ID: %.2f s\n",
                IsqlSeconds(options.ListFile, "select * from TBL_ADDRESS where NOTICE_TYPE_ID = 1 and RENEWAL_DATE "
                                              "between '2024-01-01' and '2024-01-31' order by ADDRESS_ID"));
    std::printf("peak memory: %.1f MB\n", PeakKilobytes() / 1024.0);
    fs::remove_all(folder);
    return 0;
}

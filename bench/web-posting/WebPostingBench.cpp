// bench-web-posting: Task > Process Web Updates over N staged web payments
// (5,000 by default), one per subscriber of a generated list, each posted
// and committed by itself as the posting does; the wall time of the run
// and the process's peak memory.
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/tests/QtTestApp.h"
#include "session/list/TPdmList.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/web/TVxWebPosting.h"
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

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EnsureQtApp();
    const fs::path folder = fs::temp_directory_path() / ("bench-web-posting-" + std::to_string(count));
    fs::remove_all(folder);
    fs::create_directories(folder);
    TSampleListOptions options;
    options.ListFile = (folder / "Bench.zcl").string();
    options.TemplateFile = std::string(VX_PROGRAM_DIR) + "/listmeta.zcb";
    options.Count = count;
    MakeSampleList(options);

    TPdmList list;
    list.OpenList(options.ListFile);
    {
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("insert into NEW_PAYMENTS (NEW_PAYMENT_ID, ADDRESS_ID, TRANSACTION_DATE, PAYMENT_AMOUNT, "
                 "PAYMENT_CODE_ID) select ADDRESS_ID, ADDRESS_ID, current_date, 54, 2 from TBL_ADDRESS");
        q.ExecQuery();
        q.Close();
        tr.Commit();
    }
    TPdmEditAddress record(&list);
    TPdgEditAddress screen;
    TVxWebPosting posting(list, screen);
    posting.SettleMilliseconds = 0;
    const auto start = Clock::now();
    posting.Run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("web posting: %d payments posted, %d problems, %.2f s (%.2f ms a payment), peak memory %.1f MiB\n",
                posting.Counts().Payments, static_cast<int>(posting.Problems().size()), seconds,
                seconds * 1000.0 / std::max(1, count), usage.ru_maxrss / 1024.0);
    list.CloseList();
    fs::remove_all(folder);
    return posting.Counts().Payments == count ? 0 : 1;
}

// Income bookkeeping timings, run by hand from the program folder:
//   bench-income [subscribers] [payments each]     (defaults 100000 and 12)
// On a new sample list whose subscribers all run past January 2025 and
// have that many monthly payments (the newest with income dated
// 01/01/2025), runs, as the user's command line does, subscriber-money
//   setup 01/01/2025                                (SetUpEarnedIncome)
//   close-month 02/01/2025 01/01/2025 01/01/2025    (CloseIssueIncome)
// and prints each one's wall time (list opening included) and peak memory.
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBEngine.h"
#include "session/list/TPdmList.h"
#include "tools/make-sample-list/SampleList.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Every subscriber paid, running 31 to 730 days past 01/01/2025, with
// `count` monthly payments of 4.50 for 30 days up to January 2025.
void Arrange(const std::string& listFile, int count)
{
    TPdmList list;
    list.OpenList(listFile);
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.ParamCheck = false;
    q.SetSQL("update TBL_ADDRESS set NP_PAY_TYPE_ID = 1, NP_STATUS_ID = 1, RENEWAL_DATE = dateadd(31 + "
             "mod(ADDRESS_ID, 700) day to date '2025-01-01'), INITIAL_START_DATE = date '2023-01-01'");
    q.ExecQuery();
    q.SetSQL("delete from TBL_PAYMENT");
    q.ExecQuery();
    q.SetSQL("execute block as declare m integer; declare id integer; begin for select ADDRESS_ID from TBL_ADDRESS "
             "into :id do begin m = 0; while (m < " + std::to_string(count) + ") do begin "
             "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, INCOME_DATE, AMOUNT, INCOME, "
             "PAYMENT_TERM, DELETED) values (:id, 2, dateadd(-:m month to date '2025-01-03'), "
             "dateadd(-:m month to date '2025-01-01'), 4.50, 4.50, 30, 'F'); m = m + 1; end end end");
    q.ExecQuery();
    q.Close();
    list.ibtList.Commit();
    list.CloseList();
}

// Runs subscriber-money on the list; prints its time, peak memory and output.
void Run(const std::string& listFile, const std::string& home, const char* what, std::vector<std::string> args)
{
    args.insert(args.begin(), {"subscriber-money", listFile});
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("./subscriber-money", argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    std::printf("%-40s %.2f s, peak memory %.1f MB, exit %d\n", what, Seconds(start), usage.ru_maxrss / 1024.0,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int subscribers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int payments = argc > 2 ? std::atoi(argv[2]) : 12;
    const fs::path folder = fs::temp_directory_path() / ("bench-income-" + std::to_string(getpid()));
    fs::create_directories(folder);
    TSampleListOptions options;
    options.ListFile = (folder / "Bench.zcl").string();
    options.TemplateFile = "listmeta.zcb";
    options.Count = subscribers;
    auto made = Clock::now();
    MakeSampleList(options);
    Arrange(options.ListFile, payments);
    std::printf("sample list of %d subscribers, %d payments each: %.1f s\n", subscribers, payments, Seconds(made));
    Run(options.ListFile, folder.string(), "setup 01/01/2025", {"setup", "01/01/2025"});
    Run(options.ListFile, folder.string(), "close-month 02/01/2025 (January 2025)",
        {"close-month", "02/01/2025", "01/01/2025", "01/01/2025"});
    fs::remove_all(folder);
    return 0;
}

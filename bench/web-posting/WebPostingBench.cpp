// bench-web-posting: Task > Process Web Updates over N staged web payments
// (5,000 by default), one per subscriber of a generated list, beside
// isql-fb writing the same rows in one transaction: the posted payments,
// their subscribers' new expiration, status and types, and the staging
// rows' time stamps, as the posting left them. Rounds of the two are
// interleaved on fresh copies of the staged list; each run is a process of
// its own, so its peak memory and CPU time are its own. Prints every run
// (wall and CPU time: on a shared machine the CPU time is the posting's own
// work), the medians and the ratios.
//
//   bench-web-posting [payments [rounds]]   (5000 payments, 3 rounds)
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/ui/tests/QtTestApp.h"
#include "session/list/TPdmList.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/web/TVxWebPosting.h"
#include "tools/make-sample-list/SampleList.h"
#include "tools/tool-config/VxToolConfig.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct TRunTime {
    double Seconds = 0;
    double PeakMiB = 0;
    double CpuSeconds = 0;
};

// The CPU time (user and system) of this process so far: on a shared
// machine it tells the posting's own work apart from the wait for a core.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

fs::path BenchFolder(int count) { return fs::temp_directory_path() / ("bench-web-posting-" + std::to_string(count)); }

// The posting itself, in this (child) process: exit 0 when every payment
// posted; the seconds of the run (without starting and opening) go to a file.
int Post(const std::string& listFile, int count)
{
    // The program's settings, as it posts with them, in a home of the bench's own.
    const std::string home = (BenchFolder(count) / "home").string();
    fs::create_directories(home + "/config");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EnsureQtApp();
    TVxToolConfig config(VX_PROGRAM_DIR);
    TPdmList list;
    list.OpenList(listFile);
    TPdmEditAddress record(&list);
    TPdgEditAddress screen;
    TVxWebPosting posting(list, screen);
    posting.SettleMilliseconds = 0;
    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    posting.Run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    std::printf("web posting  %d payments posted, %d problems, %.2f s (%.2f ms a payment), CPU %.2f s (%.2f ms a "
                "payment)\n", posting.Counts().Payments, static_cast<int>(posting.Problems().size()), seconds,
                seconds * 1000.0 / std::max(1, count), cpu, cpu * 1000.0 / std::max(1, count));
    std::ofstream((BenchFolder(count) / "seconds").string()) << seconds << " " << cpu << "\n";
    list.CloseList();
    return posting.Counts().Payments == count ? 0 : 1;
}

// Runs a command as a child process; its wall time and peak memory.
TRunTime Timed(const std::vector<std::string>& argv, const std::string& out = "/dev/null")
{
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (out != "-") std::freopen(out.c_str(), "w", stdout);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench-web-posting: %s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return {seconds, usage.ru_maxrss / 1024.0,
            usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
}

std::string Literal(const TVxFBField& field)
{
    if (field.IsNull()) return "null";
    std::string text = field.AsString(), quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// The writes of a posted list as one isql-fb script: every payment row, the
// subscribers' changed columns and the staging rows' time stamps.
void WriteReferenceScript(const std::string& postedList, const std::string& script)
{
    TVxFBDatabase db;
    db.DatabaseName = postedList;
    db.Connect();
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    std::ofstream out(script);
    out << "set autoddl off;\n";
    q.SetSQL("select * from TBL_PAYMENT where INITIALS = '@W' order by PAYMENT_ID");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        std::string names, values;
        for (int i = 0; i < q.FieldCount(); ++i) {
            names += (i ? ", " : "") + q.Column(i).Name;
            values += (i ? ", " : "") + Literal(q.Fields(i));
        }
        out << "insert into TBL_PAYMENT (" << names << ") values (" << values << ");\n";
    }
    q.Close();
    q.SetSQL("select A.ADDRESS_ID, A.RENEWAL_DATE, A.NP_STATUS_ID, A.NOTICE_TYPE_ID, A.NP_PAY_TYPE_ID, "
             "A.NP_DELIVERED_BY_ID, A.E_DELIVERY_TYPE_ID, A.TAX_DISTRICT, A.TAX_AMOUNT from TBL_ADDRESS A "
             "where exists (select 1 from TBL_PAYMENT P where P.ADDRESS_ID = A.ADDRESS_ID and P.INITIALS = '@W')");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        out << "update TBL_ADDRESS set RENEWAL_DATE = " << Literal(q.Fields(1)) << ", NP_STATUS_ID = "
            << Literal(q.Fields(2)) << ", NOTICE_TYPE_ID = " << Literal(q.Fields(3)) << ", NP_PAY_TYPE_ID = "
            << Literal(q.Fields(4)) << ", NP_DELIVERED_BY_ID = " << Literal(q.Fields(5)) << ", E_DELIVERY_TYPE_ID = "
            << Literal(q.Fields(6)) << ", TAX_DISTRICT = " << Literal(q.Fields(7)) << ", TAX_AMOUNT = "
            << Literal(q.Fields(8)) << " where ADDRESS_ID = " << q.Fields(0).AsString() << ";\n";
    q.Close();
    q.SetSQL("select NEW_PAYMENT_ID, RETRIEVE_TIMESTAMP from NEW_PAYMENTS");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        out << "update NEW_PAYMENTS set RETRIEVE_TIMESTAMP = " << Literal(q.Fields(1)) << " where NEW_PAYMENT_ID = "
            << q.Fields(0).AsString() << ";\n";
    q.Close();
    out << "commit;\n";
    tr.Commit();
    db.Disconnect();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (argc == 4 && std::string(argv[2]) == "post") return Post(argv[3], count);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path folder = BenchFolder(count);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string staged = (folder / "Staged.zcl").string();
    {
        TSampleListOptions options;
        options.ListFile = staged;
        options.TemplateFile = std::string(VX_PROGRAM_DIR) + "/listmeta.zcb";
        options.Count = count;
        MakeSampleList(options);
        TPdmList list;
        list.OpenList(staged);
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("insert into NEW_PAYMENTS (NEW_PAYMENT_ID, ADDRESS_ID, TRANSACTION_DATE, PAYMENT_AMOUNT, "
                 "PAYMENT_CODE_ID) select ADDRESS_ID, ADDRESS_ID, current_date, 54, 2 from TBL_ADDRESS");
        q.ExecQuery();
        q.Close();
        tr.Commit();
        list.CloseList();
    }
    const std::string posted = (folder / "Posted.zcl").string(), reference = (folder / "Reference.zcl").string();
    const std::string script = (folder / "reference.sql").string();
    std::vector<double> runSeconds, runCpu, postSeconds, postCpu, postPeaks, isqlSeconds, isqlCpu, isqlPeaks;
    for (int round = 1; round <= rounds; ++round) {
        fs::copy_file(staged, posted, fs::copy_options::overwrite_existing);
        fs::copy_file(staged, reference, fs::copy_options::overwrite_existing);
        const TRunTime post = Timed({argv[0], std::to_string(count), "post", posted}, "-");
        double run = 0, cpu = 0;
        std::ifstream((folder / "seconds").string()) >> run >> cpu;
        runSeconds.push_back(run);
        runCpu.push_back(cpu);
        if (round == 1) WriteReferenceScript(posted, script);
        const TRunTime isql = Timed({"isql-fb", "-q", "-ch", "WIN1252", "-i", script, reference});
        std::printf("round %d: posting process %.2f s (CPU %.2f s, peak %.1f MiB), isql-fb %.2f s (CPU %.2f s, peak "
                    "%.1f MiB)\n", round, post.Seconds, post.CpuSeconds, post.PeakMiB, isql.Seconds, isql.CpuSeconds,
                    isql.PeakMiB);
        postSeconds.push_back(post.Seconds);
        postCpu.push_back(post.CpuSeconds);
        isqlCpu.push_back(isql.CpuSeconds);
        postPeaks.push_back(post.PeakMiB);
        isqlSeconds.push_back(isql.Seconds);
        isqlPeaks.push_back(isql.PeakMiB);
    }
    const double r = Median(runSeconds), rc = Median(runCpu), p = Median(postSeconds), pc = Median(postCpu),
                 i = Median(isqlSeconds), ic = Median(isqlCpu);
    std::printf("medians of %d rounds, %d payments: posting run %.2f s (%.2f ms a payment; CPU %.2f s, %.2f ms a "
                "payment), posting process %.2f s (CPU %.2f s, peak %.1f MiB); isql-fb %.2f s (CPU %.2f s, peak %.1f "
                "MiB); posting process / isql-fb %.2f (CPU %.2f)\n",
                rounds, count, r, r * 1000.0 / std::max(1, count), rc, rc * 1000.0 / std::max(1, count), p, pc,
                Median(postPeaks), i, ic, Median(isqlPeaks), i > 0 ? p / i : 0.0, ic > 0 ? pc / ic : 0.0);
    fs::remove_all(folder);
    return 0;
}

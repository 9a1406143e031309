// bench-finder: the finder's search on a generated list of N subscribers
// (100,000 by default), timed from the search to the first paint of the
// grid, with the process's peak memory, beside isql-fb running the same
// select (the query text written in, since isql-fb binds no parameters);
// and the opening of the list as the main window runs the finder's part of
// it (the list opened, the frame bound on its tab, the end of the opening
// with its one search, the first paint), with its ratio to the search.
//
// Each measurement runs in a process of its own (the embedded engine lets
// one process hold the list), so peak memory is that of the one search.
#include "platform/fb/VxFBEngine.h"
#include "platform/ui/tests/QtTestApp.h"
#include "session/list/TPdmList.h"
#include "subscribers/finder/TPdmFindAddress.h"
#include "subscribers/finder/TPfrFindAddress.h"
#include "subscribers/finder/TVxSubscriberService.h"
#include "tools/make-sample-list/SampleList.h"
#include "tools/tool-config/VxToolConfig.h"

#include <QLineEdit>

#include <algorithm>
#include <vector>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

long PeakKiB(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The seconds a child process printed as its last line.
double ChildSeconds(const std::string& file)
{
    std::ifstream in(file);
    double seconds = 0;
    in >> seconds;
    return seconds;
}

// The finder frame with its grid, searched and painted once.
int RunFinder(const std::string& listFile, const std::string& query, const std::string& secondsFile)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EnsureQtApp();
    TPdmList list;
    list.OpenList(listFile);
    TPdmFindAddress finder(&list);
    finder.FilterExpression = [](int) { return std::string(); };
    TPfrFindAddress frame;
    frame.ListIsOpen = [] { return true; };
    frame.SetDataModule(&finder);
    frame.resize(1000, 700);
    frame.findChild<QLineEdit*>("teQuery")->setText(QString::fromStdString(query));
    const auto start = Clock::now();
    frame.Search();
    frame.grab();  // the first paint of the grid
    const double seconds = Seconds(start);
    std::printf("finder  %-8s rows %7d  first paint %6.2f s  peak memory %6.1f MiB\n",
                query.empty() ? "(empty)" : query.c_str(), frame.GetResultCount(), seconds,
                PeakKiB(RUSAGE_SELF) / 1024.0);
    std::ofstream(secondsFile) << seconds << "\n";
    return 0;
}

// The list opened as the main window opens it, as far as the finder goes:
// the list, the frame bound on its tab, the end of the opening (its search),
// the first paint. The settings live in a home of the bench's own.
int RunOpen(const std::string& listFile, const std::string& home, const std::string& secondsFile)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    EnsureQtApp();
    TVxToolConfig config(VX_PROGRAM_DIR);
    const auto start = Clock::now();
    TPdmList list;
    list.OpenList(listFile);
    TPdmFindAddress finder(&list);
    // No filter, as the search measured beside it (the bench has no program module).
    finder.FilterExpression = [](int) { return std::string(); };
    PdmFindAddress = &finder;
    QWidget tab;
    tab.resize(1000, 700);
    TVxSubscriberService service;
    service.ResetFinder(&tab);
    service.ListOpened(listFile);
    tab.grab();
    const double seconds = Seconds(start);
    std::printf("open    %-8s rows %7d  first paint %6.2f s  peak memory %6.1f MiB\n", "(empty)",
                service.Finder()->GetResultCount(), seconds, PeakKiB(RUSAGE_SELF) / 1024.0);
    std::ofstream(secondsFile) << seconds << "\n";
    PdmFindAddress = nullptr;
    return 0;
}

// isql-fb running the finder's select with the query text written in.
void RunIsql(const std::string& listFile, const std::string& query, const std::string& folder)
{
    std::string sql = TPdmFindAddress::SearchSql("");
    const std::string literal = "'%" + query + "%'";
    for (auto at = sql.find(":QUERY"); at != std::string::npos; at = sql.find(":QUERY"))
        sql.replace(at, 6, literal);
    const std::string script = folder + "/finder.sql";
    std::ofstream(script) << "set heading off;\n" << sql << ";\n";
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        execlp("isql-fb", "isql-fb", "-q", "-ch", "WIN1252", "-i", script.c_str(), listFile.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("isql-fb %-8s exit %d       all rows    %6.2f s  peak memory %6.1f MiB\n",
                query.empty() ? "(empty)" : query.c_str(), WEXITSTATUS(status), seconds,
                usage.ru_maxrss / 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string folder = (fs::temp_directory_path() / ("bench-finder-" + std::to_string(count))).string();
    const std::string listFile = folder + "/Bench.zcl";
    const std::string secondsFile = folder + "/seconds";
    if (argc > 3 && std::string(argv[3]) == "open") return RunOpen(argv[2], folder + "/home", secondsFile);
    if (argc > 3) return RunFinder(argv[2], argv[3][0] == '-' ? std::string() : std::string(argv[3]), secondsFile);
    if (!fs::exists(listFile)) {
        fs::create_directories(folder);
        TSampleListOptions options;
        options.ListFile = listFile;
        options.TemplateFile = std::string(VX_PROGRAM_DIR) + "/listmeta.zcb";
        options.Count = count;
        std::printf("making %d subscribers in %s ...\n", count, listFile.c_str());
        MakeSampleList(options);
    }
    // One child process a measurement; the seconds it took come back in a file.
    // A child that fails ends the bench: no time of an earlier child is taken for its own.
    auto child = [&](const char* what) {
        std::fflush(stdout);
        fs::remove(secondsFile);
        const pid_t pid = fork();
        if (pid == 0) {
            execl(argv[0], argv[0], std::to_string(count).c_str(), listFile.c_str(), what, nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(secondsFile)) {
            std::fprintf(stderr, "bench-finder: the %s run failed\n", what);
            std::exit(1);
        }
        return ChildSeconds(secondsFile);
    };
    fs::create_directories(folder + "/home/config");
    // Rounds of the search and the opening, interleaved on a shared machine; medians.
    const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> paints, opens;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("-- round %d\n", round);
        child("SMITH");
        RunIsql(listFile, "SMITH", folder);
        paints.push_back(child("-"));
        RunIsql(listFile, "", folder);
        opens.push_back(child("open"));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double paint = median(paints), open = median(opens);
    std::printf("medians of %d rounds: search first paint %.2f s, list open %.2f s, open / first paint %.2f\n",
                rounds, paint, open, paint > 0 ? open / paint : 0.0);
    return 0;
}

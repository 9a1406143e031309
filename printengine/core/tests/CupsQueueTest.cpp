// Printing to a real CUPS queue: the test starts its own scheduler (cupsd, in
// a folder of its own, on a local socket), creates a queue whose device keeps
// every job as a file beside the job's options, and checks what arrives: the
// pages, their size and the orientation the job asked for.
#include "PdfTools.h"
#include "printengine/core/PrintEngine.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;
namespace fs = std::filesystem;

namespace {
const char* const cupsd = "/usr/sbin/cupsd";
const char* const lpadmin = "/usr/sbin/lpadmin";

// Runs a program with an argument vector; its exit status, or -1.
int run(std::vector<std::string> args, pid_t* background = nullptr)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    if (background) {
        *background = pid;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scheduler of the test's own with one queue, "vxtest", whose device
// writes job n to out/job.n and its options to out/job.n.options.
class PrivateCups {
public:
    PrivateCups()
    {
        const std::string root = folder_.Path();
        for (const char* d : {"spool", "cache", "state", "log", "out", "bin", "bin/backend"})
            fs::create_directories(root + "/" + d);
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        for (const char* d : {"cgi-bin", "daemon", "filter", "monitor", "notifier"})
            fs::create_symlink(std::string("/usr/lib/cups/") + d, root + "/bin/" + d);
        const std::string backend = folder_.Write("bin/backend/testfile",
                                                  "#!/bin/sh\n"
                                                  "if [ $# -eq 0 ]; then echo 'direct testfile \"Unknown\" \"Test file\"'; exit 0; fi\n"
                                                  "dest=\"${DEVICE_URI#testfile:}\"\n"
                                                  "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$dest.$1\" || exit 1\n"
                                                  "echo \"$5\" > \"$dest.$1.options\"\n");
        fs::permissions(backend, fs::perms::owner_all);
        folder_.Write("cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " + root +
                                             "/cache\nStateDir " + root + "/state\nTempDir " + root +
                                             "/spool\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                                             "/log/access_log\nPageLog " + root +
                                             "/log/page_log\nDataDir /usr/share/cups\nServerBin " + root + "/bin\n");
        socket_ = root + "/cups.sock";
        folder_.Write("cupsd.conf", "Listen " + socket_ +
                                        "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n");
        if (run({cupsd, "-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"}, &pid_) != 0)
            return;
        // The library reaches the scheduler the way every CUPS program does.
        setenv("CUPS_SERVER", socket_.c_str(), 1);
        cupsSetServer(socket_.c_str());
        for (int tries = 0; tries < 100 && !ready_; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ready_ = fs::exists(socket_) && run({lpadmin, "-h", socket_, "-p", "vxtest", "-E", "-v",
                                                 "testfile:" + root + "/out/job", "-m", "raw"}) == 0;
        }
    }
    ~PrivateCups()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        cupsSetServer(nullptr);
        unsetenv("CUPS_SERVER");
    }
    bool ready() const { return ready_; }
    std::string log() const { return readFile(folder_.File("log/error_log")); }

    // The documents that arrived, waiting until count have.
    std::vector<std::string> arrived(size_t count) const
    {
        std::vector<std::string> jobs;
        for (int tries = 0; tries < 200; ++tries) {
            jobs.clear();
            for (const auto& entry : fs::directory_iterator(folder_.File("out")))
                if (entry.path().extension() != ".options" && fs::exists(entry.path().string() + ".options"))
                    jobs.push_back(entry.path().string());
            if (jobs.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::sort(jobs.begin(), jobs.end());
        return jobs;
    }

private:
    VxTempFolder folder_;
    std::string socket_;
    pid_t pid_ = 0;
    bool ready_ = false;
};

void printPages(PrintEngine& pe, int pages)
{
    PageEngine& e = *pe.pageEngine();
    for (int p = 1; p <= pages; ++p) {
        e.beginPage();
        e.setFont("Courier", points(12));
        e.placeText(Point(1, 7, UNIT_IN), "Page " + std::to_string(p));
        e.endPage();
    }
    pe.endDoc();
}
}  // namespace

TEST(CupsQueue, JobsArriveWithTheirPagesAndOrientation)
{
    ASSERT_TRUE(fs::exists(cupsd) && fs::exists(lpadmin)) << "cupsd and lpadmin come with cups-daemon and cups-client";
    PrivateCups cups;
    ASSERT_TRUE(cups.ready()) << cups.log();

    struct Case {
        int orientation;
        const char* ranges;  // empty: the whole document
        const char* pages;
        const char* requested;
    } cases[] = {
        {PORTRAIT, "", "3", "orientation-requested=3"},
        {LANDSCAPE, "", "3", "orientation-requested=4"},
        {PORTRAIT, "2-999999999", "2", "orientation-requested=3"},
    };
    for (const Case& c : cases) {
        PrintEngine pe;
        pe.setFontDirectory(std::string(VX_PROGRAM_DIR) + "/fonts");
        pe.setPageSize(8.5, 11);
        pe.setOrientation(c.orientation);
        pe.setDocumentName("Queue test");
        ASSERT_EQ(pe.selectPrinter("gdi", "vxtest"), 0);
        printPages(pe, 3);
        if (*c.ranges)
            pe.printPageRanges(c.ranges);
        else
            pe.printDoc();
        pe.closePrinter();
    }
    const std::vector<std::string> jobs = cups.arrived(3);
    ASSERT_EQ(jobs.size(), 3u) << cups.log();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(jobs[i]);
        EXPECT_EQ(pdfInfo(jobs[i], "Pages"), cases[i].pages);
        // Letter paper either way; the job tells the queue how to turn it.
        EXPECT_EQ(pdfInfo(jobs[i], "Page size").substr(0, 13), "612 x 792 pts");
        EXPECT_NE(readFile(jobs[i] + ".options").find(cases[i].requested), std::string::npos)
            << readFile(jobs[i] + ".options");
    }
    EXPECT_NE(pdfText(jobs[2]).find("Page 2"), std::string::npos);
}

TEST(CupsQueue, AQueueTheSchedulerDoesNotKnowRefusesTheJobWithItsReason)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.ready()) << cups.log();
    PrintEngine pe;
    pe.setFontDirectory(std::string(VX_PROGRAM_DIR) + "/fonts");
    ASSERT_EQ(pe.selectPrinter("gdi", "no-such-queue"), 0);
    printPages(pe, 1);
    try {
        pe.printDoc();
        FAIL() << "the job was taken";
    } catch (const GDIStartDocException& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-queue"), std::string::npos) << e.what();
    }
}

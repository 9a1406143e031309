// A CUPS scheduler of a test's own: cupsd in a temporary folder, reached on a
// local socket or a free loopback port, which the library and the CUPS
// programs find through CUPS_SERVER. It starts with one queue, "vxtest",
// whose device keeps job n in out/job.n and its options in
// out/job.n.options.
#pragma once

#include "testsupport/VxTempFolder.h"

#include <cups/cups.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace privatecups {
namespace fs = std::filesystem;

inline const char* const cupsd = "/usr/sbin/cupsd";
inline const char* const lpadmin = "/usr/sbin/lpadmin";

// Runs a program with an argument vector; its exit status, or -1.
inline int run(std::vector<std::string> args, pid_t* background = nullptr)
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

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A port on 127.0.0.1 that nothing listens on now.
inline int freeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

class PrivateCups {
public:
    enum Listen { LocalSocket, LoopbackPort };

    explicit PrivateCups(Listen listen = LocalSocket)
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
                                             "/log/page_log\nDataDir /usr/share/cups\nServerBin " + root +
                                             "/bin\n");
        server_ = listen == LocalSocket ? root + "/cups.sock" : "127.0.0.1:" + std::to_string(freeLoopbackPort());
        folder_.Write("cupsd.conf", "Listen " + server_ +
                                        "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n");
        if (run({cupsd, "-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"}, &pid_) != 0)
            return;
        // The library reaches the scheduler the way every CUPS program does.
        setenv("CUPS_SERVER", server_.c_str(), 1);
        cupsSetServer(server_.c_str());
        for (int tries = 0; tries < 100 && !ready_; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ready_ = addQueue("vxtest", "testfile:" + root + "/out/job");
        }
    }
    ~PrivateCups()
    {
        if (pid_ > 0) {
            kill(pid_, SIGCONT);  // a paused scheduler ends too
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        cupsSetServer(nullptr);
        unsetenv("CUPS_SERVER");
    }
    bool ready() const { return ready_; }
    const std::string& server() const { return server_; }
    std::string log() const { return readFile(folder_.File("log/error_log")); }
    // A raw queue on a device URI; true when lpadmin made it.
    bool addQueue(const std::string& name, const std::string& deviceUri) const
    {
        return run({lpadmin, "-h", server_, "-p", name, "-E", "-v", deviceUri, "-m", "raw"}) == 0;
    }

    // A stalled spooler: the scheduler stopped where it is (SIGSTOP) takes no
    // more bytes and answers nothing, while its socket still takes a
    // connection; resume() lets it go on.
    void pause() const { kill(pid_, SIGSTOP); }
    void resume() const { kill(pid_, SIGCONT); }

    // Removes a queue; true when lpadmin removed it.
    bool removeQueue(const std::string& name) const { return run({lpadmin, "-h", server_, "-x", name}) == 0; }

    // The documents that arrived at vxtest, waiting until count have.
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
    std::string server_;
    pid_t pid_ = 0;
    bool ready_ = false;
};

}  // namespace privatecups

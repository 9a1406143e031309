// Displays of the tests' own: a private X server (Xvfb) that a test starts
// and kills while the program shows on it; a listener on 127.0.0.1:60xx
// that a DISPLAY can name, which takes the connection and never answers, or
// drops it (its queue full, the kernel drops the connection's first packet,
// as a firewall does); and one that serves the first connection (passed on
// to a private Xvfb) and holds every later one without a word, as a display
// that answers a check and then stalls.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vxtest {

class TPrivateDisplay {
public:
    // Raises std::runtime_error when Xvfb does not start.
    TPrivateDisplay()
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        // The test's other descriptors (pipes it waits on to end) stay its own.
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Xvfb picks a free display number and writes it to descriptor 3
        // once it takes connections.
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        std::string number;
        // Far longer than a start takes on a busy machine; a hung Xvfb fails the test.
        pollfd wait {ready[0], POLLIN, 0};
        char c = 0;
        while (started == 0 && ::poll(&wait, 1, 60000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (started != 0 || number.empty()) {
            Kill();
            throw std::runtime_error("Xvfb did not start");
        }
        name_ = ":" + number;
    }
    ~TPrivateDisplay() { Kill(); }
    TPrivateDisplay(const TPrivateDisplay&) = delete;
    TPrivateDisplay& operator=(const TPrivateDisplay&) = delete;

    // ":<number>", for DISPLAY.
    const std::string& Name() const { return name_; }
    // Where it takes local connections.
    std::string SocketPath() const { return "/tmp/.X11-unix/X" + name_.substr(1); }
    // The display goes away at once, as when the X server dies.
    void Kill()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// A listener on the first free 127.0.0.1:60<number> from 6040: its
// descriptor; `name` is "127.0.0.1:<number>", for DISPLAY.
inline int ListenAsDisplay(int backlog, std::string& name, int& port)
{
    for (int number = 40; number < 100; ++number) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, backlog) == 0) {
            port = 6000 + number;
            name = "127.0.0.1:" + std::to_string(number);
            return fd;
        }
        ::close(fd);
    }
    throw std::runtime_error("no free port between 6040 and 6099");
}

class TSilentDisplay {
public:
    enum TKind { TakesAndNeverAnswers, Drops };

    explicit TSilentDisplay(TKind kind)
    {
        // A queue of one connection: the test's own fills it.
        listener_ = ListenAsDisplay(kind == Drops ? 0 : 16, name_, port_);
        if (kind == Drops) filler_ = Connect();
    }
    ~TSilentDisplay()
    {
        for (const int fd : {filler_, listener_})
            if (fd >= 0) ::close(fd);
    }
    TSilentDisplay(const TSilentDisplay&) = delete;
    TSilentDisplay& operator=(const TSilentDisplay&) = delete;

    // "127.0.0.1:<number>", for DISPLAY.
    const std::string& Name() const { return name_; }

private:
    int Connect() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("the listener's queue could not be filled");
        return fd;
    }

    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
    std::string name_;
};

// Serves its first connection, passed on to a private Xvfb of its own, and
// takes every later one and holds it without a word.
class TStallingDisplay {
public:
    TStallingDisplay()
    {
        listener_ = ListenAsDisplay(16, name_, port_);
        if (::pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the stalling display");
        thread_ = std::thread([this] { Serve(); });
    }
    ~TStallingDisplay()
    {
        (void)!::write(stop_[1], "", 1);
        thread_.join();
        for (const int fd : {listener_, stop_[0], stop_[1]}) ::close(fd);
    }
    TStallingDisplay(const TStallingDisplay&) = delete;
    TStallingDisplay& operator=(const TStallingDisplay&) = delete;

    // "127.0.0.1:<number>", for DISPLAY.
    const std::string& Name() const { return name_; }
    // The connections it took: the first served, the later ones held.
    int Connections() const { return connections_; }

private:
    // The first connection's bytes, both ways, until either end closes.
    void Serve()
    {
        int client = -1, server = -1;
        std::vector<int> held;
        for (;;) {
            std::vector<pollfd> fds = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            if (client >= 0) {
                fds.push_back({client, POLLIN, 0});
                fds.push_back({server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
            if (fds[0].revents) break;
            if (fds[1].revents & POLLIN) {
                const int taken = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (taken >= 0 && ++connections_ == 1) {
                    client = taken;
                    server = ConnectToXvfb();
                } else if (taken >= 0) {
                    held.push_back(taken);
                }
            }
            if (client >= 0 && (!Pass(fds[2], server) || !Pass(fds[3], client))) {
                ::close(client);
                ::close(server);
                client = server = -1;
            }
        }
        for (const int fd : held) ::close(fd);
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }
    // False once the side that was read from has closed.
    static bool Pass(const pollfd& from, int to)
    {
        if (!(from.revents & (POLLIN | POLLHUP | POLLERR))) return true;
        char bytes[4096];
        const ssize_t got = ::read(from.fd, bytes, sizeof bytes);
        for (ssize_t done = 0; got > 0 && done < got;) {
            const ssize_t written = ::write(to, bytes + done, static_cast<std::size_t>(got - done));
            if (written <= 0) return false;
            done += written;
        }
        return got > 0;
    }
    int ConnectToXvfb() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const std::string path = xvfb_.SocketPath();
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    TPrivateDisplay xvfb_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::string name_;
    std::atomic<int> connections_ {0};
    std::thread thread_;
};

}  // namespace vxtest

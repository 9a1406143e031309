// Displays of the tests' own: a private X server (Xvfb) that a test starts
// and kills while the program shows on it, and a listener on
// 127.0.0.1:60xx that a DISPLAY can name, which takes the connection and
// never answers, or drops it (its queue full, the kernel drops the
// connection's first packet, as a firewall does).
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shelltest {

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

class TSilentDisplay {
public:
    enum TKind { TakesAndNeverAnswers, Drops };

    explicit TSilentDisplay(TKind kind)
    {
        for (int number = 40; number < 100 && name_.empty(); ++number) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // A queue of one connection: the test's own fills it.
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd, kind == Drops ? 0 : 16) == 0) {
                listener_ = fd;
                port_ = 6000 + number;
                name_ = "127.0.0.1:" + std::to_string(number);
            } else {
                ::close(fd);
            }
        }
        if (name_.empty()) throw std::runtime_error("no free port between 6040 and 6099");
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

}  // namespace shelltest

// The end signals read through a signalfd by a watcher thread (see
// Signals.h).
#include "platform/os/Signals.h"

#include "platform/os/OutputGate.h"

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/signalfd.h>
#include <unistd.h>

namespace vxos {

namespace {

// The run's status once its work took effect for good; -1 before.
std::atomic<int> g_fixedStatus {-1};

sigset_t EndSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void RouteEndSignals(std::function<void(int signal)> onFirst)
{
    const sigset_t set = EndSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    const int fd = signalfd(-1, &set, SFD_CLOEXEC);
    if (fd < 0)
        return;
    std::thread([fd, onFirst = std::move(onFirst)] {
        bool first = true;
        for (;;) {
            signalfd_siginfo info {};
            const ssize_t got = read(fd, &info, sizeof info);
            if (got != static_cast<ssize_t>(sizeof info))
                continue;
            const int signal = static_cast<int>(info.ssi_signo);
            if (!first) {
                RemoveStagedFiles();
                const int fixed = g_fixedStatus.load();
                _exit(fixed >= 0 ? fixed : 128 + signal);
            }
            first = false;
            if (onFirst)
                onFirst(signal);
        }
    }).detach();
}

void FixRunStatus(int status) { g_fixedStatus = status; }

void FailWritesWithoutSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

THeldEndSignals::THeldEndSignals()
{
    const sigset_t set = EndSignals();
    pthread_sigmask(SIG_BLOCK, &set, &before_);
}

THeldEndSignals::~THeldEndSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace vxos

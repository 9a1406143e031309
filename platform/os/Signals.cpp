// The end signals read through a signalfd by a watcher thread (see
// Signals.h).
#include "platform/os/Signals.h"

#include "platform/os/OutputGate.h"

#include <atomic>
#include <csignal>
#include <mutex>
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

// The status a run ended at once by `signal` ends with.
int StatusAtOnce(int signal)
{
    const int fixed = g_fixedStatus.load();
    return fixed >= 0 ? fixed : 128 + signal;
}

std::mutex deferLock;
int deferring = 0;      // TEndDeferred objects alive
int deferredSignal = 0;  // the second signal they hold back

// The second end signal: the end at once, unless it waits for the last
// TEndDeferred.
void EndForSecondSignal(int signal)
{
    {
        std::lock_guard<std::mutex> guard(deferLock);
        if (deferring > 0) {
            if (!deferredSignal)
                deferredSignal = signal;
            return;
        }
    }
    RemoveStagedFiles();
    _exit(StatusAtOnce(signal));
}

// The first end signal the watcher read, and the end at once that takes it
// while a TEndAtOnce lives.
std::mutex g_firstLock;
int g_first = 0;
const std::function<void(int)>* g_atOnce = nullptr;

}  // namespace

TEndDeferred::TEndDeferred()
{
    std::lock_guard<std::mutex> guard(deferLock);
    ++deferring;
}

TEndDeferred::~TEndDeferred()
{
    int signal = 0;
    {
        std::lock_guard<std::mutex> guard(deferLock);
        if (--deferring == 0)
            signal = deferredSignal;
    }
    if (signal) {
        RemoveStagedFiles();
        _exit(StatusAtOnce(signal));
    }
}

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
                EndForSecondSignal(signal);
                continue;
            }
            first = false;
            {
                const std::lock_guard<std::mutex> held(g_firstLock);
                g_first = signal;
                if (g_atOnce) {
                    (*g_atOnce)(signal);
                    _exit(128 + signal);
                }
            }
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

TEndAtOnce::TEndAtOnce(std::function<void(int signal)> end) : end_(std::move(end))
{
    const std::lock_guard<std::mutex> held(g_firstLock);
    if (g_first) {
        end_(g_first);
        _exit(128 + g_first);
    }
    g_atOnce = &end_;
}

TEndAtOnce::~TEndAtOnce()
{
    const std::lock_guard<std::mutex> held(g_firstLock);
    g_atOnce = nullptr;
}

THeldEndSignals::THeldEndSignals()
{
    const sigset_t set = EndSignals();
    pthread_sigmask(SIG_BLOCK, &set, &before_);
}

THeldEndSignals::~THeldEndSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace vxos

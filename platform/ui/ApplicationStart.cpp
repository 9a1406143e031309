// The one start of the application object (see ApplicationStart.h).
#include "platform/ui/ApplicationStart.h"

#include "platform/os/OutputGate.h"
#include "platform/os/Signals.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace vxui {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The platforms that show nothing to anyone, and so touch no display.
bool ShowsNothing(const std::string& platform)
{
    return platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0;
}

std::string DisplayName()
{
    const std::string display = Environment("DISPLAY");
    return display.empty() ? Environment("WAYLAND_DISPLAY") : display;
}

}  // namespace

TStartEnds ToolStartEnds(const std::string& tool)
{
    TStartEnds ends;
    ends.signalled = [tool](int signal) {
        std::fprintf(stderr, "%s: received signal %d and ended.\n", tool.c_str(), signal);
        vxos::RemoveStagedFiles();
    };
    ends.stalled = [tool](const std::string& display) {
        std::fprintf(stderr, "%s: the display %s named by DISPLAY did not complete the connection within %lld seconds.\n",
                     tool.c_str(), display.c_str(), static_cast<long long>(kDisplayConnectLimit.count()));
        vxos::RemoveStagedFiles();
        return 1;
    };
    ends.lost = [tool] {
        std::fprintf(stderr, "%s: the display %s went away.\n", tool.c_str(), DisplayName().c_str());
        vxos::RemoveStagedFiles();
        return 1;
    };
    return ends;
}

struct TToolkitStart::TState {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    // The signal and the limit may come together: one of them ends the run.
    std::atomic_flag ending = ATOMIC_FLAG_INIT;
    std::thread limit;
    std::optional<vxos::TEndAtOnce> atOnce;
};

TToolkitStart::TToolkitStart(TScreenUse use, const TStartEnds& ends) : state_(std::make_shared<TState>())
{
    const std::string platform = Environment("QT_QPA_PLATFORM");
    if (use == TScreenUse::NoWindow && !ShowsNothing(platform)) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::shared_ptr<TState> state = state_;
    state_->atOnce.emplace([state, signalled = ends.signalled](int signal) {
        // The limit is ending the run already: its end comes.
        if (state->ending.test_and_set())
            for (;;) ::pause();
        if (signalled) signalled(signal);
    });
    if (use == TScreenUse::NoWindow || ShowsNothing(platform)) return;
    state_->limit = std::thread([state, stalled = ends.stalled, display = DisplayName()] {
        std::unique_lock<std::mutex> held(state->lock);
        if (state->finished.wait_for(held, kDisplayConnectLimit, [&] { return state->done; })) return;
        held.unlock();
        if (state->ending.test_and_set()) return;  // an end signal is ending the run
        ::_exit(stalled ? stalled(display) : 1);
    });
}

TToolkitStart::~TToolkitStart()
{
    {
        const std::lock_guard<std::mutex> held(state_->lock);
        state_->done = true;
    }
    state_->finished.notify_all();
    if (state_->limit.joinable()) state_->limit.join();
    state_->atOnce.reset();
}

}  // namespace vxui

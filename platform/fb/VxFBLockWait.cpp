// A statement on one row run by the lock-wait policy (see VxFBLockWait.h).
#include "platform/fb/VxFBLockWait.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBQuery.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kDefaultWaitMs = 5000;
constexpr int kLongestWaitMs = 60000;

// The engine's codes of a row held or changed by another transaction.
constexpr std::int64_t kDeadlock = 335544336;        // isc_deadlock (update conflict, no wait)
constexpr std::int64_t kLockConflict = 335544345;    // isc_lock_conflict
constexpr std::int64_t kUpdateConflict = 335544451;  // isc_update_conflict
constexpr std::int64_t kLockTimeout = 335544878;     // isc_lock_timeout

}  // namespace

bool VxFBIsLockConflict(const EVxFBError& error)
{
    switch (error.IBErrorCode()) {
    case kDeadlock:
    case kLockConflict:
    case kUpdateConflict:
    case kLockTimeout: return true;
    default: return false;
    }
}

int VxFBRowLockWaitMs()
{
    const char* set = std::getenv("VX_ROW_LOCK_WAIT_MS");
    if (!set || !*set) return kDefaultWaitMs;
    char* end = nullptr;
    const long ms = std::strtol(set, &end, 10);
    return *end == '\0' && ms >= 0 && ms <= kLongestWaitMs ? static_cast<int>(ms) : kDefaultWaitMs;
}

TVxFBLockWait::TVxFBLockWait() { Restart(); }

bool TVxFBLockWait::Passed() const { return std::chrono::steady_clock::now() >= until_; }

void TVxFBLockWait::Pause()
{
    std::this_thread::sleep_for(pause_);
    pause_ = std::min(pause_ * 2, std::chrono::milliseconds(100));
}

void TVxFBLockWait::Restart()
{
    until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(VxFBRowLockWaitMs());
    pause_ = std::chrono::milliseconds(10);
}

void VxFBExecuteWaiting(TVxFBQuery& q, const std::string& busyText)
{
    TVxFBLockWait wait;
    for (;;) {
        try {
            q.ExecQuery();
            return;
        } catch (const EVxFBError& e) {
            q.Close();
            if (!VxFBIsLockConflict(e)) throw;
            if (wait.Passed()) throw EVxFBRowBusy(busyText);
        }
        wait.Pause();
    }
}

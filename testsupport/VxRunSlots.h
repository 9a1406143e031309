// VxRunSlots: runs a test starts side by side, at most `count` at once; a run
// waits for a free slot. A test takes as many slots as the cores it declared
// (vxtest::TestCores()), so it never puts more programs on the machine.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace vxtest {

class VxRunSlots {
public:
    explicit VxRunSlots(std::size_t count) : free_(count) {}

    // Calls `run` in a free slot; its result.
    template <class TRunFunction>
    auto Run(TRunFunction run) -> decltype(run())
    {
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [&] { return free_ > 0; });
            --free_;
        }
        const TSlot slot {*this};
        return run();
    }

private:
    // Gives its slot back however the run ends.
    struct TSlot {
        VxRunSlots& slots;
        ~TSlot()
        {
            {
                std::lock_guard lock(slots.mutex_);
                ++slots.free_;
            }
            slots.freed_.notify_one();
        }
    };

    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t free_;
};

}  // namespace vxtest

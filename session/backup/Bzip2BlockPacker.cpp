// Bzip2BlockPacker: a small pool packing bzip2 blocks, results in order
// (see Bzip2BlockPacker.h).
#include "session/backup/Bzip2BlockPacker.h"

#include <algorithm>
#include <system_error>

namespace {

constexpr unsigned kMostThreads = 8;  // more cores gain little beside the engine's one

}  // namespace

unsigned Bzip2BlockPacker::DefaultThreads()
{
    // hardware_concurrency() may return 0 when the count is unknown, which becomes 1; 16 cores
    // give 8.
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

Bzip2BlockPacker::Bzip2BlockPacker(unsigned threads) : threads_(std::max(threads, 1u)) {}

Bzip2BlockPacker::~Bzip2BlockPacker()
{
    {
        // Set under the lock so that no worker misses it between testing its wait condition and
        // going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

void Bzip2BlockPacker::Submit(std::string chunk)
{
    std::packaged_task<Bzip2Block()> task(
        [chunk = std::move(chunk)] { return PackBzip2Block(chunk.data(), chunk.size()); });
    // Only the submitting side touches blocks_, so it needs no lock; its order is the order of the
    // results, whichever worker finishes first.
    blocks_.push_back(task.get_future());
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    // blocks_ already counts this chunk: if the earlier one was taken, 1 < 1 fails and the single
    // worker is reused.
    if (workers_.size() < threads_ && workers_.size() < blocks_.size()) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            if (workers_.empty())  // no worker would ever pack the chunk
                throw;
        }
    }
}

Bzip2Block Bzip2BlockPacker::TakeOldest()
{
    // Needs InFlight() > 0, as front() of an empty deque is undefined.
    std::future<Bzip2Block> oldest = std::move(blocks_.front());
    blocks_.pop_front();
    return oldest.get();
}

void Bzip2BlockPacker::Work()
{
    for (;;) {
        std::packaged_task<Bzip2Block()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs unlocked so workers pack in parallel; an exception is kept in the future for
        // TakeOldest().
        task();
    }
}

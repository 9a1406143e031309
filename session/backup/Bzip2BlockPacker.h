// Bzip2BlockPacker: packs chunks into bzip2 blocks on a few worker threads
// and hands the blocks back in the order the chunks came, so a backup is
// packed on every core while its one stream stays in order. Workers start
// as chunks come (a small archive starts one); the caller bounds the chunks
// in flight.
#pragma once

#include "session/backup/Bzip2Blocks.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

class Bzip2BlockPacker {
public:
    explicit Bzip2BlockPacker(unsigned threads = DefaultThreads());
    ~Bzip2BlockPacker();  // drops the chunks not yet packed, joins the workers
    Bzip2BlockPacker(const Bzip2BlockPacker&) = delete;
    Bzip2BlockPacker& operator=(const Bzip2BlockPacker&) = delete;

    // The cores of the machine, at most 8, at least 1.
    static unsigned DefaultThreads();
    unsigned Threads() const { return threads_; }

    void Submit(std::string chunk);
    // The chunks submitted whose blocks were not taken yet.
    std::size_t InFlight() const { return blocks_.size(); }
    // The oldest chunk's block, waiting for it; raises its packing's error.
    Bzip2Block TakeOldest();

private:
    void Work();

    unsigned threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<std::packaged_task<Bzip2Block()>> queue_;
    std::deque<std::future<Bzip2Block>> blocks_;
    std::vector<std::thread> workers_;
};

// Consecutive ranges of a list, each on a thread of its own.
#include "presort/core/VxParallel.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

std::size_t ParallelBlockCount(std::size_t count, std::size_t perThread) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min(cores, std::min<std::size_t>(8, count / std::max<std::size_t>(perThread, 1))));
}

void ForEachBlockInParallel(std::size_t count, std::size_t blocks,
                            const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
    const std::size_t size = (count + blocks - 1) / std::max<std::size_t>(blocks, 1);
    if (blocks <= 1) {
        work(0, 0, count);
        return;
    }
    // A block that raises (a number column that is not a number) raises on
    // the calling thread, as the steps did before they were shared out.
    std::vector<std::exception_ptr> failures(blocks);
    auto run = [&](std::size_t b) {
        try {
            work(b, std::min(count, b * size), std::min(count, (b + 1) * size));
        } catch (...) {
            failures[b] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t b = 1; b < blocks; ++b) threads.emplace_back(run, b);
    run(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

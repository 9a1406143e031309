// Work on a large list shared out over threads: consecutive ranges, one
// thread each, so the result is the one a single thread would give.
#pragma once

#include <cstddef>
#include <functional>

// How many threads a pass over `count` items is worth, at least `perThread`
// items a thread and at most eight threads (1 for small lists).
std::size_t ParallelBlockCount(std::size_t count, std::size_t perThread);

// Calls work(block, begin, end) for `blocks` consecutive ranges of
// [0, count), each on a thread of its own, and waits for all; then raises
// what the first failing block raised.
void ForEachBlockInParallel(std::size_t count, std::size_t blocks,
                            const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

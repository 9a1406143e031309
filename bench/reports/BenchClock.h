// What the report benches measure: wall seconds since a point and the
// process's peak resident memory.
#pragma once

#include <sys/resource.h>

#include <chrono>

namespace benchclock {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

inline long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace benchclock

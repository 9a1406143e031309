// The cores a test may keep busy (see VxTestCores.h).
#include "testsupport/VxTestCores.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace vxtest {

namespace {

// A positive number from the environment; 0 when unset or not one.
std::size_t Number(const char* variable)
{
    const char* value = std::getenv(variable);
    const long number = value ? std::atol(value) : 0;
    return number > 0 ? static_cast<std::size_t>(number) : 0;
}

}  // namespace

std::size_t TestCores()
{
    std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    for (const char* variable : {"VX_TEST_PROCESSORS", "VX_TEST_JOBS"})
        if (const std::size_t told = Number(variable))
            cores = std::min(cores, told);
    return cores;
}

}  // namespace vxtest

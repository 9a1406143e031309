// How many programs a test may run side by side: the cores it declared to
// CTest (VX_TEST_PROCESSORS, see vx_test_processors in cmake/VxTargets.cmake),
// no more than the tests `make test` runs at once (VX_TEST_JOBS) or the
// machine's cores; outside CTest, the machine's cores within VX_TEST_JOBS.
#pragma once

#include <cstddef>

namespace vxtest {

std::size_t TestCores();

}  // namespace vxtest

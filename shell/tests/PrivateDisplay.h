// The tests' own displays, from testsupport (see VxPrivateDisplay.h).
#pragma once

#include "testsupport/VxPrivateDisplay.h"

namespace shelltest {

using vxtest::TPrivateDisplay;
using vxtest::TSilentDisplay;

}  // namespace shelltest

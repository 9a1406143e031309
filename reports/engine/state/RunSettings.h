// Reading the configuration keys a run needs. A run without a
// configuration tree (the tools) reads false, 0 and empty texts, and so
// does a key that cannot be read: no failure reaches the run.
#pragma once

#include "foundation/config/utConfig.h"

#include <cstdint>
#include <functional>
#include <string>

bool ReadListFlag(const std::function<bool()>& read);
std::int32_t ReadListNumber(const std::function<std::int32_t()>& read);
std::string ReadListText(const std::function<std::string()>& read);

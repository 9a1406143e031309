/*
 * Passes each configuration read through one template that turns a std::exception into the given
 * default.
 */
#include "reports/engine/state/RunSettings.h"

#include <exception>

namespace {

template <class T>
T ReadOr(const std::function<T()>& read, T otherwise)
{
    try {
        // The tree is tested first, so the caller's function is not run without one.
        return ConfigTree ? read() : otherwise;
    } catch (const std::exception&) {
        return otherwise;
    }
}

}  // namespace

bool ReadListFlag(const std::function<bool()>& read) { return ReadOr(read, false); }
std::int32_t ReadListNumber(const std::function<std::int32_t()>& read) { return ReadOr<std::int32_t>(read, 0); }
std::string ReadListText(const std::function<std::string()>& read) { return ReadOr<std::string>(read, {}); }

// The message an action raises.
#include "testsupport/VxTestErrors.h"

#include <exception>

std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

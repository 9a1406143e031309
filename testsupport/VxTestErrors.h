// ErrorOf: the message an action raises, for tests that compare messages.
#pragma once

#include <functional>
#include <string>

// The what() of the exception the action raises; "(no exception)" when none.
std::string ErrorOf(const std::function<void()>& action);

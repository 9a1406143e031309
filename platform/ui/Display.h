// The X display a run names, asked before Qt starts: Qt ends the process
// when the display it is told to use does not answer. And the display going
// away while the program runs: Qt then ends the process with exit(), which
// would destroy static objects under work still on the stack.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace vxui {

// True when an X server answers at `name` (":0", "host:1.0") within
// `limit` and lets this user in. A server that takes the connection and
// never answers, or a host that drops it, is asked on a thread of its own
// that is left behind at the limit: the answer is then false.
bool XDisplayAnswers(const std::string& name, std::chrono::milliseconds limit);

// While it lives (made after the application object, gone before it): when
// the X display the application shows on goes away, `end` is called once,
// before Qt ends the process, and the process ends at once with the status
// it answers (no static object is destroyed, no crash report is written).
// Nothing is watched on another platform (offscreen).
class TDisplayLossWatch {
public:
    explicit TDisplayLossWatch(std::function<int()> end);
    ~TDisplayLossWatch();
    TDisplayLossWatch(const TDisplayLossWatch&) = delete;
    TDisplayLossWatch& operator=(const TDisplayLossWatch&) = delete;
};

}  // namespace vxui

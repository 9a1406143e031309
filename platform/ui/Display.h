// The X display a run names, asked before Qt starts: Qt ends the process
// when the display it is told to use does not answer.
#pragma once

#include <string>

namespace vxui {

// True when an X server answers at `name` (":0", "host:1.0") and lets this
// user in.
bool XDisplayAnswers(const std::string& name);

}  // namespace vxui

// Opening web addresses, folders and documents with the desktop's programs.
#pragma once

#include <functional>
#include <string>

namespace vxos {

// Hands `target` to the desktop's opener (xdg-open, found on PATH) as one
// argument, without a shell and without waiting. False when no opener could
// be started; else `onFailed`, when given, is called on the thread that
// collects the opener's exit if the opener ends with a failure (it could not
// open the target: no program for it, no browser). The program's road for
// every address and document is vxui::OpenOnDesktop, which tells the user.
bool OpenOnDesktop(const std::string& target, std::function<void()> onFailed = {});

}  // namespace vxos

// Opening web addresses, folders and documents with the desktop's programs.
#pragma once

#include <string>

namespace vxos {

// Hands `target` to the desktop's opener (xdg-open, found on PATH) as one
// argument, without a shell and without waiting. False when no opener could
// be started. Every address and document the program opens goes this way.
bool OpenOnDesktop(const std::string& target);

}  // namespace vxos

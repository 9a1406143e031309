// The one road of every web address, folder and document the program opens
// with the desktop's programs: the desktop's opener gets it, and the user is
// told when no opener can be started or the opener could not open it.
#pragma once

#include <string>

class QWidget;

namespace vxui {

// Opens `target` on the desktop without waiting for it; false when no opener
// could be started (told at once). An opener that ends with a failure is
// told when it ends, in a box over `owner` while that window lives.
bool OpenOnDesktop(const std::string& target, QWidget* owner = nullptr);

// What the user is told.
std::string NoDesktopOpenerText(const std::string& target);
std::string DesktopOpenerFailedText(const std::string& target);

}  // namespace vxui

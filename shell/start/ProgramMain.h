// The program's start: the application object with its crash recovery, the
// registration of every form and data module of this build, the
// configuration service, and the program entry. Roriravidev's main() is
// this; tools that drive the program (ui-script) start it the same way and
// add their own work to the message loop.
#pragma once

#include <functional>

// Runs the program with the command line; `beforeEntry` runs once the
// application object exists, before start-up begins.
int RunRoriravidev(int argc, char** argv, const std::function<void()>& beforeEntry = {});

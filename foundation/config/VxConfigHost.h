// vx_config_host: the program's built-in Python module through which our
// configuration store reaches what Python has no library for here: the
// registry hives, the list database, the program's cipher and its reading
// of text files from outside.
#pragma once

#include "platform/python/VxPython.h"

// Makes "import vx_config_host" work in the engine (once; later calls do nothing).
void InstallConfigHost(TVxPythonEngine& engine);

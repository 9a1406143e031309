// VxProgramStarts: every place a product source starts another program,
// found on the source reader. A start is through the one spawner
// (vxos::Spawn and the calls built on it, which close every descriptor but
// the standard three in the started program) or raw: posix_spawn, fork,
// exec, system, popen, QProcess, g_spawn, the desktop's own opener, and
// Python's subprocess, pty, webbrowser and the starts of os.
#pragma once

#include "testsupport/VxSourceReader.h"

#include <vector>

namespace vxtest {

struct TProgramStart {
    TRoad Road;
    bool Raw = false;  // past the one spawner
};

std::vector<TProgramStart> ProgramStarts(const TVxSource& source);

}  // namespace vxtest

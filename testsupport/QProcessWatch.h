// The wait for a program a test started as a QProcess, told hung by its
// files and its output standing still (see VxProgressWatch.h) rather than
// by its time.
#pragma once

#include "testsupport/VxProgressWatch.h"

#include <QProcess>

#include <string>

namespace vxtest {

// Waits for `run` to end while it moves: `watch`'s files change or the
// program prints. Empty when it ended; else where it stood (then it is killed).
inline std::string WaitForProcess(QProcess& run, VxProgressWatch watch)
{
    watch.Count([&run] { return static_cast<std::size_t>(run.bytesAvailable()); });
    if (watch.WaitUntil([&] { return run.state() == QProcess::NotRunning || run.waitForFinished(20); }))
        return "";
    run.kill();
    run.waitForFinished();
    return watch.Report();
}

}  // namespace vxtest

// Waiting on the main thread with its windows alive.
#pragma once

#include <QEventLoop>

#include <functional>

namespace vxui {

// Keeps the thread's windows alive while `busy` says so: events are processed
// as they come, and between rounds the thread sleeps a few milliseconds
// rather than polling, so a wait takes no processor from the work it waits
// for. Without an application object it only sleeps.
void ProcessEventsWhile(const std::function<bool()>& busy,
                        QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// The same for a time.
void ProcessEventsFor(int milliseconds);

}  // namespace vxui

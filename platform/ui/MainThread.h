// Main-thread dispatch: the one way a worker hands work to the user
// interface thread. The call is queued onto the Qt event loop of the
// application object and runs there in the order it was queued.
#pragma once

#include <QEventLoop>

#include <functional>

namespace vxui {

// Queues `work` to run on the main thread. Without an application object
// (a plain command-line run) it runs at once on the calling thread.
void RunOnMainThread(std::function<void()> work);

// Runs `work` on the main thread and waits for it; runs it directly when
// already there.
void RunOnMainThreadAndWait(std::function<void()> work);

bool IsMainThread();

// Keeps the thread's windows alive while `busy` says so: events are processed
// as they come, and between rounds the thread sleeps a few milliseconds
// rather than polling, so a wait takes no processor from the work it waits
// for. Without an application object it only sleeps.
void ProcessEventsWhile(const std::function<bool()>& busy,
                        QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// The same for a time.
void ProcessEventsFor(int milliseconds);

}  // namespace vxui

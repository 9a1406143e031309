// Main-thread dispatch: the one way a worker hands work to the user
// interface thread. The call is queued onto the Qt event loop of the
// application object and runs there in the order it was queued.
#pragma once

#include <functional>

namespace vxui {

// Queues `work` to run on the main thread. Without an application object
// (a plain command-line run) it runs at once on the calling thread.
void RunOnMainThread(std::function<void()> work);

// Runs `work` on the main thread and waits for it; runs it directly when
// already there.
void RunOnMainThreadAndWait(std::function<void()> work);

bool IsMainThread();

}  // namespace vxui

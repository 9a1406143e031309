// A verb's commit point handed to the program (see VxCommitPoint.h).
#include "session/seams/VxCommitPoint.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::function<void(TCommitPoint)> g_observer;

}  // namespace

void ReachCommitPoint(TCommitPoint point)
{
    std::function<void(TCommitPoint)> observer;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        observer = g_observer;
    }
    if (observer) observer(point);
}

void SetCommitPointObserver(std::function<void(TCommitPoint point)> observer)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_observer = std::move(observer);
}

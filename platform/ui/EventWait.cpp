#include "platform/ui/EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace vxui {

namespace {

// Short enough that a window stays responsive, long enough that a waiting
// thread costs nothing measurable.
constexpr int kEventSliceMs = 5;

}  // namespace

void ProcessEventsWhile(const std::function<bool()>& busy, QEventLoop::ProcessEventsFlags flags)
{
    while (busy()) {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents(flags);
        if (!busy())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kEventSliceMs));
    }
}

void ProcessEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    ProcessEventsWhile([&timer, milliseconds] { return timer.elapsed() < milliseconds; });
}

}  // namespace vxui

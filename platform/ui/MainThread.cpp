#include "platform/ui/MainThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <thread>

namespace vxui {

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void RunOnMainThread(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void RunOnMainThreadAndWait(std::function<void()> work)
{
    if (IsMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work),
                              Qt::BlockingQueuedConnection);
}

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

// The worker thread: its loop, the main-thread steps and the queue.
#include "foundation/system/VxThreadUtil.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/EventWait.h"

#include <QCoreApplication>
#include <chrono>
#include <exception>

namespace {

// Runs `work` on the main thread and waits; an exception it raises there is
// carried back and raised again on the calling thread.
void Synchronize(const std::function<void()>& work)
{
    std::exception_ptr failure;
    vxui::RunOnMainThreadAndWait([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

TVxThreadRunner::MethodQueue::PutResult TVxThreadRunner::MethodQueue::Put(const TVxMethod& method, bool store)
{
    std::lock_guard lock(lock_);
    if (!exists_)
        return PutResult::Ended;
    if (method_)
        return PutResult::Busy;
    if (store)
        method_ = method;
    return PutResult::Queued;
}

bool TVxThreadRunner::MethodQueue::Take(TVxMethod& method) const
{
    std::lock_guard lock(lock_);
    method = method_;
    return static_cast<bool>(method);
}

void TVxThreadRunner::MethodQueue::Clear()
{
    std::lock_guard lock(lock_);
    method_ = nullptr;
}

void TVxThreadRunner::MethodQueue::Free()
{
    std::lock_guard lock(lock_);
    method_ = nullptr;
    exists_ = false;
}

bool TVxThreadRunner::MethodQueue::Exists() const
{
    std::lock_guard lock(lock_);
    return exists_;
}

bool TVxThreadRunner::MethodQueue::Holds() const
{
    std::lock_guard lock(lock_);
    return exists_ && static_cast<bool>(method_);
}

TVxThreadRunner::TVxThreadRunner(bool createSuspended)
{
    if (!createSuspended)
        Start();
}

TVxThreadRunner::~TVxThreadRunner()
{
    if (thread_.joinable()) {
        Terminate();
        WaitFor();
    }
}

void TVxThreadRunner::Start()
{
    if (!thread_.joinable() && !finished_)
        thread_ = std::thread([this] { Execute(); });
}

void TVxThreadRunner::WaitFor()
{
    if (!thread_.joinable())
        return;
    if (vxui::IsMainThread() && QCoreApplication::instance() != nullptr) {
        vxui::ProcessEventsWhile([this] { return !finished_; });
    }
    thread_.join();
}

bool TVxThreadRunner::Ready() const { return queue_.Exists(); }

bool TVxThreadRunner::Running() const { return queue_.Holds(); }

void TVxThreadRunner::SetMethod(TVxMethod method)
{
    const bool threaded = Threaded();
    switch (queue_.Put(method, threaded)) {
    case MethodQueue::PutResult::Ended:
        throw EVxThreadException("A terminated thread cannot be used to run a method.");
    case MethodQueue::PutResult::Busy:
        throw EVxThreadException("Already running a thread method.");
    case MethodQueue::PutResult::Queued:
        break;
    }
    if (!threaded && method)
        Synchronize(method);
}

void TVxThreadRunner::DoIdle()
{
    if (Threaded() && OnIdle)
        OnIdle(*this);
}

void TVxThreadRunner::DoCompletion()
{
    if (!Threaded())
        return;
    TNotifyEvent handler = std::move(OnCompletion);
    OnCompletion = nullptr;
    if (handler)
        handler(*this);
}

void TVxThreadRunner::HandleException(const std::string& message)
{
    exceptionMessage_.SetValue(message);
    error_.SetValue(true);
    Synchronize([this] {
        if (OnException)
            OnException(*this);
    });
}

void TVxThreadRunner::Execute()
{
    try {
        while (!terminated_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            bool called = false;
            try {
                TVxMethod method;
                if (Threaded() && queue_.Take(method)) {
                    error_.SetValue(false);
                    called = true;
                    method();
                } else {
                    Synchronize([this] { DoIdle(); });
                }
            } catch (const std::exception& e) {
                HandleException(e.what());
            }
            if (called) {
                queue_.Clear();
                try {
                    Synchronize([this] { DoCompletion(); });
                } catch (const std::exception& e) {
                    HandleException(e.what());
                }
            }
        }
    } catch (...) {
        // Not an ordinary exception, or one raised by the exception handler
        // itself: the thread ends.
    }
    queue_.Free();
    try {
        Synchronize([this] {
            if (OnTerminate)
                OnTerminate(*this);
        });
    } catch (...) {
        // The thread is ending; nothing is left to report to.
    }
    terminated_ = true;
    finished_ = true;
}

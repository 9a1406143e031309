// The program's one pattern of background work. TVxThreadRunner is a worker
// thread that runs one queued method at a time and reports back on the main
// thread through OnCompletion, OnException, OnIdle and OnTerminate. The value
// boxes (TVxThreadBoolean, TVxThreadInteger, TVxThreadString,
// TVxThreadDateTime, TVxThreadMethod) are how the worker and the main thread
// share values: each box has its own lock, taken around every copy in or out.
//
// Events reach the main thread through the Qt event loop (vxui dispatch);
// the worker waits while a handler runs, so handlers may touch the user
// interface. Without an application object they run on the worker itself.
#pragma once

#include "foundation/system/VxNoRefCount.h"
#include "base/VxCalendar.h"
#include "base/VxException.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A method without arguments, bound to its object; empty means none.
using TVxMethod = std::function<void()>;

class EVxThreadException : public EVxException {
public:
    using EVxException::EVxException;
};

// Owns one lock; the base of every value box.
class TVxThreadVar : public TVxNoRefCount {
public:
    void Lock() const { lock_.lock(); }
    void Unlock() const { lock_.unlock(); }

private:
    mutable std::mutex lock_;
};

// The get and set of one box, as an interface of its own.
template <class T>
class IVxThreadValue {
public:
    virtual ~IVxThreadValue() = default;
    virtual T GetValue() const = 0;
    virtual void SetValue(const T& value) = 0;
};

template <class T>
class TVxThreadValue : public TVxThreadVar, public IVxThreadValue<T> {
public:
    TVxThreadValue() = default;
    explicit TVxThreadValue(const T& initial) : value_(initial) {}

    // The reader gets its own copy, taken under the lock.
    T GetValue() const override
    {
        Lock();
        T copy = value_;
        Unlock();
        return copy;
    }
    void SetValue(const T& value) override
    {
        Lock();
        value_ = value;
        Unlock();
    }

private:
    T value_ {};
};

using IVxThreadBoolean = IVxThreadValue<bool>;
using IVxThreadInteger = IVxThreadValue<int32_t>;
using IVxThreadString = IVxThreadValue<std::string>;
using IVxThreadDateTime = IVxThreadValue<TDateTime>;
using IVxThreadMethod = IVxThreadValue<TVxMethod>;

using TVxThreadBoolean = TVxThreadValue<bool>;         // starts false
using TVxThreadInteger = TVxThreadValue<int32_t>;      // starts 0
using TVxThreadString = TVxThreadValue<std::string>;   // starts empty
using TVxThreadDateTime = TVxThreadValue<TDateTime>;   // starts 0
using TVxThreadMethod = TVxThreadValue<TVxMethod>;     // starts with none

class TVxThreadRunner {
public:
    using TNotifyEvent = std::function<void(TVxThreadRunner& sender)>;

    // The modal result RunWithModalForm gives a form when the method completes.
    static constexpr int ModalResultOk = 1;

    // The thread starts at once unless `createSuspended`; then Start() starts it.
    explicit TVxThreadRunner(bool createSuspended = false);
    // Asks for termination and waits when the thread has not ended. Owners
    // whose handlers use their own members terminate and wait first.
    virtual ~TVxThreadRunner();
    TVxThreadRunner(const TVxThreadRunner&) = delete;
    TVxThreadRunner& operator=(const TVxThreadRunner&) = delete;

    void Start();
    // Asks the thread body to end after its current turn; a running method
    // is not interrupted.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Waits until the thread body has ended. On the main thread it keeps the
    // event loop turning meanwhile, so the worker's last events get through.
    void WaitFor();

    bool Error() const { return error_.GetValue(); }
    bool ErrorWasDisplayed() const { return errorWasDisplayed_.GetValue(); }
    std::string ExceptionMessage() const { return exceptionMessage_.GetValue(); }

    // Writing Method. Threaded: queues the method for the worker and returns
    // at once. Unthreaded: runs it on the main thread and returns after it
    // (its exceptions reach the caller; no event fires). Raises
    // EVxThreadException when the thread has ended or a method is queued.
    void SetMethod(TVxMethod method);

    // The queue still exists (the thread body has not ended).
    bool Ready() const;
    // The queue holds a method, waiting or running.
    bool Running() const;

    // The worker thread, to hand it what only one thread may use at a time.
    std::thread::id ThreadId() const { return thread_.get_id(); }

    bool Threaded() const { return threaded_.GetValue(); }
    void SetThreaded(bool value) { threaded_.SetValue(value); }

    // Main-thread events, each read and called on the main thread only.
    // OnCompletion fires once per queued method (also after it raised) and is
    // cleared as it fires; OnException fires before it when the method raised.
    TNotifyEvent OnCompletion;
    TNotifyEvent OnException;
    TNotifyEvent OnIdle;
    TNotifyEvent OnTerminate;

protected:
    // Subclasses that have shown the error to the user say so here.
    void SetErrorWasDisplayed(bool value) { errorWasDisplayed_.SetValue(value); }

private:
    // The waiting or running method, and whether the queue still exists,
    // under one lock so queuing and the end of the thread cannot cross.
    class MethodQueue {
    public:
        enum class PutResult { Queued, Ended, Busy };
        // Ended or Busy when the method cannot be queued; else Queued, the
        // method stored only when `store`.
        PutResult Put(const TVxMethod& method, bool store);
        bool Take(TVxMethod& method) const;
        void Clear();
        void Free();
        bool Exists() const;
        bool Holds() const;

    private:
        mutable std::mutex lock_;
        TVxMethod method_;
        bool exists_ = true;
    };

    void Execute();
    void HandleException(const std::string& message);
    void DoIdle();
    void DoCompletion();

    TVxThreadBoolean error_;
    TVxThreadBoolean errorWasDisplayed_;
    TVxThreadString exceptionMessage_;
    TVxThreadBoolean threaded_ {true};
    MethodQueue queue_;
    std::atomic<bool> terminated_ {false};
    std::atomic<bool> finished_ {false};
    std::thread thread_;
};

// Queues `method` on `runner` and shows `form` modally until the method
// completes (the form then gets ModalResultOk) or the user closes it; gives
// the form's modal result. When `runner` already has an OnCompletion handler
// that one is used and the form closes only by the user. `Form` is any form
// with exec() and done(int), such as a QDialog.
template <class Form>
int RunWithModalForm(Form& form, TVxThreadRunner& runner, TVxMethod method)
{
    if (!runner.OnCompletion)
        runner.OnCompletion = [&form](TVxThreadRunner&) { form.done(TVxThreadRunner::ModalResultOk); };
    runner.SetMethod(std::move(method));
    return form.exec();
}

// TVxPlainProgress: the progress of runs without a window (see
// VxStatusProgress.h).
#include "session/seams/VxStatusProgress.h"

// Keeps a run's progress in memory, with one lock around each access to the state, so one thread
// can report while another reads or cancels. The getters return copies, which stay valid after the
// lock is released.
std::string TVxPlainProgress::GetTask() const
{
    std::lock_guard lock(lock_);
    return task_;
}

void TVxPlainProgress::SetTask(const std::string& task)
{
    std::lock_guard lock(lock_);
    task_ = task;
    // A new task drops the earlier lines and zeroes both counts, so SetMax belongs after SetTask.
    // With SetMax(3) and two AddProgress calls, progress is 2 and Lines holds three entries. The
    // cancelled flag is not reset.
    lines_.assign(1, task);
    progress_ = 0;
    max_ = 0;
}

std::int64_t TVxPlainProgress::GetMax() const
{
    std::lock_guard lock(lock_);
    return max_;
}

void TVxPlainProgress::SetMax(std::int64_t value)
{
    std::lock_guard lock(lock_);
    max_ = value;
}

std::int64_t TVxPlainProgress::GetProgress() const
{
    std::lock_guard lock(lock_);
    return progress_;
}

void TVxPlainProgress::SetProgress(std::int64_t value)
{
    std::lock_guard lock(lock_);
    progress_ = value;
}

void TVxPlainProgress::AddProgress(const std::string& text)
{
    std::lock_guard lock(lock_);
    ++progress_;
    lines_.push_back(text);
}

void TVxPlainProgress::AddInformation(const std::string& text)
{
    std::lock_guard lock(lock_);
    lines_.push_back(text);
}

bool TVxPlainProgress::GetIsCancelled() const
{
    std::lock_guard lock(lock_);
    return cancelled_;
}

void TVxPlainProgress::SetIsCancelled(bool value)
{
    std::lock_guard lock(lock_);
    cancelled_ = value;
}

bool TVxPlainProgress::GetEnableCancel() const
{
    std::lock_guard lock(lock_);
    return enableCancel_;
}

void TVxPlainProgress::SetEnableCancel(bool value)
{
    std::lock_guard lock(lock_);
    enableCancel_ = value;
}

IVxStatusProgress::TCancelHandler TVxPlainProgress::GetOnCancel() const
{
    std::lock_guard lock(lock_);
    return onCancel_;
}

void TVxPlainProgress::SetOnCancel(TCancelHandler handler)
{
    std::lock_guard lock(lock_);
    onCancel_ = std::move(handler);
}

void TVxPlainProgress::FinishAndWait()
{
    std::lock_guard lock(lock_);
    // Returns at once, as there is no window to wait for; dropping the handler means a later
    // Cancel only sets the flag.
    onCancel_ = nullptr;
    progress_ = max_;
}

void TVxPlainProgress::ProcessMessages()
{
    if (OnProcessMessages)
        OnProcessMessages(*this);
}

void TVxPlainProgress::Cancel()
{
    TCancelHandler handler;
    {
        // With Cancel disabled, neither the flag nor the handler is touched. Otherwise the handler
        // is copied under the lock and called after its release, so a long handler does not hold
        // up other threads.
        std::lock_guard lock(lock_);
        if (!enableCancel_)
            return;
        cancelled_ = true;
        handler = onCancel_;
    }
    if (handler)
        handler();
}

std::vector<std::string> TVxPlainProgress::Lines() const
{
    std::lock_guard lock(lock_);
    return lines_;
}

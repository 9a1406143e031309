// Event registration: the engine's callback only copies the new counts and
// wakes the alerter's thread, which reports them and queues the next wait.
#include "platform/fb/TVxFBEventAlerter.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/VxFBEngineCall.h"

#include <ibase.h>

#include <chrono>
#include <cstring>

namespace {

// The names array, the fixed argument list of isc_event_block and the counts in Run all depend on
// this limit, so they change together.
constexpr std::size_t kMaxEvents = 15;

}  // namespace

TVxFBEventAlerter::TVxFBEventAlerter(TVxFBDatabase& db) : db_(db) {}

TVxFBEventAlerter::~TVxFBEventAlerter()
{
    // The worker uses this object's members, so it must be joined before they go; an exception
    // leaving a destructor would end the program.
    try {
        UnRegisterEvents();
    } catch (...) {
    }
}

// Called by the engine on a thread of its own. An empty delivery copies nothing but still wakes
// the worker, which then finds no new counts.
void TVxFBEventAlerter::Deliver(void* self, unsigned short length, const unsigned char* updated)
{
    auto* alerter = static_cast<TVxFBEventAlerter*>(self);
    std::lock_guard lock(alerter->mutex_);
    if (alerter->stopping_) return;
    if (updated && length > 0 && alerter->resultBuffer_) {
        std::memcpy(alerter->resultBuffer_, updated, std::min<long>(length, alerter->bufferLength_));
    }
    alerter->pending_ = true;
    alerter->signal_.notify_all();
}

// One call gives one delivery, so Run calls this again after each; eventId_ changes only when
// queueing succeeded.
void TVxFBEventAlerter::Queue()
{
    ISC_STATUS_ARRAY status;
    ISC_LONG id = 0;
    VxFBAttachCall([&] {
        return isc_que_events(status, db_.Handle(), &id, static_cast<short>(bufferLength_), eventBuffer_,
                              &TVxFBEventAlerter::Deliver, this);
    });
    VxFBCheckStatus(status);
    eventId_ = id;
}

void TVxFBEventAlerter::RegisterEvents()
{
    if (registered_) return;
    if (Events.empty() || Events.size() > kMaxEvents) throw EVxException("An event alerter needs 1 to 15 events");
    if (!db_.Connected()) throw EVxException("Database not connected");
    const char* names[kMaxEvents] = {};
    for (std::size_t i = 0; i < Events.size(); ++i) names[i] = Events[i].c_str();
    bufferLength_ = isc_event_block(&eventBuffer_, &resultBuffer_, static_cast<unsigned short>(Events.size()),
                                    names[0], names[1], names[2], names[3], names[4], names[5], names[6],
                                    names[7], names[8], names[9], names[10], names[11], names[12], names[13],
                                    names[14]);
    // Reset before Queue, since the delivery may come before the worker exists; pending_ then
    // keeps it until Run looks.
    stopping_ = false;
    pending_ = false;
    baselineTaken_ = false;
    // On failure the buffers go and registered_ stays false, so registering can be tried again.
    try {
        Queue();
    } catch (...) {
        isc_free(reinterpret_cast<char*>(eventBuffer_));
        isc_free(reinterpret_cast<char*>(resultBuffer_));
        eventBuffer_ = resultBuffer_ = nullptr;
        throw;
    }
    registered_ = true;
    worker_ = std::thread([this] { Run(); });
    // Wait for the first delivery, which only reports the current counts:
    // an event posted after this call returns is then always reported.
    std::unique_lock lock(mutex_);
    signal_.wait_for(lock, std::chrono::seconds(10), [this] { return baselineTaken_; });
}

void TVxFBEventAlerter::Run()
{
    // The first delivery after queueing only reports the current counts.
    bool first = true;
    for (;;) {
        std::vector<ISC_ULONG> counts(kMaxEvents, 0);
        {
            std::unique_lock lock(mutex_);
            signal_.wait(lock, [this] { return pending_ || stopping_; });
            if (stopping_) return;
            pending_ = false;
            // Gives the increase per event and moves the new counts into eventBuffer_: from 4 to 7
            // gives 3, and the next wait starts at 7. It must therefore come before Queue.
            isc_event_counts(counts.data(), static_cast<short>(bufferLength_), eventBuffer_, resultBuffer_);
        }
        try {
            // Queued before the handlers run, so events posted meanwhile are still delivered, and
            // outside the lock, which Deliver takes too.
            Queue();
        } catch (const EVxException&) {
            return;  // the attachment is gone; nothing more will arrive
        }
        if (first) {
            first = false;
            std::lock_guard lock(mutex_);
            baselineTaken_ = true;
            signal_.notify_all();
            continue;
        }
        for (std::size_t i = 0; i < Events.size(); ++i) {
            // Runs on the worker thread without the mutex; several posts may arrive as one call
            // with their count.
            if (counts[i] > 0 && OnEventAlert) OnEventAlert(Events[i], static_cast<int>(counts[i]));
        }
    }
}

void TVxFBEventAlerter::UnRegisterEvents()
{
    if (!registered_) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        signal_.notify_all();
    }
    // Joined before the cancel, so no new wait is queued and eventId_ is the last one.
    if (worker_.joinable()) worker_.join();
    if (db_.Connected()) {
        ISC_STATUS_ARRAY status;
        ISC_LONG id = static_cast<ISC_LONG>(eventId_);
        VxFBEngineCall(isc_cancel_events(status, db_.Handle(), &id));
    }
    // Freed last, as Run and the queued wait use these buffers.
    isc_free(reinterpret_cast<char*>(eventBuffer_));
    isc_free(reinterpret_cast<char*>(resultBuffer_));
    eventBuffer_ = resultBuffer_ = nullptr;
    registered_ = false;
}

// The main window's heartbeat, without the window: the pause count (the
// timer's tag), the pending first and second ticks, the tick counter and the
// time of the last web update check, and the choice of what one tick does.
// TPfmMain owns one, drives it from its timer and carries out the choice.
#pragma once

#include "base/VxCalendar.h"

class TVxHeartbeat {
public:
    // What a tick does, the first that applies.
    enum class TTick {
        Paused,       // the tag is above 0: return at once, timer left running
        Ineligible,   // window disabled or hidden: nothing
        First,        // bring the window up to date
        Second,       // run the queued command line
        WebCheck,     // 15 minutes since the last web update check
        Steady        // web offers, service messages, download offer, housekeeping
    };

    static constexpr int kFirstInterval = 350;  // ms, until the first tick
    static constexpr int kSteadyInterval = 55;  // ms, from the first tick on
    static constexpr double kWebCheckDays = 1.0 / 96;  // 15 minutes
    static constexpr int kHousekeepingTicks = 6;

    explicit TVxHeartbeat(TDateTime now) : lastWebCheck_(now) {}

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    void Pause() { ++tag_; }
    void Resume() { --tag_; }
    // The close: no later tick does anything.
    void Stop() { tag_ += 100; }

    // The window's first showing: every pending tick armed, the tag reset.
    void Arm();

    // Decides the tick. A negative tag is set to 0 first (and reported
    // through tagWasNegative, with its value). `now` is the working now.
    TTick Tick(bool enabledAndVisible, TDateTime now, int* negativeTag = nullptr);

    // On a steady tick that gets that far: whether housekeeping is due (every
    // sixth eligible tick); resets the counter when it is.
    bool TakeHousekeeping();

    bool UpdateRegistrationPending() const { return updateRegistrationPending_; }
    void ClearUpdateRegistration() { updateRegistrationPending_ = false; }
    TDateTime LastWebCheck() const { return lastWebCheck_; }
    void SetLastWebCheck(TDateTime when) { lastWebCheck_ = when; }
    // A web update check, offer or claim is under way: no automatic check
    // starts meanwhile.
    bool WebCheckRunning() const { return webCheckRunning_; }
    void SetWebCheckRunning(bool running) { webCheckRunning_ = running; }
    // The user chose Stop Asking in the web update offer: no automatic check
    // or offer until the user's own web update or list command.
    bool IgnoreWebUpdate() const { return ignoreWebUpdate_; }
    void SetIgnoreWebUpdate(bool ignore) { ignoreWebUpdate_ = ignore; }
    int TickCounter() const { return tickCounter_; }

private:
    int tag_ = 0;
    bool firstTickPending_ = false;
    bool secondTickPending_ = false;
    bool updateRegistrationPending_ = false;
    int tickCounter_ = kHousekeepingTicks;
    TDateTime lastWebCheck_;
    bool webCheckRunning_ = false;
    bool ignoreWebUpdate_ = false;
};

// Pauses the heartbeat for the life of the object: a command that shows a
// dialog or runs a long task holds one, so the pause ends also when the
// command ends by an exception (otherwise every later close would be refused).
template <typename Owner>
class THeartbeatPause {
public:
    explicit THeartbeatPause(Owner& owner) : owner_(owner) { owner_.PauseHeartbeat(); }
    ~THeartbeatPause() { owner_.ResumeHeartbeat(); }
    THeartbeatPause(const THeartbeatPause&) = delete;
    THeartbeatPause& operator=(const THeartbeatPause&) = delete;

private:
    Owner& owner_;
};

// The heartbeat's choice of work for one tick.
#include "session/seams/VxHeartbeat.h"

// Decides what one timer tick does: the pause tag and eligibility come first, then the one-time
// first and second ticks armed here, then the web check or steady work.
void TVxHeartbeat::Arm()
{
    firstTickPending_ = secondTickPending_ = updateRegistrationPending_ = true;
    tag_ = 0;
}

TVxHeartbeat::TTick TVxHeartbeat::Tick(bool enabledAndVisible, TDateTime now, int* negativeTag)
{
    if (tag_ > 0) return TTick::Paused;
    if (tag_ < 0) {
        if (negativeTag) *negativeTag = tag_;
        tag_ = 0;
    }
    if (!enabledAndVisible) return TTick::Ineligible;
    ++tickCounter_;
    if (firstTickPending_) {
        firstTickPending_ = false;
        return TTick::First;
    }
    if (secondTickPending_) {
        secondTickPending_ = false;
        return TTick::Second;
    }
    // Tick leaves lastWebCheck_ alone, so WebCheck is returned again until the caller moves it
    // with SetLastWebCheck.
    if (now - lastWebCheck_ > kWebCheckDays) return TTick::WebCheck;
    return TTick::Steady;
}

bool TVxHeartbeat::TakeHousekeeping()
{
    if (tickCounter_ < kHousekeepingTicks) return false;
    tickCounter_ = 0;
    return true;
}

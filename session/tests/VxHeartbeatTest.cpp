// The heartbeat: nothing while paused or ineligible, then the first and
// second ticks, the web check after 15 minutes and housekeeping every
// sixth eligible tick; the pause guard comes down when a command throws.
#include "session/seams/VxHeartbeat.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using TTick = TVxHeartbeat::TTick;
constexpr TDateTime kNow = 46000.5;
constexpr TDateTime kMinute = 1.0 / 1440;

TEST(Heartbeat, DoesNothingWhilePausedAndRunsTheQueuedTicksAfter)
{
    TVxHeartbeat beat(kNow);
    beat.Arm();
    beat.Pause();
    beat.Pause();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(beat.Tick(true, kNow), TTick::Paused);
    beat.Resume();
    EXPECT_EQ(beat.Tick(true, kNow), TTick::Paused);
    beat.Resume();
    EXPECT_EQ(beat.Tick(false, kNow), TTick::Ineligible);  // a modal dialog is open
    EXPECT_EQ(beat.Tick(true, kNow), TTick::First);
    EXPECT_EQ(beat.Tick(true, kNow), TTick::Second);
    EXPECT_EQ(beat.Tick(true, kNow), TTick::Steady);
    beat.Stop();
    EXPECT_EQ(beat.Tag(), 100);
    EXPECT_EQ(beat.Tick(true, kNow + 1), TTick::Paused);
}

TEST(Heartbeat, NegativeTagIsCorrectedAtTheNextTick)
{
    TVxHeartbeat beat(kNow);
    beat.SetTag(-2);
    int reported = 0;
    EXPECT_EQ(beat.Tick(true, kNow, &reported), TTick::Steady);
    EXPECT_EQ(reported, -2);
    EXPECT_EQ(beat.Tag(), 0);
}

TEST(Heartbeat, WebCheckAfterFifteenMinutesAndHousekeepingEverySixthTick)
{
    TVxHeartbeat beat(kNow);
    EXPECT_EQ(beat.Tick(true, kNow + 15 * kMinute - kMinute / 60), TTick::Steady);
    EXPECT_TRUE(beat.TakeHousekeeping());  // the counter starts at 6
    EXPECT_EQ(beat.Tick(true, kNow + 16 * kMinute), TTick::WebCheck);
    beat.SetLastWebCheck(kNow + 16 * kMinute);
    int housekeeping = 0;
    for (int i = 0; i < 12; ++i) {
        beat.Tick(false, kNow + 16 * kMinute);  // ineligible ticks do not count
        ASSERT_EQ(beat.Tick(true, kNow + 16 * kMinute), TTick::Steady);
        housekeeping += beat.TakeHousekeeping();
    }
    EXPECT_EQ(housekeeping, 2);
}

struct Window {
    TVxHeartbeat beat{kNow};
    void PauseHeartbeat() { beat.Pause(); }
    void ResumeHeartbeat() { beat.Resume(); }
};

TEST(Heartbeat, PauseComesDownWhenTheCommandThrows)
{
    Window window;
    try {
        THeartbeatPause<Window> pause(window);
        EXPECT_EQ(window.beat.Tag(), 1);
        throw std::runtime_error("dialog failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(window.beat.Tag(), 0);
}

}  // namespace

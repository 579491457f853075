#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/frame_timer.h"

namespace {

int64_t fakeNanoseconds = 0;
int64_t fakeClock() { return fakeNanoseconds; }
const int64_t ms = 1000000;

class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameTimer::resetForTest();
        fakeNanoseconds = 5000 * ms;
        FrameTimer::setClockSource(fakeClock);
    }
    void TearDown() override {
        FrameTimer::setClockSource(nullptr);
        FrameTimer::useMillisecondMode(0);
        FrameTimer::resetForTest();
    }
    // Puts the clock on a period boundary: the first tick resynchronises.
    int start(double rate, int millisecondMode) {
        FrameTimer::useMillisecondMode(millisecondMode);
        FrameTimer::setFrameRate(rate);
        return FrameTimer::frameTick();
    }
};

TEST_F(FrameTimerTest, MillisecondPeriodsKeepTheFraction) {
    const struct {
        double rate;
        int periodMs, fraction;
    } cases[] = {{50.0, 20, 0}, {985248.0 / 19656.0, 19, 62279}, {1022727.0 / 16768.0, 16, 25911}};
    for (const auto& c : cases) {
        start(c.rate, 1);
        EXPECT_EQ(FrameTimer::counterMode(), 0);
        EXPECT_EQ(FrameTimer::periodMs(), c.periodMs) << c.rate;
        EXPECT_EQ(FrameTimer::periodFraction(), c.fraction) << c.rate;
    }
    start(50.0, 0);
    EXPECT_EQ(FrameTimer::counterMode(), 1);
    EXPECT_EQ(FrameTimer::period(), FrameTimer::counterFrequency() / 50);
}

// Both modes: ticks advance once per period, two calls in one period agree,
// and after a long pause one call advances by 101 and the clock restarts from
// the present.
TEST_F(FrameTimerTest, TicksFollowPeriodsAndResynchroniseAfterAPause) {
    for (int millisecondMode : {0, 1}) {
        const int t0 = start(50.0, millisecondMode);
        fakeNanoseconds += 5 * ms;
        EXPECT_EQ(FrameTimer::frameTick(), t0);
        fakeNanoseconds += 15 * ms;  // one period since the start
        EXPECT_EQ(FrameTimer::frameTick(), t0 + 1);
        EXPECT_EQ(FrameTimer::frameTick(), t0 + 1);
        fakeNanoseconds += 3 * 20 * ms;
        EXPECT_EQ(FrameTimer::frameTick(), t0 + 4);

        fakeNanoseconds += 150 * 20 * ms;  // a pause of 150 periods
        EXPECT_EQ(FrameTimer::frameTick(), t0 + 105) << millisecondMode;
        fakeNanoseconds += 19 * ms;
        EXPECT_EQ(FrameTimer::frameTick(), t0 + 105);
        fakeNanoseconds += 1 * ms;  // one period after that call, not 49 later
        EXPECT_EQ(FrameTimer::frameTick(), t0 + 106) << millisecondMode;
    }
}

// The PAL rate in millisecond mode averages 19.95 ms per tick through the
// fraction carry (whole milliseconds alone would give 19).
TEST_F(FrameTimerTest, FractionCarryKeepsTheAverageRate) {
    const int t0 = start(985248.0 / 19656.0, 1);
    for (int step = 0; step < 100000; step++) {
        fakeNanoseconds += ms;
        FrameTimer::frameTick();
    }
    const int ticks = FrameTimer::frameTick() - t0;
    EXPECT_GE(ticks, 5011);  // 100 s at 50.1245 Hz
    EXPECT_LE(ticks, 5013);
}

// Deadlines are 64-bit: beyond 2^32 milliseconds of uptime the clock runs on.
TEST_F(FrameTimerTest, NoWrapAtThirtyTwoBitMilliseconds) {
    fakeNanoseconds = (int64_t(0xFFFFFFFF) - 30) * ms;
    const int t0 = start(50.0, 1);
    const unsigned t20 = FrameTimer::tick20ms();
    for (int period = 1; period <= 5; period++) {
        fakeNanoseconds += 20 * ms;
        EXPECT_EQ(FrameTimer::frameTick(), t0 + period);
    }
    EXPECT_EQ(FrameTimer::tick20ms() - t20, 5u);
}

TEST_F(FrameTimerTest, TwentyMillisecondTick) {
    fakeNanoseconds = 1000 * ms;
    EXPECT_EQ(FrameTimer::tick20ms(), 50u);
    fakeNanoseconds = 1019 * ms;
    EXPECT_EQ(FrameTimer::tick20ms(), 50u);
    fakeNanoseconds = 1020 * ms;
    EXPECT_EQ(FrameTimer::tick20ms(), 51u);
    fakeNanoseconds = 2020 * ms;
    EXPECT_EQ(FrameTimer::tick20ms(), 101u);
}

TEST_F(FrameTimerTest, WaitReturnsAtOnceWhenTheDeadlinePassed) {
    for (int millisecondMode : {0, 1}) {
        const int t0 = start(50.0, millisecondMode);
        fakeNanoseconds += 25 * ms;  // past the deadline: a sleep here would hang
        FrameTimer::waitNextFrame(t0);
        EXPECT_EQ(FrameTimer::frameTick(), t0 + 1);
    }
}

// On the real clock a wait ends at the deadline, never before it.
TEST(FrameTimerRealClock, WaitNeverWakesEarly) {
    FrameTimer::resetForTest();
    EXPECT_GT(FrameTimer::counterFrequency(), 0);
    for (int millisecondMode : {0, 1}) {
        FrameTimer::useMillisecondMode(millisecondMode);
        FrameTimer::setFrameRate(100.0);
        FrameTimer::frameTick();
        for (int i = 0; i < 3; i++) {
            const int t = FrameTimer::frameTick();
            FrameTimer::waitNextFrame(t);
            EXPECT_GT(FrameTimer::frameTick(), t) << millisecondMode;
        }
    }
    const int64_t before = FrameTimer::counter();
    sleepMilliseconds(2);
    EXPECT_GE(FrameTimer::counter() - before, 2 * FrameTimer::counterFrequency() / 1000);
    FrameTimer::useMillisecondMode(0);
    FrameTimer::resetForTest();
}

}  // namespace

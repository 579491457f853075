/*
 * Counts host frames by comparing a clock with the time of the next tick. setFrameRate stores the
 * period, frameTick moves the deadline on by that period until it has caught up with the present,
 * and waitNextFrame sleeps up to that deadline without changing it. A caller therefore has to call
 * frameTick again after the wait to see the count rise. The mode kept in the shared state decides
 * which of the two deadlines counts.
 */
#include "foundation/frame_timer.h"

#include <time.h>

#include <cerrno>
#include <cmath>

namespace {
const int64_t nanosecondsPerSecond = 1000000000;
const int maxStepsPerTick = 101;  // beyond this the clock restarts from the present

int64_t monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

// Sleeps until the monotonic clock reaches `deadline` nanoseconds; an absolute
// deadline survives interruptions without drifting.
void sleepUntilNanoseconds(int64_t deadline) {
    timespec until;
    until.tv_sec = time_t(deadline / nanosecondsPerSecond);
    until.tv_nsec = long(deadline % nanosecondsPerSecond);
    // clock_nanosleep returns the error number itself and leaves errno alone, hence the direct
    // comparison.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void sleepNanoseconds(int64_t duration) {
    timespec span;
    span.tv_sec = time_t(duration / nanosecondsPerSecond);
    span.tv_nsec = long(duration % nanosecondsPerSecond);
    // nanosleep stores the time still left in span, so a retry after a signal sleeps only the
    // remainder.
    while (nanosleep(&span, &span) == -1 && errno == EINTR) {
    }
}

struct TimerState {
    int counterMode = 0;
    int64_t period = 0;           // counter ticks per host frame
    int64_t deadline = 0;         // counter value of the next tick
    int periodMs = 0;             // whole milliseconds per host frame
    int periodFraction = 0;       // the rest, in 1/65536 ms
    uint32_t fractionAccumulator = 0;
    int64_t deadlineMs = 0;       // millisecond value of the next tick
    int tickCount = 0;
};

TimerState state;
int forceMillisecondMode = 0;
int64_t (*clockSource)() = nullptr;  // NULL: the real monotonic clock

int64_t now() { return clockSource ? clockSource() : monotonicNanoseconds(); }
}  // namespace

namespace FrameTimer {

int64_t counter() { return now(); }
int64_t counterFrequency() { return nanosecondsPerSecond; }
int64_t milliseconds() { return now() / 1000000; }

void setFrameRate(double rate) {
    // The negated test also turns away NaN; a rejected rate leaves mode and period as they were.
    if (!(rate > 0) || !std::isfinite(rate)) return;
    if (!forceMillisecondMode) {
        state.counterMode = 1;
        state.period = int64_t(double(counterFrequency()) / rate);
    } else {
        state.counterMode = 0;
        double x = 1000.0 / rate;
        if (x >= 2147483647.0) x = 2147483647.0;
        state.periodMs = int(x);
        // At 60 frames per second x is 16.667: periodMs 16 and periodFraction 43690. The
        // accumulator reaches 43690, then 87380, which carries one millisecond and leaves 21844,
        // so the first periods last 16, 17 and 16 ms.
        state.periodFraction = int((x - state.periodMs) * 65536.0);
    }
}

int frameTick() {
    if (state.counterMode) {
        const int64_t present = now();
        if (present < state.deadline) return state.tickCount;
        for (int step = 1;; step++) {
            state.tickCount++;
            // Stepping from the old deadline, not from the present, keeps a late call from
            // shifting later ticks. With a 20 ms period, a deadline of 100 ms and a present of 145
            // ms, three ticks pass and the deadline becomes 160 ms.
            state.deadline += state.period;
            if (step == maxStepsPerTick) {
                state.deadline = present + state.period;
                return state.tickCount;
            }
            if (present < state.deadline) return state.tickCount;
        }
    }
    const int64_t present = milliseconds();
    if (present < state.deadlineMs) return state.tickCount;
    for (int step = 1;; step++) {
        state.tickCount++;
        state.deadlineMs += state.periodMs;
        state.fractionAccumulator += uint32_t(state.periodFraction);
        if (state.fractionAccumulator > 0xFFFF) {
            state.deadlineMs += 1;
            state.fractionAccumulator &= 0xFFFF;
        }
        // With a zero period, as before the first setFrameRate, the deadline never moves and only
        // this limit ends the loop.
        if (step == maxStepsPerTick) {
            state.deadlineMs = present + state.periodMs;
            return state.tickCount;
        }
        if (present < state.deadlineMs) return state.tickCount;
    }
}

void waitNextFrame(int) {
    const int64_t deadline =
        state.counterMode ? state.deadline : state.deadlineMs * 1000000;
    const int64_t present = now();
    if (present >= deadline) return;
    // A replaced clock may count from any origin, so its deadline means nothing to
    // CLOCK_MONOTONIC; only the difference is slept, in real time.
    if (clockSource)
        sleepNanoseconds(deadline - present);
    else
        sleepUntilNanoseconds(deadline);
}

unsigned tick20ms() { return unsigned(milliseconds() / 20); }

void useMillisecondMode(int on) { forceMillisecondMode = on; }
void setClockSource(int64_t (*source)()) { clockSource = source; }
// The forced mode and the replaced clock lie outside the state and stay in effect.
void resetForTest() { state = TimerState(); }

int counterMode() { return state.counterMode; }
int64_t period() { return state.period; }
int periodMs() { return state.periodMs; }
int periodFraction() { return state.periodFraction; }

}  // namespace FrameTimer

void sleepMilliseconds(int milliseconds) {
    // Widening before the multiplication matters: from 2148 ms on, the product no longer fits a
    // 32-bit int.
    if (milliseconds > 0) sleepNanoseconds(int64_t(milliseconds) * 1000000);
}

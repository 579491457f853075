// The host's frame clock: a tick count that advances once per host frame
// period (the emulated machine's frame rate), a sleep until the next tick, and
// a coarse 20 ms tick for key repeat, menu and monitor timing.
//
// Two modes: the counter mode runs on the monotonic counter (CLOCK_MONOTONIC,
// in nanoseconds); the millisecond mode keeps whole milliseconds per frame
// plus a 16-bit fraction that carries over. The counter is always present on
// this host, so the millisecond mode is taken only when a test asks for it.
// Process-wide state, used by the emulation thread only.
#pragma once
#include <cstdint>

namespace FrameTimer {

// frame_timer.cpp
// Chooses the mode and the period for `rate` frames per second; keeps the tick
// count and the deadline (the first period after a change may have the old
// length).
void setFrameRate(double rate);
// Advances the tick count over every period that has elapsed and returns it.
// More than 100 periods behind (a long pause), the clock restarts from the
// present instead of catching up: one call advances by at most 101.
int frameTick();
// Sleeps once until the current deadline (an absolute deadline, so it neither
// wakes early nor spins); returns at once when it has passed. tick is unused.
void waitNextFrame(int tick);
// The millisecond count divided by 20: a tick every 20 ms.
unsigned tick20ms();

// The monotonic counter and its ticks per second (never 0 here).
int64_t counter();
int64_t counterFrequency();
// Milliseconds of the monotonic clock, 64 bits (no wrap).
int64_t milliseconds();

// Test hooks. useMillisecondMode(1) makes the next setFrameRate take the
// millisecond mode, as a host without a counter would. setClockSource replaces
// the counter (nanoseconds) with `source` (NULL restores the real clock); the
// millisecond clock is derived from it. resetForTest puts the state back to
// its program-start values (millisecond mode, zero period, tick count 0).
void useMillisecondMode(int on);
void setClockSource(int64_t (*source)());
void resetForTest();

// Read-only views of the state, for tests and pacing diagnostics.
int counterMode();
int64_t period();
int periodMs();
int periodFraction();

}  // namespace FrameTimer

// Sleeps for that many milliseconds (the display's pacing).
void sleepMilliseconds(int milliseconds);

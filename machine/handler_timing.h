// What the CIA, input, SID-glue, REU and breakpoint code reaches in the
// machine: the cycle of an access and the handler tails. Included only by
// their .cpp files.
#pragma once
#include "machine/c64.h"

// The cycle of an access made with this countdown.
inline uint32_t accessCycle(const C64& c64, uint32_t countdown) { return c64.eventcy - countdown; }
// The cycle of a read or fetch (the processor parked its countdown).
inline uint32_t readCycle(const C64& c64) { return c64.eventcy - c64.cpu.parkedCountdown; }

// A write handler moved an event: the next event is chosen again and the
// countdown from the access cycle to it is returned.
inline uint32_t rescheduleAfterWrite(C64& c64, uint32_t now) {
    c64.nextEvent();
    return c64.eventcy - now;
}

// Tail of every event handler run at the current event time.
inline uint32_t finishEvent(C64& c64) { return c64.chainNextEvent(c64.eventcy); }

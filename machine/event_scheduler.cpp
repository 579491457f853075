// The event choice with its fixed tie order, the group minima, the three
// scheduler events (stop, interrupt check, tape pulse), the frame run and the
// frame end with the rebase of every pending time.
#include "machine/c64.h"
#include "machine/sid_glue.h"

// Reduces the group minima and single slots to one next event, whose time and handler the
// processor's countdown then works from. Handlers move their slot, refresh their group's minimum
// if it has one, and come back here through chainNextEvent. The mix of < and <= below is the tie
// order: with every slot at 100 Exception wins, and with that idle CIA1 does.
void C64::nextEvent() {
    uint32_t t = vic.groupCy;
    EventType k = vic.groupType;
    if (incy < t) {
        t = incy;
        k = indata;
    }
    if (cia1.groupCy <= t) {
        t = cia1.groupCy;
        k = EventType(cia1.groupType);
    }
    if (cia2.groupCy < t) {
        t = cia2.groupCy;
        k = EventType(cia2.groupType);
    }
    if (exceptioncy <= t) {
        t = exceptioncy;
        k = EventType::Exception;
    }
    if (reu.cy < t) {
        t = reu.cy;
        k = EventType::Reu;
    }
    if (stopcy < t) {
        t = stopcy;
        k = EventType::Stop;
    }
    notdmaeventcy = t;
    notdmaeventtype = k;
    // DMA needs to be strictly earlier; on a tie the other event runs first and DMA stays pending.
    if (dmacy < t) {
        eventcy = dmacy;
        currentEventHandler = eventHandlerTable[0];
    } else {
        eventcy = t;
        currentEventHandler = eventHandlerTable[uint32_t(k)];
    }
}

void C64::updateInputEvents() {
    uint32_t t = input.lightPency;
    EventType k = EventType::LightPen;
    // With all five slots equal Keyboard wins, then Joystick, Tape, LightPen and last Restore.
    notLaterSlot(t, k, c2n.tapecy, EventType::Tape);
    earlierSlot(t, k, input.restoreCy, EventType::Restore);
    notLaterSlot(t, k, input.joystickCy, EventType::Joystick);
    notLaterSlot(t, k, input.keyboardCy, EventType::Keyboard);
    incy = t;
    indata = k;
}

void C64::updateVicEvents() {
    vic.updateEvents();
}

void C64::updateCia1Events() {
    cia1.updateEvents();
}

void C64::updateCia2Events() {
    cia2.updateEvents();
}

uint32_t C64::resyncFromCpu(uint32_t countdown) {
    // Must precede nextEvent, which changes eventcy: event 500 with countdown 20 is cycle 480, and
    // a new event at 490 returns 10.
    cycle = eventcy - countdown;
    nextEvent();
    return eventcy - cycle;
}

uint32_t C64::chainNextEvent(uint32_t handledAt) {
    nextEvent();
    // An event due in the same cycle runs at once and its result is passed on, as the bus
    // decrements before testing and a 0 would wrap. The handled slot must already have moved, or
    // it would be chosen again without end.
    if (eventcy == handledAt)
        return currentEventHandler(*this);
    return eventcy - handledAt;
}

uint32_t C64::dispatchEventInWriteCycle(C64& c64) {
    c64.waitDma = 1;
    uint32_t n = c64.currentEventHandler(c64);
    c64.waitDma = 0;
    return n;
}

uint32_t C64::stopEvent(C64& c64) {
    c64.cpu.requests |= RequestStop;
    c64.stopcy = idleEvent;
    return c64.chainNextEvent(c64.eventcy);
}

uint32_t C64::exceptionEvent(C64& c64) {
    c64.cpu.requests |= RequestInterrupt;
    c64.exceptioncy = idleEvent;
    return c64.chainNextEvent(c64.eventcy);
}

uint32_t C64::tapeEvent(C64& c64) {
    uint32_t now = c64.eventcy;
    c64.c2n.nextPulse();
    if (c64.c2n.triggIrq) {
        c64.c2n.triggIrq = 0;
        // The tape read line is CIA1's FLAG input.
        c64.cia1.raiseFlagNow(0x10, now);
        // The click of the pulse: the noise offset lasts for the second half
        // of the interval since the SID's last catch-up.
        if (c64.settings.tapeNoise) {
            // With sidCy 100 and now 151 the SID runs 25 cycles, then 26 with the offset toggled;
            // the second XOR restores it.
            uint32_t half = (now - c64.sidCy) / 2;
            c64.sid.clock(int(half));
            c64.sid.tapeNoise ^= 0x10;
            c64.sid.clock(int(now - half - c64.sidCy));
            c64.sidCy = now;
            c64.sid.tapeNoise ^= 0x10;
        }
    }
    if (c64.c2n.stateChanged) {
        c64.c2n.stateChanged = 0;
        c64.updateCassetteSense();
    }
    c64.updateInputEvents();
    return c64.chainNextEvent(now);
}

uint32_t C64::runUntil(uint32_t target) {
    // A target not ahead of the current cycle lies in the next frame: 500 at cycle 19000 becomes
    // 20156, which wrapFrame lowers to 500 again.
    if (target <= cycle)
        target += cyclesFrame;
    stopcy = target;
    if (c2n.stateChanged) {
        c2n.stateChanged = 0;
        updateCassetteSense();
    }
    updateInputEvents();
    nextEvent();
    uint32_t left = cpu.run(eventcy - cycle);
    cycle = eventcy - left;
    catchUpDrives(cycle);
    return cycle;
}

void C64::catchUpDrives(uint32_t toCycle) {
    if (enableC1541) {
        for (C1541* d : drive) {
            if (d)
                d->runUntil(int(toCycle), int(frameCounter));
        }
    }
}

uint32_t C64::endOfFrame(uint32_t a) {
    // Counted before the drives catch up, because the wrapped cycle they receive belongs to the
    // new frame.
    frameCounter++;
    const uint32_t now = wrapFrame(a);
    catchUpDrives(now);
    return now;
}

uint32_t C64::wrapFrame(uint32_t a) {
    if (a < cyclesFrame || a == 0xFFFFFFFF)
        return a;
    uint32_t f = cyclesFrame;
    a -= f;
    rastercy = uint16_t(a - a % cyclesLine);
    rebaseSlot(dmacy, f, idleEvent);
    rebaseSlot(stopcy, f, idleEvent);
    rebaseSlot(exceptioncy, f, idleEvent);
    // Lowered without a test: unsigned wrap-around keeps the distance, so a release at 19650 is
    // still 10 cycles old at cycle 4 of the next frame.
    cpu.irqReleasedAt -= f;
    vic.rebaseFrame(f);
    cia1.rebaseFrame(f);
    cia2.rebaseFrame(f);
    input.rebaseFrame(f);
    reu.rebaseFrame(f);
    c2n.rebaseFrame(int(f));
    input.frameEnd(f);
    // The SID finishes the old frame before its catch-up cycle restarts at 0.
    clockSidTo(*this, f);
    sidCy = 0;
    vic.frameWrap(a);
    updateInputEvents();
    updateVicEvents();
    updateCia1Events();
    updateCia2Events();
    nextEvent();
    return a;
}

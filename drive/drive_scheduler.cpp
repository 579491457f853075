// The drive's scheduler: ten slots in a fixed compare chain, the dispatch of
// every event due at a cycle, the Stop, Exception, FrameWrap, Head and
// Stepper events, and the catch-up run behind the C64.
#include "drive/c1541.h"

#include "drive/bus_lines.h"

// Of several events due at once the order is BusQueue, FrameWrap, Stop,
// Head, Stepper, VIA1 timer, VIA2 timer, Exception: the later ones in the
// chain win only when strictly earlier, the last two also on a tie. The
// chain runs without the Stop, which placeStop then sets against it.
void C1541::selectNextEvent() {
    uint32_t best = disk.headcy;
    uint32_t which = EventHead;
    auto earlier = [&](uint32_t time, uint32_t event) {
        if (time < best) {
            best = time;
            which = event;
        }
    };
    auto earlierOrEqual = [&](uint32_t time, uint32_t event) {
        if (time <= best) {
            best = time;
            which = event;
        }
    };
    earlier(disk.stepCy, EventStepper);
    earlier(vias[0].earliestUnderflow, EventVia1Timer1 + (vias[0].earliestTimer & 1));
    earlier(vias[1].earliestUnderflow, EventVia2Timer1 + (vias[1].earliestTimer & 1));
    earlier(exceptioncy, EventException);
    earlierOrEqual(cyclesFrame, EventFrameWrap);  // wrapcy always equals it
    earlierOrEqual(busQueue.times[busQueue.readIndex & (BusWriteQueue::size - 1)], EventBusQueue);
    nextOtherTime = best;
    nextOtherHandler = eventHandlers[which];
    nextOtherBeforeStop = which == EventFrameWrap || which == EventBusQueue;
    placeStop();
}

uint32_t C1541::dispatchEvents() {
    uint32_t ran;
    do {
        ran = eventHandler(*this);
    } while (ran == eventcy);
    return eventcy - ran;
}

void C1541::requestInterruptCheck(uint32_t countdown) {
    exceptioncy = eventcy - countdown + 1;
}

uint32_t C1541::reschedule(uint32_t countdown) {
    cycle = eventcy - countdown;
    selectNextEvent();
    return eventcy - cycle;
}

uint32_t C1541::dropStop(uint32_t countdown) {
    cycle = eventcy - countdown;
    stopcy = driveIdle;
    placeStop();
    return eventcy - cycle;
}

uint32_t C1541::stopEvent(C1541& d) {
    uint32_t now = d.eventcy;
    d.cpu.requests |= RequestStop;
    d.stoppedCycle = now;
    d.stopcy = driveIdle;
    d.placeStop();
    return now;
}

uint32_t C1541::exceptionEvent(C1541& d) {
    uint32_t now = d.eventcy;
    d.cpu.requests |= RequestInterrupt;
    d.exceptioncy = driveIdle;
    d.selectNextEvent();
    return now;
}

uint32_t C1541::headEvent(C1541& d) {
    uint32_t now = d.eventcy;
    d.disk.headEvent(now, d.frameCounter);
    d.selectNextEvent();
    return now;
}

uint32_t C1541::stepperEvent(C1541& d) {
    uint32_t now = d.eventcy;
    d.disk.stepperEvent();
    d.selectNextEvent();
    return now;
}

namespace {

void rebase(uint32_t& time, uint32_t frame, uint32_t idle) {
    if (time >= frame && time != idle)
        time -= frame;
}

}  // namespace

// Every time moves one frame back; the disk-change sequence takes one step;
// the drive counts towards its sleep unless its LED is on.
uint32_t C1541::frameWrapEvent(C1541& d) {
    const uint32_t f = d.cyclesFrame;
    rebase(d.stopcy, f, driveIdle);
    rebase(d.exceptioncy, f, driveIdle);
    d.disk.rebaseFrame(f);
    for (VIA6522& via : d.vias) {
        rebase(via.timer1Underflow, f, viaNever);
        rebase(via.timer2Underflow, f, viaNever);
        via.recomputeEarliest();
    }
    BusWriteQueue& q = d.busQueue;
    constexpr uint32_t mask = BusWriteQueue::size - 1;
    for (uint32_t i = q.readIndex & mask;; i = (i + 1) & mask) {
        rebase(q.times[i], f, driveIdle);
        if (i == (q.writeIndex & mask))
            break;
    }
    uint32_t now = d.eventcy - f;
    d.selectNextEvent();
    if (d.disk.diskChangeStep(now))
        d.raiseViaFlag(0, ViaFlagCb1, now);
    if (d.inactiveTimer < sleepFrames)
        d.inactiveTimer++;
    d.frameCounter++;
    if (d.isLedOn())
        d.inactiveTimer = 0;
    d.selectNextEvent();
    return now;
}

void C1541::runUntil(int c64Cycle, int c64Frame) {
    if (isInactive()) {
        frameCounter = uint32_t(c64Frame - 1);
        return;
    }
    if (c64Cycle < 0)
        c64Cycle = 0;
    if (c64Cycle >= cycleTableSize)
        c64Cycle = cycleTableSize - 1;
    uint32_t t = cycleTable[c64Cycle];
    int f = c64Frame;
    if (t >= 10) {
        t -= 10;
    } else {
        t = t + cyclesFrame - 10;
        f--;
    }
    periBusOut = otherDrivesOut();
    uint32_t stop;
    if (!stopTimeFor(t, f, &stop))
        return;
    runTo(stop);
    serialBus->serC1541Out[driveId] = serialChanges.count ? serialChanges.records[0].value : c1541BusOut;
}

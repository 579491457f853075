// The event choice and its tie order, the frame run and the handler contract.
#include <gtest/gtest.h>

#include <memory>

#include "machine/c64.h"

namespace {

// Every slot the choice looks at, idle.
void idleAll(C64& m) {
    m.vic.spriteOnCy = m.vic.spriteCounterCy = m.vic.badLineCy = m.vic.borderCy = idleEvent;
    m.vic.rowFetchCy = m.vic.rowEndCy = m.vic.rasterLineCy = idleEvent;
    m.input.lightPency = m.input.keyboardCy = m.input.joystickCy = m.input.restoreCy = idleEvent;
    m.c2n.tapecy = idleEvent;
    m.dmacy = m.stopcy = m.exceptioncy = m.reu.cy = idleEvent;
    // The choice looks at the cached group times of VIC-II and input, so these are recomputed once
    // their slots are idle; a stale group time would win against the events a test places.
    m.updateVicEvents();
    m.updateInputEvents();
    m.cia1.groupCy = m.cia2.groupCy = idleEvent;
}

// The values index the array in typeOf and must keep its order. They say nothing about priority.
enum Slot { Vic, Input, Cia1, Cia2, Exception, ReuSlot, Stop, Dma };

// VIC-II and input events go through one of their slots and a recompute. A CIA's group time is set
// directly and so needs its type as well, or the wrong handler would be chosen.
void place(C64& m, Slot s, uint32_t t) {
    switch (s) {
    case Vic: m.vic.rasterLineCy = t; m.updateVicEvents(); break;
    case Input: m.input.keyboardCy = t; m.updateInputEvents(); break;
    case Cia1: m.cia1.groupCy = t; m.cia1.groupType = uint32_t(EventType::Cia1CheckIrq); break;
    case Cia2: m.cia2.groupCy = t; m.cia2.groupType = uint32_t(EventType::Cia2CheckNmi); break;
    case Exception: m.exceptioncy = t; break;
    case ReuSlot: m.reu.cy = t; break;
    case Stop: m.stopcy = t; break;
    case Dma: m.dmacy = t; break;
    }
}

EventType typeOf(Slot s) {
    const EventType types[] = {EventType::VicGfxRead, EventType::Keyboard, EventType::Cia1CheckIrq,
                               EventType::Cia2CheckNmi, EventType::Exception, EventType::Reu,
                               EventType::Stop, EventType::Dma};
    return types[s];
}

}  // namespace

// Tries the 28 pairs twice: at the same cycle 500 the one earlier in the list must win, then the
// other one is moved to 499 and must win by time.
TEST(Scheduler, TiesGoByTheFixedOrder) {
    // Winner first: Exception, CIA1, VIC-II, input, CIA2, Reu, Stop, Dma last.
    const Slot order[] = {Exception, Cia1, Vic, Input, Cia2, ReuSlot, Stop, Dma};
    auto m = std::make_unique<C64>();
    for (int i = 0; i < 8; i++) {
        for (int j = i + 1; j < 8; j++) {
            // The previous pair's events, one of them at 499, would otherwise still be pending.
            idleAll(*m);
            place(*m, order[j], 500);
            place(*m, order[i], 500);
            m->nextEvent();
            EXPECT_EQ(m->eventcy, 500u);
            EventType want = typeOf(order[i]);
            // DMA stands last in the list and so never wins a tie, which lets this field be
            // compared for each pair. In the second half DMA can win, so only the handler is
            // checked there.
            EXPECT_EQ(m->notdmaeventtype, want) << i << " against " << j;
            EXPECT_EQ(m->currentEventHandler, m->eventHandlerTable[uint32_t(want)])
                << i << " against " << j;
            // And the earlier time wins whatever the order.
            place(*m, order[j], 499);
            m->nextEvent();
            EXPECT_EQ(m->currentEventHandler, m->eventHandlerTable[uint32_t(typeOf(order[j]))])
                << j << " earlier than " << i;
        }
    }
}

TEST(Scheduler, VicGroupTieOrder) {
    auto m = std::make_unique<C64>();
    idleAll(*m);
    m->vic.borderCy = 300;
    m->vic.badLineCy = 300;
    m->updateVicEvents();
    // With both at 300 the bad line goes before the border.
    EXPECT_EQ(m->vic.groupType, EventType::VicChar);
    m->vic.rasterLineCy = 300;
    m->updateVicEvents();
    EXPECT_EQ(m->vic.groupType, EventType::VicGfxRead);
    // A cheap update: an earlier slot takes over, a tie recomputes.
    m->vic.scheduleEvent(200, EventType::VicBorder);
    EXPECT_EQ(m->vic.groupCy, 200u);
    EXPECT_EQ(m->vic.groupType, EventType::VicBorder);
    // The border itself held the group at 200 and now moves later, so the group has to be found
    // again from the slots: raster line and bad line are both at 300, and the raster line wins.
    m->vic.borderCy = 400;
    m->vic.scheduleEvent(400, EventType::VicBorder);
    EXPECT_EQ(m->vic.groupCy, 300u);
    EXPECT_EQ(m->vic.groupType, EventType::VicGfxRead);
}

TEST(Scheduler, RunUntilTheNextCycleRunsOneInstruction) {
    auto m = std::make_unique<C64>();
    // A pending reset would be served in place of the instruction at $2000.
    m->cpu.requests &= ~uint32_t(RequestReset);
    m->ramCells[0x2000] = 0xEE;     // INC $3000: 6 cycles
    m->ramCells[0x2001] = 0x00;
    m->ramCells[0x2002] = 0x30;
    m->ramCells[0x3000] = 0x00;
    m->cpu.setRegisters(0, 0, 0, 0x24, 0xFF, 0x2000);
    uint32_t before = m->cycle;
    // The target lies inside the INC, which is not split: the run stops after its sixth cycle.
    EXPECT_EQ(m->runUntil(before + 1), before + 6);
    EXPECT_EQ(m->ramCells[0x3000], 1u);
}

TEST(Scheduler, FrameRunFromCycleZeroWrapsOnce) {
    auto m = std::make_unique<C64>();
    // Brings the machine to the start of a frame, so that the next call covers one whole frame.
    m->runUntil(0);
    uint32_t frames = m->frameCounter;
    uint32_t at = m->runUntil(0);
    EXPECT_EQ(m->frameCounter, frames + 1);
    // The last instruction may overshoot the frame end by a few cycles.
    EXPECT_LT(at, 10u);
    // A target beyond the frame stops in the next frame.
    m->runUntil(m->cyclesFrame + 100);
    EXPECT_EQ(m->frameCounter, frames + 2);
    EXPECT_GE(m->cycle, 100u);
    EXPECT_LT(m->cycle, 110u);
}

TEST(Scheduler, StopAndExceptionEventsSetTheirRequests) {
    auto m = std::make_unique<C64>();
    idleAll(*m);
    m->stopcy = 50;
    m->exceptioncy = 50;
    m->nextEvent();
    // Cleared so that the bits seen afterwards are the ones these two handlers set.
    m->cpu.requests = 0;
    uint32_t next = m->currentEventHandler(*m);    // exception first, then stop chained
    EXPECT_EQ(m->cpu.requests, uint32_t(RequestInterrupt | RequestStop));
    EXPECT_EQ(m->stopcy, idleEvent);
    EXPECT_EQ(m->exceptioncy, idleEvent);
    EXPECT_GT(next, 0u);
}

TEST(Scheduler, FrameEndLowersPendingTimesAndKeepsIdleOnes) {
    auto m = std::make_unique<C64>();
    uint32_t f = m->cyclesFrame;
    // One cycle before the end the value comes back unchanged; at f the frame length is subtracted
    // from the pending times, so f + 3 becomes 3.
    EXPECT_EQ(m->wrapFrame(f - 1), f - 1);         // not yet the frame end
    m->stopcy = f + 3;
    m->exceptioncy = idleEvent;
    m->vic.borderCy = f + 48 * 63;
    m->dmacy = f + 11;
    m->input.keyboardCy = f + 100;
    m->cia1.timer[0].irqL = idleTimerEvent;
    uint32_t frames = m->frameCounter;
    EXPECT_EQ(m->wrapFrame(f), 0u);
    EXPECT_EQ(m->stopcy, 3u);
    // The idle value is a marker and not a time. Lowered by a frame it would turn into a real
    // event; the CIA timers have their own idle value with the same rule.
    EXPECT_EQ(m->exceptioncy, idleEvent);
    EXPECT_EQ(m->vic.borderCy, 48u * 63);
    EXPECT_EQ(m->dmacy, 11u);
    EXPECT_EQ(m->input.keyboardCy, 100u);
    EXPECT_EQ(m->cia1.timer[0].irqL, idleTimerEvent);
    EXPECT_EQ(m->rastercy, 0u);
    EXPECT_EQ(m->sidCy, 0u);
    EXPECT_EQ(m->frameCounter, frames);             // counted by the raster step
}

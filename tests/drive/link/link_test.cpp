// The drive's scheduler and its link to the C64: the tie order of the
// slots, the C64-to-drive time conversions, the catch-up of runUntil with
// its frame rules, sleeping and waking, the bus write queue (with its
// overflow guard), ATN on CA1, the change log a late read falls back on,
// and a drive leaving the bus.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/drive_clock.h"

using drivetest::DriveClock;

namespace {

// The drive runs JMP $0300 (3 cycles) and so never touches its VIAs.
struct LoopingDrive : DriveClock {
    LoopingDrive() {
        load(0x0300, {0x4C, 0x00, 0x03});
        startAt(0x0300);
    }
    uint32_t absoluteTime() const { return (d.frameCounter - 1) * d.cyclesFrame + d.cycle; }
};

// The C64 cycle whose serial read looks at drive time t.
int c64CycleReadingAt(const C1541& d, uint32_t t) {
    for (int c = 1; c < int(d.c64CyclesFrame); c++)
        if (uint32_t(double(c - 1) * d.cyclesFrame / d.c64CyclesFrame) == t)
            return c;
    return -1;
}

TEST(DriveScheduler, EventsOfOneCycleRunInTheirTieOrder) {
    DriveClock c;
    C1541& d = c.d;
    const uint32_t t = 500;
    d.stopcy = t;
    d.exceptioncy = t;
    d.disk.headcy = t;
    d.disk.stepCy = t;
    for (VIA6522& via : d.vias) {
        via.timer1Underflow = t;
        via.timer2Underflow = t;
        via.recomputeEarliest();
    }
    d.busQueue.values[0] = 7;
    d.busQueue.times[0] = t;
    d.busQueue.writeIndex = 1;
    d.busQueue.times[1] = driveIdle;
    std::vector<int> order;
    for (int guard = 0; guard < 10; guard++) {
        d.selectNextEvent();
        if (d.eventcy != t)
            break;
        int k = 0;
        while (d.eventHandlers[k] != d.eventHandler)
            k++;
        order.push_back(k);
        switch (k) {
        case EventBusQueue: d.busQueue.readIndex = 1; break;
        case EventStop: d.stopcy = driveIdle; break;
        case EventHead: d.disk.headcy = driveIdle; break;
        case EventStepper: d.disk.stepCy = driveIdle; break;
        case EventVia1Timer1: case EventVia1Timer2: d.vias[0].timer1Underflow = d.vias[0].timer2Underflow = viaNever; d.vias[0].recomputeEarliest(); break;
        case EventVia2Timer1: case EventVia2Timer2: d.vias[1].timer1Underflow = d.vias[1].timer2Underflow = viaNever; d.vias[1].recomputeEarliest(); break;
        case EventException: d.exceptioncy = driveIdle; break;
        }
    }
    EXPECT_EQ(order, (std::vector<int>{EventBusQueue, EventStop, EventHead, EventStepper,
                                       EventVia1Timer1, EventVia2Timer1, EventException}));
    // At the frame's end the queue goes first, then the wrap, then the stop.
    d.stopcy = d.cyclesFrame;
    d.busQueue.times[1] = d.cyclesFrame;
    d.busQueue.writeIndex = 2;
    d.busQueue.times[2] = driveIdle;
    d.selectNextEvent();
    EXPECT_EQ(d.eventHandler, d.eventHandlers[EventBusQueue]);
    d.busQueue.readIndex = 2;
    d.selectNextEvent();
    EXPECT_EQ(d.eventHandler, d.eventHandlers[EventFrameWrap]);
}

TEST(DriveLink, CycleTableAfterAModeChange) {
    DriveClock c;
    c.d.setCycleRatio(17095, 16715);
    EXPECT_EQ(C1541::cycleTable[17095], 16715u);
    EXPECT_EQ(C1541::cycleTable[17095 + 255], C1541::cycleTable[255] + 16715u);
    EXPECT_EQ(C1541::cycleTable[1000], 1000u * 16715 / 17095);
    c.d.setCycleRatio(19656, 19950);
    EXPECT_EQ(C1541::cycleTable[19656], 19950u);
}

TEST(DriveLink, RunUntilStopsTenCyclesBeforeTheC64sDriveTime) {
    struct Case {
        const char* what;
        int c64Cycle, c64Frame;
        uint32_t target;        // absolute drive time from frame 1
    };
    const uint32_t f = 19950;
    const Case cases[] = {
        {"same frame", 1000, 1, 1014 - 10},
        {"drive time below 10: the previous frame", 5, 2, f - 10 + 5},
        {"one frame on", 1000, 2, f + 1014 - 10},
        {"two frames on", 1000, 3, 2 * f + 1014 - 10},
    };
    for (const Case& cs : cases) {
        LoopingDrive c;
        c.d.runUntil(cs.c64Cycle, cs.c64Frame);
        uint32_t at = c.absoluteTime();
        EXPECT_GE(at + 2, cs.target) << cs.what;
        EXPECT_LE(at, cs.target + 1) << cs.what;
    }
    // Three or more frames behind: the count restarts two frames back, at
    // most two frames and the target are run.
    LoopingDrive c;
    c.d.runUntil(1000, 6);
    EXPECT_EQ(c.d.frameCounter, 6u);
    EXPECT_NEAR(double(c.d.cycle), 1004.0, 2.0);
    // Already past: no run, the published output stays.
    c.bus.serC1541Out[0] = 0x5A;
    c.d.runUntil(500, 6);
    c.d.runUntil(1000, 5);
    EXPECT_NEAR(double(c.d.cycle), 1004.0, 2.0);
    EXPECT_EQ(c.bus.serC1541Out[0], 0x5Au);
}

TEST(DriveLink, SleepsAfter250QuietFramesAndWakesOnTheBus) {
    LoopingDrive c;
    int frame = 2;
    for (; frame < 400 && !c.d.isInactive(); frame++)
        c.d.runUntil(0, frame);
    EXPECT_EQ(c.d.inactiveTimer, 250u);
    EXPECT_EQ(frame, 253) << "the call for frame 252 counted the 250th wrap";
    uint32_t cycle = c.d.cycle;
    c.d.runUntil(0, frame + 5);
    EXPECT_EQ(c.d.cycle, cycle) << "asleep: not run";
    EXPECT_EQ(c.d.frameCounter, uint32_t(frame + 4));
    c.d.readSerialBus(3000, frame + 5);
    EXPECT_FALSE(c.d.isInactive());
    EXPECT_EQ(c.d.frameCounter, uint32_t(frame + 5)) << "the rest of the old frame and the new one";
    // With the LED on a drive never sleeps.
    LoopingDrive lit;
    lit.d.vias[1].regs[ViaOrb] = 0x08;
    for (int f = 2; f < 400; f++)
        lit.d.runUntil(0, f);
    EXPECT_FALSE(lit.d.isInactive());
}

TEST(DriveLink, C64ReadAtCycleZeroLooksAtThePreviousFrame) {
    LoopingDrive c;
    c.d.readSerialBus(0, 2);
    uint32_t at = c.absoluteTime();
    EXPECT_GE(at, c.d.cyclesFrame - 1 - 2);
    EXPECT_LE(at, c.d.cyclesFrame);
}

// The C64 pulls ATN (CIA2 port A bit 3): the queued entry reaches VIA1 at its
// drive time; CA1 follows the PCR's edge.
TEST(DriveLink, QueuedAtnReachesCa1AtItsTimeOnTheChosenEdge) {
    for (uint32_t pcr : {1u, 0u}) {
        LoopingDrive c;
        c.d.vias[0].regs[ViaPcr] = pcr;
        c.bus.serC64Out = 0x08;
        c.d.writeSerialBus(1000, 1);
        const uint32_t t = uint32_t(1001.0 * 19950 / 19656);
        ASSERT_EQ(c.d.busQueue.times[0], t);
        c.advanceTo(t - 1);
        EXPECT_EQ(c.d.c64BusOut & 4, 4u) << "old lines until the queued time";
        c.advanceTo(t);
        EXPECT_EQ(c.d.c64BusOut & 4, 0u);
        EXPECT_EQ(c.d.c1541BusIn & 0x80, 0x80u) << "ATN IN";
        EXPECT_EQ((c.d.vias[0].regs[ViaIfr] & ViaFlagCa1) != 0, pcr == 1) << "ATN low, PCR " << pcr;
        c.bus.serC64Out = 0x00;
        c.d.writeSerialBus(2000, 1);
        c.advanceTo(3000);
        EXPECT_TRUE(c.d.vias[0].regs[ViaIfr] & ViaFlagCa1) << "after the release, PCR " << pcr;
    }
    // A write the drive has already passed is applied at once, no edge.
    LoopingDrive c;
    c.d.vias[0].regs[ViaPcr] = 1;
    c.d.runUntil(5000, 1);
    c.bus.serC64Out = 0x08;
    c.d.writeSerialBus(1000, 1);
    EXPECT_EQ(c.d.c64BusOut & 4, 0u);
    EXPECT_EQ(c.d.vias[0].regs[ViaIfr] & ViaFlagCa1, 0u);
}

// The drive's write of DATA lands after its stop time: a C64 read at or
// before the stop sees the old lines from the log, a later one the new.
TEST(DriveLink, LateReadsTakeTheOutputFromTheChangeLog) {
    DriveClock c;
    c.d.vias[0].regs[ViaDdrb] = 0x1A;
    c.d.c1541BusOut = c.d.busOutputTable[0];
    c.load(0x0300, {0x8D, 0x00, 0x18, 0x4C, 0x03, 0x03});   // STA $1800; JMP *
    c.d.cpu.setRegisters(0x02, 0, 0, 0x24, 0xFF, 0x0300);   // A = DATA OUT
    c.d.cycle = 1000;
    c.d.runTo(1003);                                        // the write comes at 1004
    ASSERT_EQ(c.d.serialChanges.count, 1u);
    EXPECT_EQ(c.d.serialChanges.records[0].cycle, 1004u);
    c.d.readSerialBus(c64CycleReadingAt(c.d, 1003), 1);
    EXPECT_EQ(c.bus.serC64In & 0x80, 0x80u) << "DATA still high at 1003";
    c.d.readSerialBus(c64CycleReadingAt(c.d, 1004), 1);
    EXPECT_EQ(c.bus.serC64In & 0x80, 0x00u) << "low from 1004";
}

// An REU transfer to a fixed $DD00 writes once a cycle: far more writes
// than the queue holds, all of them reaching the drive in order.
TEST(DriveLink, FullQueueLetsTheDriveCatchUpFirst) {
    LoopingDrive c;
    for (int k = 0; k < 6000; k++) {
        c.bus.serC64Out = (k & 1) ? 0x08 : 0x00;
        c.d.writeSerialBus(20 + k, 1);
        ASSERT_LT(c.d.busQueue.writeIndex, BusWriteQueue::size) << k;
        ASSERT_LT(c.d.busQueue.readIndex, BusWriteQueue::size) << k;
    }
    EXPECT_GT(c.d.cycle, 1000u) << "the drive ran to make room";
    c.d.runUntil(19000, 1);
    EXPECT_EQ(c.d.busQueue.readIndex, c.d.busQueue.writeIndex);
    EXPECT_EQ(c.d.c64BusOut & 4, 0u) << "the last write: ATN low";
}

TEST(DriveLink, ParallelCableBytesAndHandshakes) {
    LoopingDrive c;
    c.d.setParallelCable(1);
    c.d.vias[0].regs[ViaPcr] = 0x0A;            // CA2 handshake output
    c.cable.parC64Out = 0x5A;
    c.cable.parC64OutFlag = 0x10;
    c.d.writeParallel(1000, 1);
    EXPECT_EQ(c.cable.parC64OutFlag, 0u);
    c.advanceTo(1500);
    EXPECT_EQ(c.d.c64ParOut, 0x5Au);
    EXPECT_TRUE(c.d.vias[0].regs[ViaIfr] & ViaFlagCb1) << "the byte comes with a CB1 edge";
    EXPECT_EQ(c.read(0x1801, 1501), 0x5Au);
    EXPECT_EQ(c.cable.parC64InFlag, 0x10u) << "the drive's read pulses CA2";
    c.write(0x1803, 0xFF, 1502);
    c.write(0x1801, 0x3C, 1503);
    c.d.readParallel(3000, 1);
    EXPECT_EQ(c.cable.parC64In, 0x3Cu);
}

TEST(DriveLink, ADriveLeavingTheBusReleasesItsLinesAndItsAcknowledge) {
    SerialBus bus;
    ParallelCable cable;
    std::unique_ptr<C1541> drives[3];
    for (int i = 0; i < 3; i++) {
        drives[i] = std::make_unique<C1541>(i, &bus, &cable);
        drives[i]->powerOn();
    }
    EXPECT_EQ(bus.drivesPresent, 7u);
    // ATN released and drive 9's acknowledge bit high (as a missing drive's
    // $FF has it): a present drive 9 pulls DATA.
    const uint32_t lines = 0xFF & ~uint32_t(0x08 | 0x20);
    EXPECT_EQ(drives[0]->c64InputOf(lines) & 0x80, 0u);
    bus.serC1541Out[1] = 0x12;
    drives[1].reset();
    EXPECT_EQ(bus.serC1541Out[1], 0xFFu);
    EXPECT_EQ(bus.drivesPresent, 5u);
    EXPECT_EQ(drives[0]->c64InputOf(lines) & 0x80, 0x80u);
}

}  // namespace

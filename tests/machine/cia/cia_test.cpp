// The 6526 pair driven register by register at chosen cycles: timer start
// and reload timing, the control pipeline's corner cases, null run, the
// interrupt outputs, the serial register, the time-of-day clock and PB6.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/machine_clock.h"

namespace {

constexpr uint32_t B = 200;     // a quiet cycle of the frame's first lines

struct CiaTest : ::testing::Test {
    MachineClock clock;
    C64& m = *clock.m;
    Cia6526& cia1 = m.cia1;
    Cia6526& cia2 = m.cia2;
    void SetUp() override { clock.startFrame(); }
    // Timer A of CIA1 stopped with latch and counter n.
    void latchA(uint32_t t, uint32_t n) {
        // The low byte goes first: writing the high byte of a stopped timer copies the whole latch
        // into the counter. Cycles t and t + 1 are used up, so later accesses must come after
        // them.
        clock.write(t, 0xDC04, n & 0xFF);
        clock.write(t + 1, 0xDC05, n >> 8);
    }
};

struct StartCase {
    const char* name;
    uint32_t control;
    uint32_t firstAfter;    // first underflow at write cycle + this
};

// With latch 10 a plain start underflows at w + 2 + 10 = w + 12, and a start with force load at w
// + 3 + 10 = w + 13. From then on the period is latch + 1, so the plain case comes round again at
// w + 23.
TEST_F(CiaTest, TimerStartsTwoCyclesAfterThePlainWriteAndThreeAfterForceLoad) {
    const StartCase cases[] = {{"plain start", 0x01, 12}, {"force load", 0x11, 13}};
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a reset the timer of the previous case would still be running when the next
        // latch is written.
        clock.m->hardReset();
        clock.startFrame();
        latchA(B, 10);
        uint32_t w = B + 10;
        clock.write(w, 0xDC0E, c.control);
        // The control write takes effect in steps, so irqL, the cycle of the next underflow, is
        // checked after three cycles and not straight after the write.
        clock.runTo(w + 3);
        EXPECT_EQ(m.cia1.timer[0].irqL, w + c.firstAfter);
        clock.runTo(w + c.firstAfter);
        EXPECT_EQ(m.cia1.timer[0].irqL, w + c.firstAfter + 11) << "then every latch + 1 cycles";
        EXPECT_EQ(m.cia1.regs[CiaFlags] & 1, 1u);
    }
}

TEST_F(CiaTest, TimerReadInTheReloadCycleReturnsTheLatch) {
    latchA(B, 10);
    clock.write(B + 10, 0xDC0E, 0x01);
    // Start at B + 10, plus 2, plus latch 10.
    uint32_t u = B + 22;
    EXPECT_EQ(clock.read(u - 1, 0xDC04), 1u);
    EXPECT_EQ(clock.read(u, 0xDC04), 10u);
    EXPECT_EQ(clock.read(u, 0xDC05), 0u);
    // The latch value is seen in two cycles, u and u + 1; then 9 follows at u + 2 and 8 at u + 3.
    // A count from 10 to 1 with 10 shown twice gives the 11-cycle period, and 0 is not seen by
    // these reads.
    EXPECT_EQ(clock.read(u + 3, 0xDC04), 8u);
}

TEST_F(CiaTest, OneShotUnderflowBeforeStepOneCancelsTheNewStart) {
    latchA(B, 5);
    clock.write(B + 10, 0xDC0E, 0x09);          // one-shot start: underflow at B + 17
    // 0xFFFFFFFF means that no underflow is scheduled; the start is still on its way.
    EXPECT_EQ(cia1.timer[0].irqL, 0xFFFFFFFFu);
    clock.runTo(B + 12);
    ASSERT_EQ(cia1.timer[0].irqL, B + 17);
    // The one-shot underflow at B + 17 clears START in the same cycle as step 0 of this write. The
    // underflow wins: the timer ends up stopped with nothing scheduled, rather than running again
    // from the new write.
    clock.write(B + 16, 0xDC0E, 0x0B);          // START again (PBON changes): step 0 at 17
    clock.runTo(B + 20);
    EXPECT_EQ(cia1.regs[CiaCra] & 1, 0u);
    EXPECT_EQ(cia1.timer[0].state, uint32_t(CiaTimerStopped));
    EXPECT_EQ(cia1.timer[0].irqL, 0xFFFFFFFFu);
}

TEST_F(CiaTest, ForceLoadOnTheUnderflowCycleSetsTheFlagInsteadOfTheEvent) {
    latchA(B, 20);
    clock.write(B + 10, 0xDC0E, 0x01);
    // Start at B + 10, plus 2, plus latch 20.
    uint32_t u = B + 32;                         // first underflow
    clock.write(u - 2, 0xDC0E, 0x11);            // step 1 falls on u
    clock.runTo(u);
    EXPECT_EQ(cia1.regs[CiaFlags] & 1, 1u);
    // load holds the cycle of the last underflow event, so an event at u would have left u here.
    // The flag checked above must therefore come from the control step.
    EXPECT_EQ(cia1.timer[0].load, 0xFFFFu) << "the underflow event itself did not run";
    clock.runTo(u + 1);
    // This agrees with the force load rule of three cycles plus the latch: (u - 2) + 3 + 20 = u +
    // 21.
    EXPECT_EQ(cia1.timer[0].irqL, u + 1 + 20);
}

// A timer with latch 0 underflows in every cycle, which the CIA model marks with nullRun. Once
// timer B counts those underflows timer A has to leave that state, or B would miss them.
TEST_F(CiaTest, TimerBCountingALatchZeroDecrementsEveryCycle) {
    latchA(B, 0);
    clock.write(B + 10, 0xDC0E, 0x01);           // continuous, latch 0: null run
    clock.runTo(B + 20);
    EXPECT_EQ(cia1.timer[0].nullRun, 1);
    EXPECT_EQ(clock.read(B + 21, 0xDC04), 0u);
    // A count of 50 is large enough that timer B does not run out before the last read at B + 55,
    // so the differences below are plain subtractions.
    clock.write(B + 30, 0xDC06, 50);
    clock.write(B + 31, 0xDC07, 0);
    clock.write(B + 40, 0xDC0F, 0x41);           // timer B counts timer A
    clock.runTo(B + 43);
    EXPECT_EQ(cia1.timer[0].nullRun, 0) << "timer A leaves null run";
    uint32_t a = clock.read(B + 50, 0xDC06);
    uint32_t b = clock.read(B + 51, 0xDC06);
    uint32_t c = clock.read(B + 55, 0xDC06);
    EXPECT_EQ(a - b, 1u);
    EXPECT_EQ(b - c, 4u);
}

// The unmasked underflow leaves 0x01 in the flags, without bit 7. Enabling the source at B + 40
// then raises the IRQ at B + 42 and not at B + 41. The read at B + 50 returns 0x81, clears the
// flags and lets go of the line.
TEST_F(CiaTest, MaskWriteWithAPendingFlagAssertsIrqTwoCyclesLater) {
    latchA(B, 5);
    clock.write(B + 10, 0xDC0E, 0x09);           // one-shot, underflows at B + 17
    clock.runTo(B + 30);
    ASSERT_EQ(cia1.regs[CiaFlags], 0x01u);
    EXPECT_EQ(m.cpu.irq, 0u);
    clock.write(B + 40, 0xDC0D, 0x81);
    clock.runTo(B + 41);
    EXPECT_EQ(m.cpu.irq, 0u);
    clock.runTo(B + 42);
    EXPECT_EQ(m.cpu.irq, 1u);
    EXPECT_EQ(cia1.interruptLine, 1u);
    EXPECT_EQ(clock.read(B + 50, 0xDC0D), 0x81u);
    EXPECT_EQ(cia1.regs[CiaFlags], 0u);
    EXPECT_EQ(m.cpu.irq, 0u) << "released to the VIC-II's own request";
}

TEST_F(CiaTest, NullRunTimerKeepsItsFlagAcrossIcrReads) {
    latchA(B, 0);
    clock.write(B + 10, 0xDC0E, 0x01);
    clock.runTo(B + 20);
    EXPECT_EQ(clock.read(B + 21, 0xDC0D) & 1, 1u);
    // The read one cycle earlier cleared the flag, but the timer underflows in every cycle and has
    // set it again.
    EXPECT_EQ(clock.read(B + 22, 0xDC0D) & 1, 1u);
}

TEST_F(CiaTest, NullRunTimerWithItsInterruptEnabledInterruptsAgainAfterAnIcrRead) {
    latchA(B, 0);
    clock.write(B + 10, 0xDC0E, 0x01);
    clock.write(B + 20, 0xDC0D, 0x81);
    clock.runTo(B + 25);
    ASSERT_EQ(m.cpu.irq, 1u);
    clock.read(B + 30, 0xDC0D);
    // The read lets go of the line at once; the underflows that follow must assert it again within
    // four cycles, without a new write to the mask.
    EXPECT_EQ(m.cpu.irq, 0u);
    clock.runTo(B + 34);
    EXPECT_EQ(m.cpu.irq, 1u);
}

// Timer A's underflow cycles from `from` on, until the serial flag shows
// (its cycle returned in flagAt) or `limit` underflows have passed.
std::vector<uint32_t> underflowsUntilSerialFlag(MachineClock& clock, uint32_t from, int limit, uint32_t& flagAt) {
    // Steps one cycle at a time and takes a change of timer[0].load as an underflow, since load
    // holds the cycle of the last one. An underflow is recorded before the flag is checked, so one
    // in the flag's own cycle would be counted too. flagAt stays 0 when the limit is reached
    // first.
    Cia6526& c = clock.m->cia1;
    uint32_t lastLoad = c.timer[0].load;
    std::vector<uint32_t> underflows;
    flagAt = 0;
    // The limit counts underflows, not cycles, so timer A has to be running.
    for (uint32_t t = from; int(underflows.size()) < limit; t++) {
        clock.runTo(t);
        if (c.timer[0].load != lastLoad) {
            underflows.push_back(c.timer[0].load);
            lastLoad = c.timer[0].load;
        }
        if (c.regs[CiaFlags] & 0x08) {
            flagAt = t;
            break;
        }
    }
    return underflows;
}

// A byte's flag shows 4 cycles after the underflow that shifts its last bit
// out: the 15th after the write, the 16th for a byte that waited.
TEST_F(CiaTest, SerialFlagShowsFourCyclesAfterTheFifteenthUnderflowAndSixteenthForAWaitingByte) {
    // Underflows fall at B + 21, B + 31 and so on. The first after the write is B + 31, the 15th
    // is B + 31 + 140 = B + 171, and the flag shows at B + 175.
    latchA(B, 9);                                // an underflow every 10 cycles
    clock.write(B + 10, 0xDC0E, 0x41);           // serial output, timer A running
    clock.write(B + 24, 0xDC0C, 0x55);           // between the underflows at B + 21 and B + 31
    clock.write(B + 25, 0xDC0C, 0xAA);           // a second byte waits
    uint32_t flagAt = 0;
    std::vector<uint32_t> u = underflowsUntilSerialFlag(clock, B + 26, 40, flagAt);
    ASSERT_EQ(u.size(), 15u);
    EXPECT_EQ(flagAt, u[14] + 4);
    // This read also clears the flag; otherwise the next search would end in its first cycle.
    EXPECT_EQ(clock.read(flagAt + 1, 0xDC0D) & 0x08, 0x08u);
    // The waiting byte is counted from B + 181, so its 16th underflow is at B + 331 and its flag
    // at B + 335.
    u = underflowsUntilSerialFlag(clock, clock.m->cycle + 1, 40, flagAt);
    ASSERT_EQ(u.size(), 16u);
    EXPECT_EQ(flagAt, u[15] + 4);
    EXPECT_EQ(clock.read(clock.m->cycle + 1, 0xDC0C), 0xAAu);
}

// The timer's underflows clock the shift register, so a timer in null run must still drive it. The
// 50 cycles allowed leave ample room for some 16 underflows and the four cycles of delay.
TEST_F(CiaTest, SerialOutputFinishesOnALatchZeroTimer) {
    latchA(B, 0);
    clock.write(B + 10, 0xDC0E, 0x41);
    clock.runTo(B + 20);
    clock.write(B + 30, 0xDC0C, 0x55);
    clock.runTo(B + 80);
    EXPECT_EQ(cia1.regs[CiaFlags] & 0x08, 0x08u);
}

TEST_F(CiaTest, TodHoursWriteHaltsUntilTheTenthsAndReadsLatchUntilTenths) {
    clock.write(B, 0xDC0E, 0x80);                // 50 Hz: a tenth every 5 frames
    clock.write(B + 1, 0xDC0B, 0x11);            // 11:59:59.9 AM, halted
    clock.write(B + 2, 0xDC0A, 0x59);
    clock.write(B + 3, 0xDC09, 0x59);
    // Two tenths' worth of ticks, which would have carried the clock past noon had the hours write
    // not halted it.
    for (int i = 0; i < 10; i++) cia1.todTick();
    EXPECT_EQ(cia1.tod[3], 0x11u) << "halted by the hours write";
    clock.write(B + 4, 0xDC08, 0x09);            // runs again
    for (int i = 0; i < 4; i++) cia1.todTick();
    EXPECT_EQ(cia1.tod[0], 9u);
    // The fifth tick completes the tenth and carries through all the digits: 11:59:59.9 AM becomes
    // 12:00:00.0 with the PM bit, hence 0x92.
    cia1.todTick();
    EXPECT_EQ(cia1.tod[0], 0u);
    EXPECT_EQ(cia1.tod[3], 0x92u) << "12 PM";
    EXPECT_EQ(clock.read(B + 5, 0xDC0B), 0x92u);  // latches
    for (int i = 0; i < 5; i++) cia1.todTick();
    EXPECT_EQ(clock.read(B + 6, 0xDC09), 0x00u);
    // The clock itself has already moved on to .1, but the hours read froze the visible time. This
    // tenths read still returns the frozen 0 and ends the latch, so the next one shows 1.
    EXPECT_EQ(clock.read(B + 7, 0xDC08), 0x00u) << "latched tenths";
    EXPECT_EQ(clock.read(B + 8, 0xDC08), 0x01u) << "latch released";
}

TEST_F(CiaTest, TodPassesNoonAndOnePmAndCountsSixFramesAt60Hz) {
    // Hours are BCD with PM in bit 7. The PM bit flips on the way from 11 to 12, not from 12 to 1,
    // and 0x09 must go to 0x10 rather than 0x0A.
    struct Case { uint32_t from, to; } cases[] = {{0x11, 0x92}, {0x92, 0x81}, {0x91, 0x12}, {0x12, 0x01}, {0x09, 0x10}};
    for (const Case& c : cases) {
        // The digits are set directly because an hours write over the bus would halt the clock.
        // Clearing todCounter gives each case a full six ticks.
        cia1.tod[3] = c.from;
        cia1.tod[2] = cia1.tod[1] = 0x59;
        cia1.tod[0] = 9;
        cia1.todCounter = 0;
        cia1.regs[CiaCra] = 0x00;                // 60 Hz
        for (int i = 0; i < 5; i++) cia1.todTick();
        EXPECT_EQ(cia1.tod[0], 9u);
        cia1.todTick();
        EXPECT_EQ(cia1.tod[3], c.to) << std::hex << c.from;
        EXPECT_EQ(cia1.tod[2], 0u);
    }
}

TEST_F(CiaTest, TodAlarmSetsItsFlag) {
    // Bit 7 of this control register sends clock writes to the alarm. It has to be cleared again
    // before the time itself is written; the tenths write then starts the clock at .0, and five
    // ticks at 50 Hz bring it to the alarm.
    clock.write(B, 0xDC0F, 0x80);                // alarm 00:00:00.1 (hours 0)
    clock.write(B + 1, 0xDC08, 0x01);
    clock.write(B + 2, 0xDC0F, 0x00);
    clock.write(B + 3, 0xDC0B, 0x00);
    clock.write(B + 4, 0xDC08, 0x00);
    cia1.regs[CiaCra] = 0x80;
    for (int i = 0; i < 5; i++) cia1.todTick();
    EXPECT_EQ(cia1.regs[CiaFlags] & 0x04, 0x04u);
}

// The NMI reacts to an edge. After the first underflow nmiArmed is 0, so the one at B + 26 changes
// nothing; reading the interrupt register at B + 31 releases the line and arms it again, and the
// underflow at B + 37 gives the second NMI.
TEST_F(CiaTest, Cia2NmiFiresOncePerArmedEdge) {
    clock.write(B, 0xDD04, 10);
    clock.write(B + 1, 0xDD05, 0);
    clock.write(B + 2, 0xDD0D, 0x81);
    clock.write(B + 3, 0xDD0E, 0x01);            // underflows at B + 15, 26, 37
    clock.runTo(B + 17);
    EXPECT_EQ(m.cpu.nmi, 1u);
    EXPECT_EQ(m.cpu.nmiArmed, 0u);
    // Stands in for the processor accepting the NMI.
    m.cpu.nmi = 0;                               // taken
    clock.runTo(B + 30);
    EXPECT_EQ(m.cpu.nmi, 0u) << "the line stays low: no new edge";
    clock.read(B + 31, 0xDD0D);
    EXPECT_EQ(m.cpu.nmiArmed, 1u);
    clock.runTo(B + 40);
    EXPECT_EQ(m.cpu.nmi, 1u);
}

TEST_F(CiaTest, RestoreWhileCia2HoldsTheLineGivesNoNmiAndTheIcrReadRearms) {
    clock.write(B, 0xDD04, 10);
    clock.write(B + 1, 0xDD05, 0);
    clock.write(B + 2, 0xDD0D, 0x81);
    clock.write(B + 3, 0xDD0E, 0x09);            // one underflow at B + 15
    clock.runTo(B + 20);
    m.cpu.nmi = 0;
    m.pressRestore();
    uint32_t r = clock.bringIntoFrame(m.input.restoreCy);
    // Eleven cycles after the key press its own pulse is over, so CIA2, whose flag has not been
    // read, is what still keeps the NMI disarmed.
    clock.runTo(r + 11);
    EXPECT_EQ(m.cpu.nmi, 0u);
    EXPECT_EQ(m.cpu.nmiArmed, 0u) << "CIA2 still holds the line";
    clock.read(r + 12, 0xDD0D);
    EXPECT_EQ(m.cpu.nmiArmed, 1u);
}

// CIA2 and the Restore key share the NMI line. Reading the interrupt register at r + 3 must not
// arm a new edge while the key's pulse still holds the line; by r + 10 the pulse has ended and the
// edge is armed.
TEST_F(CiaTest, IcrReadDuringTheRestorePulseLeavesTheNmiDisarmed) {
    m.pressRestore();
    uint32_t r = clock.bringIntoFrame(m.input.restoreCy);
    clock.runTo(r);
    EXPECT_EQ(m.cpu.nmi, 1u);
    clock.read(r + 3, 0xDD0D);
    EXPECT_EQ(m.cpu.nmiArmed, 0u);
    clock.runTo(r + 10);
    EXPECT_EQ(m.cpu.nmiArmed, 1u);
}

// With latch 10 and a start at B + 10 the underflow is at B + 22, the one cycle in which the pulse
// is high. PB6 reads low around it although port B is set to input, so the timer output overrides
// the direction register.
TEST_F(CiaTest, Pb6PulsesForOneCycleAndTogglesOnUnderflow) {
    clock.write(B, 0xDC03, 0x00);                // port B all inputs: pins high
    latchA(B + 1, 10);
    clock.write(B + 10, 0xDC0E, 0x03);           // pulse mode on PB6
    clock.runTo(B + 13);
    EXPECT_EQ(clock.read(B + 13, 0xDC01) & 0x40, 0u) << "low until the underflow";
    EXPECT_EQ(clock.read(B + 22, 0xDC01) & 0x40, 0x40u);
    EXPECT_EQ(clock.read(B + 23, 0xDC01) & 0x40, 0u);
    clock.write(B + 30, 0xDC0E, 0x07);           // toggle mode
    uint32_t first = clock.read(B + 40, 0xDC01) & 0x40;
    clock.runTo(cia1.timer[0].irqL);
    // After the run load is the cycle of the underflow just reached, so the pin is read in that
    // same cycle and must already have changed from its earlier level.
    EXPECT_NE(clock.read(cia1.timer[0].load, 0xDC01) & 0x40, first);
}

}  // namespace

namespace {

// Reuses the fixture under a second suite name, for what is connected to CIA2's ports.
struct Cia2WiringTest : CiaTest {};

TEST_F(Cia2WiringTest, PortASelectsTheVicBankInverted) {
    m.setDriveEmulation(0);
    clock.write(B, 0xDD02, 0x3F);
    // The base is (3 - the low two bits) times 0x4000: a value of 0x01 gives 2 * 0x4000 = 0x8000.
    // The direction register must make these bits outputs first.
    struct Case { uint32_t value, base; } cases[] = {{0x00, 0xC000}, {0x03, 0x0000}, {0x01, 0x8000}, {0x02, 0x4000}};
    uint32_t t = B + 2;
    for (const Case& c : cases) {
        clock.write(t, 0xDD00, c.value);
        EXPECT_EQ(m.vic.vic16Kbase, c.base) << c.value;
        t += 3;
    }
}

// Bits 4 and 5 drive CLK and DATA, and bits 6 and 7 read them back. A 1 written to an output pulls
// its line low, so 0x20 gives DATA IN 0 and CLK IN 1, which is 0x40.
TEST_F(Cia2WiringTest, WithoutDrivesDataInReadsTheInverseOfDataOut) {
    m.setDriveEmulation(0);
    clock.write(B, 0xDD02, 0x3F);
    clock.write(B + 1, 0xDD00, 0x20);                // DATA OUT
    EXPECT_EQ(clock.read(B + 2, 0xDD00) & 0xC0, 0x40u) << "DATA IN low, CLK IN high";
    clock.write(B + 3, 0xDD00, 0x10);                // CLK OUT
    EXPECT_EQ(clock.read(B + 4, 0xDD00) & 0xC0, 0x80u);
}

TEST_F(Cia2WiringTest, WithDrivesThePortReadsTheBusAndWritesItsOutputs) {
    // Drive 8 copies its RAM cell $0300 to VIA1 port B (DATA OUT is bit 1):
    // LDA #$1A; STA $1802; loop: LDA $0300; STA $1800; JMP loop.
    const uint8_t rom[] = {0xA9, 0x1A, 0x8D, 0x02, 0x18, 0xAD, 0x00, 0x03,
                           0x8D, 0x00, 0x18, 0x4C, 0x05, 0xC0};
    C1541& drive = *m.drive[0];
    drive.loadRom(0xC000, sizeof rom, rom);
    const uint8_t vector[] = {0x00, 0xC0};
    drive.loadRom(0xFFFC, 2, vector);
    // The reset comes after both loads because the drive's processor takes its start address,
    // 0xC000, from the vector at 0xFFFC.
    drive.reset();
    m.setDriveEmulation(1);
    clock.write(B, 0xDD02, 0x3F);
    clock.write(B + 1, 0xDD00, 0x08);                // ATN OUT
    EXPECT_EQ(m.serialBus.serC64Out, 0xC8u);
    // With ATN low the drive's ATN acknowledge (bit 4) must follow, or the
    // acknowledge itself holds DATA low.
    const uint8_t pull = 0x12, release = 0x10, unacknowledged = 0x00;
    // The drive's loop takes 4 + 4 + 3 = 11 cycles, so the roughly 100 cycles before each read are
    // enough for it to copy the new value to its port.
    drive.pokeMemory(0x0300, 1, &pull);
    EXPECT_EQ(clock.read(B + 100, 0xDD00) & 0x80, 0u) << "read through the drive's catch-up";
    drive.pokeMemory(0x0300, 1, &release);
    EXPECT_EQ(clock.read(B + 200, 0xDD00) & 0x80, 0x80u);
    drive.pokeMemory(0x0300, 1, &unacknowledged);
    EXPECT_EQ(clock.read(B + 300, 0xDD00) & 0x80, 0u);
}

TEST_F(Cia2WiringTest, CableHandshakeSetsFlagAtTheNextReadWithoutAnNmi) {
    m.setParallelCable(1);
    clock.write(B, 0xDD0D, 0x90);                    // FLAG enabled
    // The handshake is left pending here and picked up when port B is read. That read clears it
    // and sets the FLAG bit, but raises no NMI even though the source is enabled.
    m.parallelCable.parC64InFlag = 0x10;
    clock.read(B + 1, 0xDD01);
    EXPECT_EQ(m.parallelCable.parC64InFlag, 0u);
    EXPECT_EQ(cia2.regs[CiaFlags] & 0x10, 0x10u);
    clock.runTo(B + 10);
    EXPECT_EQ(m.cpu.nmi, 0u) << "no check is scheduled by the poll";
    clock.write(B + 11, 0xDD03, 0xFF);
    clock.write(B + 12, 0xDD01, 0x5A);
    EXPECT_EQ(m.parallelCable.parC64Out, 0x5Au);
    EXPECT_EQ(clock.read(B + 13, 0xDD01), 0x5Au);
}

}  // namespace

namespace {

TEST_F(CiaTest, TapeFlagAssertsTheIrqAtOnceWhenEnabled) {
    clock.write(B, 0xDC0D, 0x90);
    // Unlike a timer flag, this one skips the two-cycle delay: the line and bit 7 are set when the
    // call returns.
    cia1.raiseFlagNow(0x10, B + 5);
    EXPECT_EQ(m.cpu.irq, 1u);
    EXPECT_EQ(cia1.regs[CiaFlags], 0x90u);
    EXPECT_EQ(clock.read(B + 6, 0xDC0D), 0x90u);
    // With bit 7 clear the write removes the named source from the mask. The next FLAG is still
    // recorded, as 0x10 without bit 7, but leaves the line alone.
    clock.write(B + 7, 0xDC0D, 0x10);                // FLAG masked
    cia1.raiseFlagNow(0x10, B + 8);
    EXPECT_EQ(m.cpu.irq, 0u);
    EXPECT_EQ(cia1.regs[CiaFlags], 0x10u);
}

}  // namespace

// The drive's two 6522s: timer 1 one-shot and free-running (its period
// measured by a program in the drive), the counter reads, timer 2 held by
// pulse counting, the interrupt flags and enables with the IRQ line shared
// by both chips, and the port B read rules of both VIAs.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/drive_clock.h"

using drivetest::DriveClock;

namespace {

constexpr uint32_t Via1 = 0x1800, Via2 = 0x1C00;

TEST(DriveVia, OneShotTimerFlagsOnceAtWritePlusLatchPlusOne) {
    DriveClock c;
    const uint32_t w = 100, n = 40;
    c.write(Via1 + ViaT1CL, n, w - 1);
    c.write(Via1 + ViaT1CH, 0, w);
    EXPECT_EQ(c.read(Via1 + ViaT1CH, w + 1), 0u);
    EXPECT_EQ(c.read(Via1 + ViaT1LL, w + 1), n);
    EXPECT_EQ(c.read(Via1 + ViaIfr, w + n), 0u);
    EXPECT_EQ(c.read(Via1 + ViaIfr, w + n + 1), uint32_t(ViaFlagTimer1)) << "flag at w + N + 1";
    c.write(Via1 + ViaIfr, 0x7F, w + n + 2);
    // It rolls on through $FFFF without flagging again.
    EXPECT_EQ(c.read(Via1 + ViaT1CH, w + n + 2), 0xFFu);
    EXPECT_EQ(c.read(Via1 + ViaIfr, w + n + 1 + 65536 + 1) & ViaFlagTimer1, 0u);
}

TEST(DriveVia, CounterReadsAndLatchWritesTouchTheFlagAsTheChipDoes) {
    DriveClock c;
    c.write(Via1 + ViaT1CL, 10, 50);
    c.write(Via1 + ViaT1CH, 0, 51);
    ASSERT_TRUE(c.read(Via1 + ViaIfr, 70) & ViaFlagTimer1);
    c.read(Via1 + ViaT1CH, 71);
    EXPECT_TRUE(c.read(Via1 + ViaIfr, 72) & ViaFlagTimer1) << "T1C-H read keeps the flag";
    c.read(Via1 + ViaT1CL, 73);
    EXPECT_FALSE(c.read(Via1 + ViaIfr, 74) & ViaFlagTimer1) << "T1C-L read clears it";
    // A T1L-H write clears the flag without restarting the count.
    c.write(Via1 + ViaT1CH, 0, 100);
    uint32_t underflow = c.d.vias[0].timer1Underflow;
    ASSERT_TRUE(c.read(Via1 + ViaIfr, 120) & ViaFlagTimer1);
    c.write(Via1 + ViaT1LH, 0x12, 121);
    EXPECT_FALSE(c.read(Via1 + ViaIfr, 122) & ViaFlagTimer1);
    EXPECT_EQ(c.d.vias[0].timer1Underflow, underflow + 65536) << "the count ran on";
}

// The drive samples timer 1's low byte every 14 cycles while it runs free
// with latch 10. On the chip a period is latch + 2 cycles: the counter goes
// 10 ... 0, then $FF for one cycle, then 10 again.
TEST(DriveVia, FreeRunningTimerPeriodIsLatchPlusTwoMeasuredByADriveProgram) {
    DriveClock c;
    c.load(0x0300, {
        0xA9, 0x40, 0x8D, 0x0B, 0x18,   // LDA #$40; STA $180B: ACR free-running
        0xA9, 0x0A, 0x8D, 0x04, 0x18,   // LDA #10;  STA $1804
        0xA9, 0x00, 0x8D, 0x05, 0x18,   // LDA #0;   STA $1805: start
        0xA2, 0x00,                     // LDX #0
        0xAD, 0x04, 0x18,               // loop: LDA $1804
        0x9D, 0x00, 0x04,               // STA $0400,X
        0xE8,                           // INX
        0xE0, 0x30,                     // CPX #$30
        0xD0, 0xF5,                     // BNE loop (16 cycles a sample)
        0x4C, 0x1C, 0x03,               // JMP *
    });
    c.startAt(0x0300);
    c.d.runTo(2000);
    std::vector<uint32_t> samples(c.d.cpu.memory + 0x400, c.d.cpu.memory + 0x430);
    auto fits = [&](uint32_t period) {
        for (uint32_t phase = 0; phase < period; phase++) {
            bool all = true;
            for (uint32_t k = 0; k < samples.size() && all; k++) {
                uint32_t p = (phase + 16 * k) % period;
                all = samples[k] == (p <= 10 ? 10 - p : 0xFF);
            }
            if (all)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(fits(12));
    EXPECT_FALSE(fits(11));
    // The flag comes every period, each one cleared and seen again.
    DriveClock e;
    e.write(Via1 + ViaAcr, 0x40, 10);
    e.write(Via1 + ViaT1CL, 10, 11);
    e.write(Via1 + ViaT1CH, 0, 12);
    uint32_t first = 12 + 10 + 1;
    for (uint32_t k = 0; k < 4; k++) {
        uint32_t u = first + 12 * k;
        EXPECT_FALSE(e.read(Via1 + ViaIfr, u - 1) & ViaFlagTimer1) << k;
        EXPECT_TRUE(e.read(Via1 + ViaIfr, u) & ViaFlagTimer1) << k;
        e.write(Via1 + ViaIfr, ViaFlagTimer1, u);
    }
}

// Switched on at a, off at b: the underflow moves from u to u - a + b + 1.
TEST(DriveVia, PulseCountingHoldsTimerTwoAndGivesTheCountBack) {
    DriveClock c;
    c.write(Via1 + ViaT2CL, 0x00, 10);
    c.write(Via1 + ViaT2CH, 0x10, 11);
    uint32_t u = c.d.vias[0].timer2Underflow;
    ASSERT_EQ(u, 11u + 0x1000 + 1);
    c.write(Via1 + ViaAcr, 0x20, 100);
    EXPECT_EQ(c.read(Via1 + ViaT2CL, 500), (u - 100) & 0xFF);
    EXPECT_EQ(c.read(Via1 + ViaT2CH, 900), (u - 100) >> 8);
    c.write(Via1 + ViaAcr, 0x00, 1000);
    EXPECT_EQ(c.d.vias[0].timer2Underflow, u - 100 + 1000 + 1);
}

TEST(DriveVia, InterruptLineIsTheOrOfBothChips) {
    DriveClock c;
    c.d.cpu.irqUnmasked = 1;
    c.write(Via1 + ViaIer, 0x80 | ViaFlagTimer1, 10);
    c.write(Via2 + ViaIer, 0x80 | ViaFlagTimer1, 11);
    EXPECT_EQ(c.read(Via1 + ViaIer, 12), uint32_t(ViaFlagTimer1)) << "IER reads bit 7 clear";
    c.write(Via1 + ViaT1CL, 5, 20);
    c.write(Via1 + ViaT1CH, 0, 21);
    c.write(Via2 + ViaT1CL, 5, 20);
    c.write(Via2 + ViaT1CH, 0, 21);
    c.advanceTo(30);
    EXPECT_EQ(c.d.cpu.irq, 1u);
    EXPECT_EQ(c.read(Via1 + ViaIfr, 30), 0xC0u);
    c.write(Via1 + ViaIfr, 0x7F, 31);
    EXPECT_EQ(c.d.vias[0].irqOut, 0u);
    EXPECT_EQ(c.d.cpu.irq, 1u) << "VIA2 still holds the line";
    c.write(Via2 + ViaIfr, 0x7F, 32);
    EXPECT_EQ(c.d.cpu.irq, 0u);
    // Enabling a flag that is already set raises the line at once, and an
    // unmasked processor checks in the next cycle.
    c.write(Via1 + ViaIer, 0x7F, 40);
    c.write(Via1 + ViaT1CH, 0, 41);
    c.advanceTo(60);
    ASSERT_EQ(c.d.cpu.irq, 0u);
    c.write(Via1 + ViaIer, 0x80 | ViaFlagTimer1, 61);
    EXPECT_EQ(c.d.cpu.irq, 1u);
    EXPECT_EQ(c.d.exceptioncy, 62u);
}

TEST(DriveVia, PortBReads) {
    DriveClock c;
    // VIA1 with DDRB 0: every output pin counts as 1, DATA and CLK are
    // pulled low and ATN acknowledge is set: the bus is busy (power-on
    // leaves the lines released until port B is first written).
    EXPECT_EQ(c.d.c1541BusOut & 0x0B, 0x03u);
    c.write(Via1 + ViaOrb, 0x00, 9);
    EXPECT_EQ(c.d.c1541BusOut & 0x0B, 0x08u);
    EXPECT_EQ(c.read(Via1 + ViaOrb, 10) & 0x05, 0x05u) << "DATA IN and CLK IN read 1: pulled low";
    c.write(Via1 + ViaDdrb, 0x1A, 11);
    EXPECT_EQ(c.d.c1541BusOut & 0x0B, 0x03u) << "outputs 0: released, no acknowledge";
    // The device number pins: drive 0 is device 8 (both 0).
    EXPECT_EQ(c.read(Via1 + ViaOrb, 12) & 0x60, 0x00u);
    // VIA2 bit 7 (SYNC) reads 0 while the head is off, the motor runs and no
    // disk is in.
    EXPECT_EQ(c.read(Via2 + ViaOrb, 20) & 0x80, 0x80u);
    c.d.disk.motorEnable = 1;
    EXPECT_EQ(c.read(Via2 + ViaOrb, 21) & 0x80, 0x00u);
    c.d.disk.diskInserted = 1;
    EXPECT_EQ(c.read(Via2 + ViaOrb, 22) & 0x80, 0x80u);
}

}  // namespace

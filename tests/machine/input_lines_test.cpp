// Keyboard matrix, SHIFT counting, ghost keys, joysticks, paddles, light pen
// and the input event cycle.
#include <gtest/gtest.h>

#include "machine/sid_glue.h"
#include "tests/support/machine_clock.h"

namespace {

// Feeds host input to a C64 that is clocked to exact cycles, and checks what the program and the
// chips see of it. Keys and joysticks first change pending data and get an arrival cycle; the live
// state follows when the clock reaches that cycle. Some tests therefore read the pending bytes at
// once, while others wait with deliver() or runTo(). Inside the machine a 0 bit is a closed
// contact. Bus accesses take rising cycle numbers within one frame, so tests that may be near its
// end start a new one first.
constexpr uint32_t B = 200;

// Bits 4-6 hold a, bits 0-2 hold b, bit 3 marks a key that needs SHIFT and bit 7 a press. Both
// lines must be 0-7 or they spill into the flags. key(2, 1, true, true) is 0x20 | 0x01 | 0x08 |
// 0x80 = 0xA9.
uint32_t key(int a, int b, bool shifted, bool pressed) {
    return (uint32_t(a) << 4) | uint32_t(b) | (shifted ? 8u : 0u) | (pressed ? 0x80u : 0u);
}

// The references bind in declaration order, so clock must stay ahead of m, and m ahead of in.
struct InputTest : ::testing::Test {
    MachineClock clock;
    C64& m = *clock.m;
    InputLines& in = m.input;
    void SetUp() override { clock.startFrame(); }
    // Runs until the pending input in this slot has arrived.
    void deliver(const uint32_t& slot) {
        // The slot is a reference to the machine's own field, so the loop sees it turn to 0xFFFF
        // on arrival.
        for (int frames = 0; slot != 0xFFFF; frames++) {
            ASSERT_LT(frames, 3) << "input never arrived";
            // A slot of cyclesFrame or more lies in the next frame, which must start before
            // runTo() can reach it.
            if (slot < m.cyclesFrame)
                clock.runTo(slot);
            else
                clock.startFrame();
        }
    }
    // SHIFT is key 1/7, held in both tables with the indices swapped: bit 7 of entry 1 and bit 1
    // of entry 7. Both must be low.
    bool pendingShiftClosed() const { return !(in.keyboardData1[1] & 0x80) && !(in.keyboardData2[7] & 0x02); }
    // Port B as the program reads it with only port A line `a` driven low.
    uint32_t scanLine(uint32_t t, int a) {
        // Takes cycles t to t + 3. Port B is all inputs and port A all outputs before the select;
        // a = 1 writes 0xFD.
        clock.write(t, 0xDC03, 0x00);
        clock.write(t + 1, 0xDC02, 0xFF);
        clock.write(t + 2, 0xDC00, ~(1u << a) & 0xFF);
        return clock.read(t + 3, 0xDC01);
    }
};

TEST_F(InputTest, TwoKeysInOneFrameReachTheMatrixAtTheSameCycle) {
    m.setKey(key(1, 2, false, true));
    uint32_t t = in.keyboardCy;
    m.setKey(key(3, 4, false, true));
    EXPECT_EQ(in.keyboardCy, t);
    // The arrival cycle depends only on the frame number, with the product wrapping at 32 bits:
    // frame 1 of 19656 cycles gives 4968. That is why both keys share it.
    uint32_t f = m.frameCounter;
    uint32_t expect = (f * f * 0x12345678u) % m.cyclesFrame;
    EXPECT_EQ(t, expect > m.cycle ? expect : expect + m.cyclesFrame);
    t = clock.bringIntoFrame(in.keyboardCy);
    clock.runTo(t - 1);
    EXPECT_EQ(in.keymatrix1[1], 0xFFu);
    clock.runTo(t);
    EXPECT_EQ(in.keymatrix1[1], uint8_t(~0x04));
    EXPECT_EQ(in.keymatrix1[3], uint8_t(~0x10));
    // The second table is indexed by b: key 1/2 clears bit 1 of entry 2.
    EXPECT_EQ(in.keymatrix2[2], uint8_t(~0x02));
}

TEST_F(InputTest, InputCycleAlreadyPassedLandsInTheNextFrame) {
    uint32_t f = m.frameCounter;
    uint32_t t = (f * f * 0x12345678u) % m.cyclesFrame;
    clock.runTo(t);                                  // now at that very cycle
    // An arrival cycle equal to the current one counts as passed, so a whole frame is added.
    m.setJoystick(0, 0x10);
    EXPECT_EQ(in.joystickCy, t + m.cyclesFrame);
}

TEST_F(InputTest, ShiftStaysClosedWhileAShiftedKeyIsHeld) {
    m.setKey(0x97);                                  // SHIFT
    m.setKey(key(2, 1, true, true));                 // a key that needs SHIFT
    // SHIFT itself and the shifted key each count once, so the contact opens only when both are
    // released.
    EXPECT_EQ(in.keylshift, 2u);
    m.setKey(0x17);                                  // SHIFT released
    EXPECT_TRUE(pendingShiftClosed());
    m.setKey(key(2, 1, true, false));
    EXPECT_FALSE(pendingShiftClosed());
    EXPECT_EQ(in.keylshift, 0u);
}

TEST_F(InputTest, ReleasingAShiftedKeyNeverPressedKeepsAHeldShift) {
    m.setKey(0x97);
    // The release finds no earlier press of this key, so it must not take away the count held by
    // SHIFT.
    m.setKey(key(2, 1, true, false));
    EXPECT_EQ(in.keylshift, 1u);
    EXPECT_TRUE(pendingShiftClosed());
}

TEST_F(InputTest, ARepeatedPressChangesNothing) {
    m.setKey(key(2, 1, true, true));
    m.setKey(key(2, 1, true, true));
    EXPECT_EQ(in.keylshift, 1u);
    // Key status is indexed by the code without the pressed bit, here 0x29. The second press finds
    // it set and leaves the count at 1, so a single release opens SHIFT.
    EXPECT_EQ(in.keyStatus[key(2, 1, true, false)], 1);
    m.setKey(key(2, 1, true, false));
    EXPECT_FALSE(pendingShiftClosed());
}

TEST_F(InputTest, ThreeCornersOfARectangleCloseTheFourth) {
    // In these rows a set bit is a closed key. With A1 low, B0 goes low, pulls A0 low through
    // A0/B0, and A0 pulls B1 low: 0xFC instead of 0xFE.
    const uint8_t ghost[8] = {0x03, 0x01, 0, 0, 0, 0, 0, 0};   // A0/B0, A0/B1, A1/B0
    const uint8_t single[8] = {0x00, 0x01, 0, 0, 0, 0, 0, 0};  // A1/B0 only
    struct Case { const char* name; const uint8_t* rows; uint32_t portB; } cases[] = {
        {"rectangle", ghost, 0xFC}, {"single key", single, 0xFE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.setKeyMatrix(c.rows);
        deliver(in.keyboardCy);
        // The scan needs cycles m.cycle + 10 to + 13 in the same frame.
        if (m.cycle > m.cyclesFrame - 100) clock.startFrame();
        EXPECT_EQ(scanLine(m.cycle + 10, 1), c.portB);
    }
}

TEST_F(InputTest, OppositeJoystickDirectionsKeepTheNewOne) {
    m.setJoystick(1, 0x01);                          // up
    EXPECT_EQ(in.joystickData2, 0xFEu);
    m.setJoystick(1, 0x03);                          // up and down: down is new
    EXPECT_EQ(in.joystickData2, 0xFDu);
    m.setJoystick(0, 0x0C);                          // left and right from rest
    // Both directions are new here, so there is no older one to drop. Bit 2 low is left pressed,
    // bit 3 high is right released.
    EXPECT_EQ(in.joystickData1 & 0x0C, 0x08u) << "left kept (right dropped)";
    uint32_t before1 = in.joystickData1, before2 = in.joystickData2;
    m.setJoystick(2, 0x1F);                          // no such port
    EXPECT_EQ(in.joystickData1, before1);
    EXPECT_EQ(in.joystickData2, before2);
}

TEST_F(InputTest, PotXAndPotYFollowThePaddleSelectLines) {
    m.setPaddles(0, 0x10, 0x20);
    m.setPaddles(1, 0x30, 0x41);
    // 0x40 selects the first pair and 0x80 the second. With both selected the values average,
    // rounded down: (0x20 + 0x41) / 2 = 0x30. With neither, both read 0xFF.
    struct Case { uint32_t pra, x, y; } cases[] = {
        {0x40, 0x10, 0x20}, {0x80, 0x30, 0x41}, {0xC0, 0x20, 0x30}, {0x00, 0xFF, 0xFF}};
    uint32_t t = B;
    for (const Case& c : cases) {
        clock.write(t, 0xDC00, c.pra);
        EXPECT_EQ(clock.read(t + 1, 0xD419), c.x) << std::hex << c.pra;
        EXPECT_EQ(clock.read(t + 2, 0xD41A), c.y);
        t += 4;
    }
}

TEST_F(InputTest, FireOnPortOneLatchesTheLightPenOncePerFrame) {
    m.vic.regs[0x1A] = 0x08;                   // light-pen interrupt enabled
    m.setJoystick(0, 0x10);
    deliver(in.joystickCy);
    ASSERT_EQ(in.joystick1 & 0x10, 0u);
    if (m.cycle > m.cyclesFrame - 200) clock.startFrame();
    uint32_t t = m.cycle + 40;
    // With port B as input, the held fire button pulls bit 4 low, which triggers the latch.
    clock.write(t, 0xDC03, 0x00);                    // a port B write: the check runs
    EXPECT_EQ(in.lightPenEnable, 0u);
    // Bit 3 is the light-pen flag, bit 7 the summary that an enabled interrupt is pending.
    EXPECT_EQ(m.vic.regs[0x19] & 0x88, 0x88u);
    EXPECT_EQ(m.cpu.irq, 1u);
    EXPECT_EQ(m.vic.regs[0x14], m.vic.vicRaster & 0xFF);
    uint32_t x = m.vic.regs[0x13];
    // The beam has moved on 20 cycles, so a second latch would show as a different X.
    clock.write(t + 20, 0xDC03, 0x00);
    EXPECT_EQ(m.vic.regs[0x13], x) << "one latch per frame";
}

TEST_F(InputTest, SidAccessesClockTheChipUpToTheirCycle) {
    clock.write(B, 0xD400, 0x12);
    EXPECT_EQ(m.sidCy, B);
    clock.write(B + 1, 0xD400, 0x34);
    EXPECT_EQ(m.sidCy, B + 1);
    EXPECT_EQ(clock.read(B + 2, 0xD41D), uint32_t(m.sid.readWriteOnlyRegister()));
    EXPECT_EQ(clock.read(B + 3, 0xD41D), 0x34u) << "the last write, not yet faded";
    // The read at B + 3 clocked the chip last; this one is answered without it, so sidCy stays
    // there.
    clock.read(B + 10, 0xD419);
    EXPECT_EQ(m.sidCy, B + 3) << "POTX does not clock the SID";
}

}  // namespace

namespace {

TEST_F(InputTest, HeldFireSchedulesTheNextLatchFromThePreviousPosition) {
    m.setJoystick(0, 0x10);
    deliver(in.joystickCy);
    // Known values replace the latched position, because the next frame start computes the cycle
    // from these two registers.
    m.vic.regs[0x13] = 0x40;
    m.vic.regs[0x14] = 0x21;
    clock.startFrame();
    // 64 * 1234 + 33 * 56 = 80824, which is cycle 2200 in a frame of 19656.
    EXPECT_EQ(in.lightPency, (0x40u * 1234 + 0x21u * 56) % m.cyclesFrame);
    EXPECT_EQ(in.lightPenEnable, 1u);
}

TEST_F(InputTest, SoftResetKeepsThePendingMatrixHardResetClearsIt) {
    m.setKey(key(3, 3, false, true));
    // The key has not been delivered yet, so it exists only in the pending data.
    m.softReset();
    EXPECT_EQ(in.keyboardData1[3], uint8_t(~0x08));
    EXPECT_EQ(in.keymatrix1[3], 0xFF) << "the live matrix is released";
    m.hardReset();
    EXPECT_EQ(in.keyboardData1[3], 0xFF);
}

}  // namespace

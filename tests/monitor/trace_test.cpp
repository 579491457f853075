// The monitor on a running machine: a breakpoint stops the machine and opens
// it with "*BREAK", W walks one instruction per key press, Q runs to an
// address, a read breakpoint with a value range fires only inside the range.
#include <cstdio>

#include "tests/monitor/monitor_fixture.h"

namespace {

using namespace montest;

struct TraceTest : MonitorTest {
    // At $C000: LDA #$01 / LDX #$02 / INX / JMP $C004.
    const std::vector<uint8_t> loop = {0xA9, 0x01, 0xA2, 0x02, 0xE8, 0x4C, 0x04, 0xC0};

    void SetUp() override {
        if (!withRoms()) GTEST_SKIP() << "C64 ROMs not found";
        ASSERT_GT(headless::bootToReady(*machine), 0);
    }
    void startAt(uint32_t pc) {
        CpuRegisters r;
        machine->getCpuRegisters(&r);
        r.PC = uint16_t(pc);
        machine->setCpuRegisters(r);
    }
    // The main loop's part: frames until a breakpoint stops the machine.
    bool runToBreak(int maxFrames = 200) {
        for (int f = 0; f < maxFrames; f++) {
            machine->runUntil(0);
            if (machine->cpu.getMode() & 0x40) {
                machine->cpu.clearModeBits(0x40);
                return true;
            }
        }
        return false;
    }
    CpuRegisters registers() {
        CpuRegisters r;
        machine->getCpuRegisters(&r);
        return r;
    }
};

TEST_F(TraceTest, WalkStepsOneInstructionPerKeyPressAndFollowsTheProcessorsBank) {
    poke(0xC000, loop);
    startAt(0xC000);
    links.line("BANK 5");
    links.line("W");
    links.type("  ");  // two presses: two steps
    monitor->enter(0);
    EXPECT_EQ(row(5), ",C000 A9 01    LDA #$01");
    EXPECT_EQ(row(6), ",C002 A2 02    LDX #$02");
    EXPECT_EQ(row(7), ",C004 E8       INX");
    EXPECT_EQ(registers().PC, 0xC004);
    EXPECT_EQ(registers().A, 0x01);
    EXPECT_EQ(registers().X, 0x02);
    EXPECT_EQ(monitor->bank, machine->getProcessorPort() & 7) << "not bank 5";
    EXPECT_EQ(row(1).substr(0, 4), "C004");
    EXPECT_EQ(row(1).substr(16, 2), "02") << "X in the register line";
}

TEST_F(TraceTest, QuickTraceRunsToTheAddressAndListsIt) {
    poke(0xC000, loop);
    run({"M C005"});
    const int framesOfALine = links.frames;
    links.frames = 0;
    startAt(0xC000);
    run({"Q C005"});
    EXPECT_EQ(links.frames, framesOfALine) << "Q waits for no frame";
    EXPECT_EQ(registers().PC, 0xC005);
    EXPECT_EQ(registers().X, 0x03);
    EXPECT_EQ(row(4), ",C005 4C 04 C0 JMP $C004");
}

TEST_F(TraceTest, QuickTraceToTheCurrentPcReturnsAtOnce) {
    poke(0xC000, loop);
    startAt(0xC000);
    const uint16_t cycle = machine->getCurrentCycle();
    run({"Q C000"});
    EXPECT_EQ(registers().PC, 0xC000);
    EXPECT_EQ(machine->getCurrentCycle(), cycle) << "nothing ran";
    EXPECT_EQ(row(4), ",C000 A9 01    LDA #$01");
}

TEST_F(TraceTest, ExecuteBreakpointOnABasicRoutineOpensTheMonitorThere) {
    // BASIC's line input ($A560) runs again after a direct command.
    run({"BA A560 X"});
    const uint8_t line[] = {'P', 'R', 'I', 'N', 'T', '1', 13};
    machine->writeRam(0x0277, sizeof line, line);
    const uint8_t count = sizeof line;
    machine->writeRam(0xC6, 1, &count);
    ASSERT_TRUE(runToBreak());
    run({}, 1);
    EXPECT_EQ(row(4), "*BREAK");
    // The machine stops once the instruction there (LDX #$00) has run.
    EXPECT_EQ(registers().PC, 0xA562);
    EXPECT_EQ(row(1).substr(0, 4), "A562");
    EXPECT_TRUE(headless::screenHasLine(*machine, " 1")) << "the command ran before the stop";
}

TEST_F(TraceTest, ReadBreakpointWithAValueRangeFiresOnlyInsideIt) {
    // LDA $1000 / INC $1000 / JMP $C000, $1000 counting up from 0.
    poke(0xC000, {0xAD, 0x00, 0x10, 0xEE, 0x00, 0x10, 0x4C, 0x00, 0xC0});
    poke(0x1000, {0x00});
    startAt(0xC000);
    run({"BA 1000 R 05-07"});
    ASSERT_TRUE(runToBreak(5));
    EXPECT_EQ(ram(0x1000, 1)[0], 0x05) << "the first read of 5, not before";
    machine->removeAllBreakpoints();
    // LDA $1000 / JMP $C000 with a value just outside the range, then inside.
    poke(0xC000, {0xAD, 0x00, 0x10, 0x4C, 0x00, 0xC0});
    poke(0x1000, {0x82});
    run({"BA 1000 R 80-81"});
    EXPECT_FALSE(runToBreak(3)) << "$82 is above the range";
    poke(0x1000, {0x7F});
    EXPECT_FALSE(runToBreak(3)) << "$7F is below it";
    poke(0x1000, {0x81});
    EXPECT_TRUE(runToBreak(1));
    machine->removeAllBreakpoints();
}

TEST_F(TraceTest, WalkOnADriveBankShowsTheDrivesProcessor) {
    poke(0xC000, loop);
    startAt(0xC000);
    links.line("BANK 8");
    links.line("W");
    monitor->enter(0);
    EXPECT_EQ(monitor->bank, 8) << "a drive bank stays";
    EXPECT_EQ(row(0), " PC   CY  SR AC XR YR SP IRQ  1541-8");
    CpuRegisters drive;
    machine->drive[0]->getRegisters(&drive);
    char pc[8];
    std::snprintf(pc, sizeof pc, "%.4X", unsigned(drive.PC));
    EXPECT_EQ(row(1).substr(0, 4), pc);
}

}  // namespace

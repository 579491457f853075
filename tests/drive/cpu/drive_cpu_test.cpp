// The drive's 6502 as the drive runs it: the public functional and decimal
// tests in RAM areas over their load range with a small ROM of their own;
// the bus accesses a VIA sees (dummy reads, read-modify-write, the wrap past
// $FFFF); the early stop before an instruction that would overrun the stop
// time; interrupt timing through the Exception event; JAM.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/cpu_bench.h"
#include "tests/support/cpu_test_programs.h"
#include "tests/support/test_roms.h"

using namespace cputest;

namespace {

// RAM over $0800-$4FFF for the program and over $D700-$D7FF for its report;
// a 256-byte ROM at $FF00 with the KERNAL stubs and the reset vector at the
// program's start.
void expectDriveRunsProgram(const char* file) {
    std::vector<uint8_t> prg;
    VRN_REQUIRE_TESTDATA(file, prg);
    SerialBus bus;
    ParallelCable cable;
    auto drive = std::make_unique<C1541>(0, &bus, &cable);
    const MemoryExpansionRecord areas[] = {{0, 0x0800, 0x4800}, {0, 0xD700, 0x100}};
    drive->setMemoryExpansion(areas, 2);
    uint8_t rom[256];
    std::fill(std::begin(rom), std::end(rom), 0x60);        // RTS everywhere
    std::copy(std::begin(cpuprograms::irqEntry), std::end(cpuprograms::irqEntry),
              rom + (cpuprograms::irqEntryAddress - 0xFF00));
    rom[0xFC] = uint8_t(cpuprograms::startAddress);
    rom[0xFD] = uint8_t(cpuprograms::startAddress >> 8);
    rom[0xFE] = uint8_t(cpuprograms::irqEntryAddress);
    rom[0xFF] = uint8_t(cpuprograms::irqEntryAddress >> 8);
    drive->loadRom(0xFF00, 256, rom);
    drive->powerOn();
    uint32_t at = cpuprograms::loadAddress(prg);
    ASSERT_LE(at + cpuprograms::bodySize(prg), 0x5000u);
    std::copy(cpuprograms::body(prg), cpuprograms::body(prg) + cpuprograms::bodySize(prg),
              drive->cpu.memory + at);
    drive->cpu.memory[cpuprograms::reportAddress] = 0xAA;
    int frame = 2;
    for (; frame < 20000 && drive->cpu.memory[cpuprograms::reportAddress] == 0xAA; frame++) {
        drive->inactiveTimer = 0;      // nothing on the bus keeps it awake here
        drive->runUntil(0, frame);
    }
    CpuRegisters r;
    drive->getRegisters(&r);
    EXPECT_EQ(drive->cpu.memory[cpuprograms::reportAddress], cpuprograms::passed)
        << file << ": PC $" << std::hex << r.PC << " after " << std::dec << frame << " frames";
}

TEST(DriveCpuPrograms, NmosFunctionalTestPasses) {
    expectDriveRunsProgram(cpuprograms::FunctionalTest);
}

TEST(DriveCpuPrograms, DecimalModeTestPasses) {
    expectDriveRunsProgram(cpuprograms::DecimalTest);
}

Access R(uint32_t a, uint32_t v) { return {'R', a, v, 0}; }
Access W(uint32_t a, uint32_t v) { return {'W', a, v, 0}; }

TEST(DriveCpuBus, AccessesAsTheViasSeeThem) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint8_t a, x, y;
        std::vector<uint32_t> watched;
        std::vector<Access> log;
    };
    const Case cases[] = {
        {"LDA $18F4,X: the unfixed $1804 first", {0xBD, 0xF4, 0x18}, 0, 0x10, 0,
         {0x1804, 0x1904}, {R(0x1804, 0), R(0x1904, 0)}},
        {"LDA $1800,X without a crossing", {0xBD, 0x00, 0x18}, 0, 0x04, 0, {0x1804}, {R(0x1804, 0)}},
        {"STA $1800,X reads, then writes", {0x9D, 0x00, 0x18}, 0x5A, 0x04, 0, {0x1804},
         {R(0x1804, 0), W(0x1804, 0x5A)}},
        {"INC $1800 writes old, then new", {0xEE, 0x00, 0x18}, 0, 0, 0, {0x1800},
         {R(0x1800, 0), W(0x1800, 0), W(0x1800, 1)}},
        {"zero page is never a handler", {0xE6, 0x10}, 0, 0, 0, {0x0010}, {}},
    };
    for (const Case& c : cases) {
        DriveBench b;
        for (uint32_t w : c.watched)
            b.watch(w);
        for (size_t i = 0; i < c.code.size(); i++)
            b.poke(0x0300 + uint32_t(i), c.code[i]);
        b.start(0x0300, c.a, c.x, c.y);
        b.step();
        EXPECT_EQ(b.log, c.log) << c.what << ": " << describe(b.log);
    }
}

TEST(DriveCpuBus, DummyReadOfTheUnfixedAddressClearsTheTimerFlag) {
    DriveBench b;
    b.watch(0x1904);                       // the real read lands here
    b.drive->vias[0].regs[ViaIfr] = ViaFlagTimer1;
    b.poke(0x0300, {0xBD, 0xF4, 0x18});    // LDA $18F4,X
    b.start(0x0300, 0, 0x10);
    b.step();
    EXPECT_EQ(b.drive->vias[0].regs[ViaIfr] & ViaFlagTimer1, 0u) << "$1804 is T1C-L";
}

TEST(DriveCpuBus, ShaAndTheWrapPastTheTop) {
    DriveBench b;
    // SHA ($40),Y with the pointer $45F0, Y = $20, A = $33, X = $02.
    b.poke(0x0040, {0xF0, 0x45});
    b.poke(0x0300, {0x93, 0x40});
    b.start(0x0300, 0x33, 0x02, 0x20);
    b.step();
    EXPECT_EQ(b.peek(0x0210), 0x02);
    // LDA $FFF0,X with X = $20 reads $0010 and goes on after itself.
    b.poke(0x0010, 0x66);
    b.poke(0x0300, {0xBD, 0xF0, 0xFF});
    b.start(0x0300, 0, 0x20);
    b.step();
    EXPECT_EQ(b.regs().A, 0x66);
    EXPECT_EQ(b.regs().PC, 0x0303);
    // LDA $nnnn at $FFFE takes its high byte from $0000, goes on at $0001.
    b.poke(0xFFFE, {0xAD, 0x10});
    b.poke(0x0000, 0x03);
    b.poke(0x0310, 0x77);
    b.start(0xFFFE);
    b.step();
    EXPECT_EQ(b.regs().A, 0x77);
    EXPECT_EQ(b.regs().PC, 0x0001);
}

// The stop n cycles ahead: an instruction whose table count is above n + 1
// does not start and the drive ends n cycles short; one that starts ends at
// most a cycle past the stop.
TEST(DriveCpuEarlyStop, InstructionsThatWouldOverrunAreHeldBack) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint32_t n;
        uint32_t endsAfter;     // cycles from the start
        uint16_t pc;
    };
    const Case cases[] = {
        {"LDA abs (4) with 3", {0xAD, 0x00, 0x04}, 3, 4, 0x0303},
        {"LDA abs,X (counts 5) with 3", {0xBD, 0x00, 0x04}, 3, 0, 0x0300},
        {"JMP ($nnnn) (5, counts 6) with 4", {0x6C, 0x80, 0x03}, 4, 0, 0x0300},
        {"JMP ($nnnn) with 5", {0x6C, 0x80, 0x03}, 5, 5, 0x0400},
        {"SAX ($nn,X) (6, counts 8) with 6", {0x83, 0x40}, 6, 0, 0x0300},
        {"SAX ($nn,X) with 7, then a NOP", {0x83, 0x40}, 7, 8, 0x0303},
    };
    for (const Case& c : cases) {
        DriveBench b;
        for (size_t i = 0; i < c.code.size(); i++)
            b.poke(0x0300 + uint32_t(i), c.code[i]);
        b.poke(0x0300 + uint32_t(c.code.size()), {0xEA, 0xEA, 0xEA});
        b.poke(0x0380, {0x00, 0x04});
        b.poke(0x0400, {0xEA, 0xEA});
        b.start(0x0300);
        C1541& d = *b.drive;
        uint32_t start = d.cycle;
        d.runTo(start + c.n);
        EXPECT_EQ(d.cycle - start, c.endsAfter) << c.what;
        EXPECT_EQ(b.regs().PC, c.pc) << c.what;
        if (c.endsAfter == 0) {
            EXPECT_EQ(d.stopcy, driveIdle) << c.what << ": the stop is dropped";
        }
    }
}

// A program of INX at $0300 with the IRQ vector at $0500 (a loop there); an
// interrupt check requested at a cycle of the first instruction. The
// return address pushed says where the interrupt came.
TEST(DriveCpuInterrupts, WhenTheExceptionEventLetsTheInterruptIn) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint8_t sr;
        uint32_t checkAt;       // cycle of the first instruction (1 = its fetch)
        uint16_t pushed;
        uint8_t x;              // INX done before the interrupt
    };
    const Case cases[] = {
        {"LDA abs, raised in cycle 1", {0xAD, 0x00, 0x04}, 0x20, 2, 0x0303, 0},
        {"LDA abs, raised in its last cycle", {0xAD, 0x00, 0x04}, 0x20, 5, 0x0304, 1},
        {"taken branch in page, check in cycle 2", {0xD0, 0x00}, 0x20, 2, 0x0302, 0},
        {"taken branch in page, check in cycle 3", {0xD0, 0x00}, 0x20, 3, 0x0303, 1},
    };
    for (const Case& c : cases) {
        DriveBench b;
        for (size_t i = 0; i < c.code.size(); i++)
            b.poke(0x0300 + uint32_t(i), c.code[i]);
        b.poke(0x0300 + uint32_t(c.code.size()), {0xE8, 0xE8, 0xE8, 0xE8});
        b.poke(0xFFFE, {0x00, 0x05});
        b.poke(0x0500, {0x4C, 0x00, 0x05});
        b.start(0x0300, 0, 0, 0, c.sr);
        C1541& d = *b.drive;
        d.exceptioncy = d.cycle + c.checkAt;
        d.selectNextEvent();
        d.runTo(d.cycle + 30);
        uint16_t pushed = uint16_t(b.peek(0x01FE) | (b.peek(0x01FF) << 8));
        EXPECT_EQ(pushed, c.pushed) << c.what;
        EXPECT_EQ(b.peek(0x01FD) & 0x30, 0x20) << c.what << ": B clear in the pushed status";
        EXPECT_EQ(b.regs().X, c.x) << c.what;
    }
}

// A VIA raising its line while I is clear schedules the check one cycle
// later; CLI with the line high lets one more instruction run.
TEST(DriveCpuInterrupts, ViaLineAndCli) {
    DriveBench b;
    C1541& d = *b.drive;
    b.poke(0x0300, {0x58, 0xE8, 0xE8, 0xE8});      // CLI; INX; INX; INX
    b.poke(0xFFFE, {0x00, 0x05});
    b.poke(0x0500, {0x4C, 0x00, 0x05});
    b.start(0x0300, 0, 0, 0, 0x24);
    d.vias[1].regs[ViaIer] = ViaFlagTimer1;
    d.raiseViaFlag(1, ViaFlagTimer1, d.cycle);
    EXPECT_EQ(d.cpu.irq, 1u);
    EXPECT_EQ(d.exceptioncy, driveIdle) << "I set: no check";
    d.runTo(d.cycle + 30);
    EXPECT_EQ(b.peek(0x01FE) | (b.peek(0x01FF) << 8), 0x0302) << "after the INX that follows CLI";
    EXPECT_EQ(b.regs().PC, 0x0500);
}

TEST(DriveCpu, JamHoldsThePcWhileEventsGoOnUntilReset) {
    DriveBench b;
    C1541& d = *b.drive;
    b.poke(0x0300, 0x02);
    b.start(0x0300);
    uint32_t start = d.cycle;
    d.runTo(start + 100);
    EXPECT_TRUE(d.cpu.mode & ModeJammed);
    EXPECT_EQ(b.regs().PC, 0x0300);
    // One fetch a cycle; held back near the stop like a 7-cycle instruction.
    EXPECT_EQ(d.cycle, start + 95);
    d.runTo(start + 25000);                 // through a frame wrap
    EXPECT_EQ(d.frameCounter, 2u);
    b.poke(0xFFFC, {0x00, 0x04});
    d.reset();
    EXPECT_EQ(d.cpu.mode, 0u);
    EXPECT_EQ(b.regs().PC, 0x0400);
}

TEST(DriveCpu, EarlyStopCountsAreTheNmosCountsWithEveryExtraCycle) {
    EXPECT_EQ(OpcodeCycleTable[0xEA], 2);       // NOP
    EXPECT_EQ(OpcodeCycleTable[0xBD], 5);       // LDA abs,X with the crossing
    EXPECT_EQ(OpcodeCycleTable[0xD0], 4);       // every branch as taken across
    EXPECT_EQ(OpcodeCycleTable[0x6C], 6);
    EXPECT_EQ(OpcodeCycleTable[0x83], 8);
    for (int op : {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2})
        EXPECT_EQ(OpcodeCycleTable[op], 7) << op;
}

}  // namespace

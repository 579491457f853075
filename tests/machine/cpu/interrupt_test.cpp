// Reset, IRQ and NMI as the 6510 takes them: the 7-cycle sequence, the delay
// after CLI, PLP, RTI and a taken branch, NMI taking over an IRQ or BRK, JAM.
#include <gtest/gtest.h>

#include "tests/support/cpu_bench.h"

using namespace cputest;

namespace {

// IRQ handler at $3000, NMI handler at $4000, both NOPs.
struct IrqBench : CpuBench {
    IrqBench() {
        uint32_t* rom = c64->romCells;
        rom[0xFFFA] = 0x00;
        rom[0xFFFB] = 0x40;
        rom[0xFFFE] = 0x00;
        rom[0xFFFF] = 0x30;
        for (uint32_t a = 0x3000; a < 0x3040; a++)
            poke(a, 0xEA);
        for (uint32_t a = 0x4000; a < 0x4040; a++)
            poke(a, 0xEA);
    }
    // An interrupt check due in cycle k of the next instruction.
    void checkInCycle(uint32_t k) {
        c64->exceptioncy = c64->cycle + k;
        c64->nextEvent();
    }
    // Runs until the instruction in progress n cycles from now has ended.
    void runFor(uint32_t n) { c64->runUntil(c64->cycle + n); }
    // What the last sequence pushed, found from the current stack pointer.
    uint16_t pushedPc() const {
        uint32_t sp = regs().SP;
        return uint16_t(peek(0x100 + ((sp + 2) & 0xFF)) | (peek(0x100 + ((sp + 3) & 0xFF)) << 8));
    }
    uint8_t pushedStatus() const { return peek(0x100 + ((regs().SP + 1) & 0xFF)); }
};

}  // namespace

TEST(Interrupts, ResetReadsTheVectorAndClearsRegisters) {
    IrqBench b;
    b.c64->romCells[0xFFFC] = 0x00;
    b.c64->romCells[0xFFFD] = 0x20;
    b.poke(0x2000, 0xEA);
    b.c64->cpu.setRegisters(1, 2, 3, 0xC3, 0x10, 0x1234);
    ASSERT_TRUE(b.c64->cpu.requests & RequestReset);
    EXPECT_EQ(b.step(), 2u + 2u);              // two vector reads, then one NOP
    CpuRegisters r = b.regs();
    EXPECT_EQ(r.PC, 0x2001);
    EXPECT_EQ(r.A | r.X | r.Y, 0);
    EXPECT_EQ(r.SP, 0xFF);
    EXPECT_EQ(r.SR, 0x36);
}

TEST(Interrupts, IrqSequenceTakesSevenCyclesAndPushesStatusWithoutB) {
    IrqBench b;
    b.poke(0x2000, 0xEA);
    b.watch(0x2001, 0xEA);
    b.start(0x2000, 0, 0, 0, 0x20);
    b.c64->cpu.irq = 1;
    b.checkInCycle(1);
    uint32_t c0 = b.c64->cycle;
    b.runFor(2 + 7);
    EXPECT_EQ(b.c64->cycle, c0 + 9);
    EXPECT_EQ(b.regs().PC, 0x3000);
    EXPECT_EQ(b.pushedPc(), 0x2001);
    EXPECT_EQ(b.pushedStatus(), 0x20);
    EXPECT_TRUE(b.regs().SR & 0x04);
    EXPECT_EQ(b.c64->cpu.irqUnmasked, 0u);
    // Two dummy reads at PC, no fetch.
    EXPECT_EQ(b.log, (std::vector<Access>{{'R', 0x2001, 0xEA, 0}, {'R', 0x2001, 0xEA, 0}}))
        << describe(b.log);
}

TEST(Interrupts, DelayAfterClearingI) {
    struct Case {
        const char* what;
        std::initializer_list<uint8_t> code;
        uint16_t pushed;
    };
    // After CLI and PLP one more instruction runs; after RTI none.
    const Case cases[] = {
        {"CLI", {0x58, 0xEA, 0xEA, 0xEA}, 0x2002},
        {"PLP", {0x28, 0xEA, 0xEA, 0xEA}, 0x2002},
        {"RTI", {0x40}, 0x2500},
    };
    for (const Case& c : cases) {
        IrqBench b;
        b.poke(0x2000, c.code);
        b.poke(0x01FD, {0x20, 0x00, 0x25});     // status I = 0, return $2500
        b.poke(0x2500, {0xEA, 0xEA});
        b.start(0x2000, 0, 0, 0, 0x24, 0xFC);
        b.c64->cpu.irq = 1;
        b.runFor(20);
        EXPECT_EQ(b.pushedPc(), c.pushed) << c.what;
    }
}

TEST(Interrupts, TakenBranchWithinThePageDelaysACheckRaisedInItsLastCycle) {
    struct Case {
        uint32_t cycle;
        uint16_t pushed;
    };
    const Case cases[] = {{2, 0x2004}, {3, 0x2005}};
    for (const Case& c : cases) {
        IrqBench b;
        b.poke(0x2000, {0xD0, 0x02, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA});    // BNE +2
        b.start(0x2000, 0, 0, 0, 0x20);
        b.c64->cpu.irq = 1;
        b.checkInCycle(c.cycle);
        b.runFor(20);
        EXPECT_EQ(b.pushedPc(), c.pushed) << "check in cycle " << c.cycle;
    }
}

TEST(Interrupts, NmiDuringTheFirstCyclesTakesOverAnIrq) {
    IrqBench b;
    b.poke(0x2000, 0xEA);
    b.watch(0x2001, 0xEA);
    b.onAccess = [&b](const Access& a) {
        if (a.kind == 'R' && a.address == 0x2001) {
            b.c64->cpu.nmi = 1;
            b.c64->cpu.nmiArmed = 0;
        }
    };
    b.start(0x2000, 0, 0, 0, 0x20);
    b.c64->cpu.irq = 1;
    b.checkInCycle(1);
    b.runFor(2 + 7);
    EXPECT_EQ(b.regs().PC, 0x4000);
    EXPECT_EQ(b.pushedPc(), 0x2001);
    EXPECT_EQ(b.pushedStatus() & 0x10, 0);
    EXPECT_EQ(b.c64->cpu.nmi, 0u);
}

TEST(Interrupts, NmiDuringBrkTakesTheNmiVectorWithBSet) {
    IrqBench b;
    b.poke(0x2000, 0x00);
    b.watch(0x2001, 0x00);
    b.onAccess = [&b](const Access& a) {
        if (a.kind == 'R' && a.address == 0x2001)
            b.c64->cpu.nmi = 1;
    };
    b.start(0x2000, 0, 0, 0, 0x24);
    EXPECT_EQ(b.step(), 7u);
    EXPECT_EQ(b.regs().PC, 0x4000);
    EXPECT_EQ(b.pushedPc(), 0x2002);
    EXPECT_EQ(b.pushedStatus() & 0x30, 0x30);
}

TEST(Interrupts, BrkPushesReturnAddressPlusTwoAndSetsI) {
    IrqBench b;
    b.poke(0x2000, {0x00, 0xFF});
    b.start(0x2000, 0, 0, 0, 0x20);
    EXPECT_EQ(b.step(), 7u);
    EXPECT_EQ(b.regs().PC, 0x3000);
    EXPECT_EQ(b.pushedPc(), 0x2002);
    EXPECT_EQ(b.pushedStatus(), 0x30);
    EXPECT_TRUE(b.regs().SR & 0x04);
}

TEST(Interrupts, JamHoldsOneFetchPerCycleAndDiscardsInterrupts) {
    IrqBench b;
    b.poke(0x2000, 0x02);
    b.start(0x2000, 0, 0, 0, 0x20);
    b.c64->cpu.irq = 1;
    b.checkInCycle(1);
    uint32_t c0 = b.c64->cycle;
    b.runFor(5);
    EXPECT_EQ(b.c64->cycle, c0 + 5);
    EXPECT_EQ(b.regs().PC, 0x2000);
    EXPECT_EQ(b.regs().SP, 0xFF);
    EXPECT_TRUE(b.c64->cpu.getMode() & ModeJammed);
    EXPECT_EQ(b.c64->cpu.requests & RequestInterrupt, 0u);
    // Clearing the jam lets the program go on.
    b.poke(0x2000, 0xEA);
    b.c64->cpu.clearModeBits(ModeJammed);
    b.step();
    EXPECT_EQ(b.regs().PC, 0x2001);
}

TEST(Interrupts, PushedProgramCounterIsReducedToBytes) {
    IrqBench b;
    // RAM at the top (port value 5); LDA #imm at $FFFF leaves PC past $FFFF
    // when the interrupt is taken.
    b.c64->mos6510ddr = 0x2F;
    b.c64->mos6510out = 0x35;
    b.c64->updateCassetteSense();
    b.poke(0xFFFF, 0xA9);
    b.start(0xFFFF, 0, 0, 0, 0x20);
    b.c64->cpu.irq = 1;
    b.checkInCycle(1);
    b.runFor(2 + 7);
    EXPECT_EQ(b.c64->ramCells[0x01FF], 0x00u);
    EXPECT_EQ(b.c64->ramCells[0x01FE], 0x01u);
    for (uint32_t a = 0; a < 0x10000; a++)
        ASSERT_LE(b.c64->ramCells[a], 0xFFu) << std::hex << a;
}

TEST(Interrupts, StoredStatusAlwaysHasBits4And5) {
    IrqBench b;
    b.poke(0x2000, 0x28);          // PLP
    b.poke(0x01FF, 0x00);
    b.start(0x2000, 0, 0, 0, 0x24, 0xFE);
    b.step();
    EXPECT_EQ(b.regs().SR, 0x30);
}

namespace {

// An IRQ source as the CIAs behave: raises the line at its event and
// schedules the check for the next cycle while I is clear.
uint32_t raiseIrqEvent(C64& m) {
    uint32_t now = m.eventcy;
    m.cpu.irq = 1;
    if (m.cpu.irqUnmasked)
        m.exceptioncy = now + 1;
    m.reu.cy = idleEvent;
    return m.chainNextEvent(now);
}

}  // namespace

TEST(Interrupts, IrqArrivingDuringSeiAndCli) {
    struct Case {
        uint32_t cycle;     // of SEI (1, 2), of CLI (3, 4)
        uint16_t pushed;
    };
    // SEI polls in its first cycle; an IRQ raised in its second waits until
    // one instruction after CLI.
    const Case cases[] = {{1, 0x2001}, {2, 0x2003}, {3, 0x2003}, {4, 0x2003}};
    for (const Case& c : cases) {
        IrqBench b;
        b.poke(0x2000, {0x78, 0x58, 0xEA, 0xEA, 0xEA, 0xEA});     // SEI; CLI; NOP...
        b.start(0x2000, 0, 0, 0, 0x20);
        C64& m = *b.c64;
        m.eventHandlerTable[uint32_t(EventType::Reu)] = raiseIrqEvent;
        m.reu.cy = m.cycle + c.cycle;
        m.nextEvent();
        b.runFor(20);
        EXPECT_EQ(b.pushedPc(), c.pushed) << "IRQ raised in cycle " << c.cycle;
    }
}

// Where a run ends must not move an interrupt: stopping after a taken branch
// (or BRK) keeps a check raised in its last cycles for after the next
// instruction, as in one unbroken run.
TEST(Interrupts, RunBoundaryAfterABranchDoesNotAdvanceTheInterrupt) {
    for (bool stepped : {false, true}) {
        IrqBench b;
        b.poke(0x2000, {0xD0, 0x02, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA});    // BNE +2
        b.start(0x2000, 0, 0, 0, 0x20);
        b.c64->cpu.irq = 1;
        b.checkInCycle(3);
        if (stepped) {
            EXPECT_EQ(b.step(), 3u);                   // the branch alone
            EXPECT_EQ(b.regs().PC, 0x2004);
        }
        b.runFor(20);
        EXPECT_EQ(b.pushedPc(), 0x2005) << (stepped ? "stepped" : "one run");
    }
    IrqBench b;
    b.poke(0x2000, 0x00);                              // BRK to $3000
    b.start(0x2000, 0, 0, 0, 0x20);
    b.c64->cpu.irq = 1;
    b.checkInCycle(7);                                 // after BRK's own clear
    EXPECT_EQ(b.step(), 7u);
    EXPECT_EQ(b.regs().PC, 0x3000);
    b.runFor(20);
    // Served after the handler's first instruction, not before it.
    EXPECT_EQ(b.pushedPc(), 0x3001);
}

// ROM traps: a trapped KERNAL entry calls the TrapCallBack, which either does
// the routine's work (the routine returns at once) or lets the ROM run.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/cpu_bench.h"

using namespace cputest;

namespace {

class RecordingTrap : public TrapCallBack {
public:
    explicit RecordingTrap(std::initializer_list<uint32_t> addresses) {
        for (uint32_t a : addresses)
            trapAddresses[trapCount++] = a;
    }
    int onTrap(CpuRegisters* r) override {
        calls.push_back(r->PC);
        if (acknowledge)
            acknowledge->cpu.irq = 0;       // the IRQ source is served
        sawStatus = r->SR;
        if (!serve)
            return 0;
        r->A = 0x42;
        r->SR = uint8_t(r->SR | 0x01);     // carry set as a routine's result
        return 1;
    }
    std::vector<uint32_t> calls;
    uint8_t sawStatus = 0;
    int serve = 1;
    C64* acknowledge = nullptr;
};

// ROM at $FFD5: INX, RTS; the program at $2000: JSR $FFD5, NOP.
struct TrapBench : CpuBench {
    TrapBench() {
        c64->romCells[0xFFD5] = 0xE8;
        c64->romCells[0xFFD6] = 0x60;
        c64->romCells[0xFFD2] = 0x60;
        poke(0x2000, {0x20, 0xD5, 0xFF, 0xEA, 0xEA, 0xEA});
        start(0x2000);
    }
    // Runs until PC is back in the program after the JSR.
    void runCall() {
        for (int i = 0; i < 40 && regs().PC != 0x2003; i++)
            step();
    }
};

}  // namespace

TEST(RomTraps, ServedRoutineReturnsWithTheHandlersRegisters) {
    TrapBench b;
    RecordingTrap trap{0xFFD5};
    b.c64->installRomTraps(&trap);
    b.runCall();
    CpuRegisters r = b.regs();
    EXPECT_EQ(r.PC, 0x2003);
    EXPECT_EQ(r.A, 0x42);
    EXPECT_EQ(r.SR & 0x01, 0x01);
    EXPECT_EQ(r.X, 0);                          // the ROM's INX did not run
    EXPECT_EQ(trap.calls, (std::vector<uint32_t>{0xFFD5}));
    EXPECT_EQ(trap.sawStatus & 0x30, 0x30);
}

TEST(RomTraps, DeclinedRoutineRunsTheRom) {
    TrapBench b;
    RecordingTrap trap{0xFFD5};
    trap.serve = 0;
    b.c64->installRomTraps(&trap);
    b.runCall();
    EXPECT_EQ(b.regs().PC, 0x2003);
    EXPECT_EQ(b.regs().X, 1);
    EXPECT_EQ(trap.calls.size(), 1u);
}

TEST(RomTraps, TrapWithoutAHandlerRunsTheRom) {
    TrapBench b;
    for (TagMap& map : b.c64->tagMaps)
        map.tags[0xFFD5] = TagTrap;
    b.runCall();
    EXPECT_EQ(b.regs().PC, 0x2003);
    EXPECT_EQ(b.regs().X, 1);
}

TEST(RomTraps, DataReadsAndRamConfigurationsDoNotTrap) {
    TrapBench b;
    RecordingTrap trap{0xFFD5};
    b.c64->installRomTraps(&trap);
    b.poke(0x2100, {0xAD, 0xD5, 0xFF});         // LDA $FFD5
    b.start(0x2100);
    b.step();
    EXPECT_EQ(b.regs().A, 0xE8);
    EXPECT_TRUE(trap.calls.empty());
    // With the KERNAL banked out (port value 5) $FFD5 is RAM.
    EXPECT_EQ(b.c64->tagMaps[4].tags[0xFFD5], TagRam);
    EXPECT_EQ(b.c64->tagMaps[6].tags[0xFFD5], TagTrap);
}

TEST(RomTraps, InstallingAnotherListRemovesTheFirst) {
    TrapBench b;
    RecordingTrap first{0xFFD5};
    RecordingTrap second{0xFFD2};
    b.c64->installRomTraps(&first);
    b.c64->installRomTraps(&second);
    EXPECT_EQ(b.c64->tagMaps[6].tags[0xFFD5], TagRom);
    EXPECT_EQ(b.c64->tagMaps[6].tags[0xFFD2], TagTrap);
    b.c64->removeRomTraps();
    EXPECT_EQ(b.c64->tagMaps[6].tags[0xFFD2], TagRom);
    EXPECT_EQ(b.c64->trapCallBack, nullptr);
}

TEST(RomTraps, ResetDropsTheTagsUntilInstalledAgain) {
    TrapBench b;
    RecordingTrap trap{0xFFD5};
    b.c64->installRomTraps(&trap);
    b.c64->hardReset();
    EXPECT_EQ(b.c64->tagMaps[6].tags[0xFFD5], TagRom);
    EXPECT_EQ(b.c64->trapCallBack, &trap);
}

// An interrupt taken between the trap and the re-fetch of its address must
// not take the pending return, even when its handler meets another trap.
TEST(RomTraps, InterruptBetweenTrapAndRefetchKeepsThePendingReturn) {
    TrapBench b;
    C64& m = *b.c64;
    RecordingTrap trap{0xFFD5, 0xFFD2};
    m.installRomTraps(&trap);
    trap.acknowledge = &m;
    m.romCells[0xFFFE] = 0x00;
    m.romCells[0xFFFF] = 0x30;
    b.poke(0x3000, {0x20, 0xD2, 0xFF, 0x40});   // IRQ: JSR $FFD2; RTI
    b.start(0x2000, 0, 0, 0, 0x20);
    b.step();                                   // JSR $FFD5
    ASSERT_EQ(b.regs().PC, 0xFFD5);
    m.cpu.irq = 1;
    m.exceptioncy = m.cycle + 1;                // due in the trap's fetch cycle
    m.nextEvent();
    b.runCall();
    EXPECT_EQ(b.regs().PC, 0x2003);
    EXPECT_EQ(trap.calls, (std::vector<uint32_t>{0xFFD5, 0xFFD2}));
    EXPECT_EQ(b.regs().X, 0);
    EXPECT_EQ(b.regs().A, 0x42);
}

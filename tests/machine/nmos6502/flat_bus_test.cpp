// The NMOS 6502 core away from the C64: on a flat 64 KiB RAM bus with the
// drive-style choices (an early stop before an instruction, D, I and V kept
// in the processor object, no NMI, zero page and stack as plain cells) it
// runs the public functional and decimal-mode test programs to their pass
// report, and reads V set from outside during a run.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "machine/nmos6502/nmos6502.h"
#include "tests/support/cpu_test_programs.h"
#include "tests/support/test_roms.h"

namespace {

struct FlatProcessor {
    CpuRegisters registers;
    nmos6502::StatusFlags flags;
    uint32_t requests = 0;
    uint32_t mode = 0;
    uint32_t irq = 0;
    uint32_t nmi = 0;
    uint32_t irqUnmasked = 0;
    uint32_t nmiArmed = 1;
    std::vector<uint32_t> ram = std::vector<uint32_t>(0x10000);
    uint64_t cycles = 0;
    uint64_t cycleBudget = 0;
    uint32_t stopAt = 0x10000;                  // an address the run stops before
    int report = -1;                            // the last byte written to the report address
    std::function<void(FlatProcessor&)> onCycle;    // runs at every bus cycle
};

struct FlatBus {
    using Processor = FlatProcessor;
    static constexpr bool earlyStop = true;
    static constexpr bool flagsInProcessor = true;
    static constexpr bool hasNmi = false;
    static constexpr bool romTraps = false;
    static constexpr bool nopZeroPageThroughMap = false;
    static constexpr bool latchesOpcode = false;
    static constexpr bool holdsInterruptOverStop = false;

    FlatBus(FlatProcessor& processor, uint32_t cycles) : cpu(processor), countdown(cycles) {}

    void tick() {
        cpu.cycles++;
        if (cpu.onCycle)
            cpu.onCycle(cpu);
    }
    void tickRead() { tick(); }
    void tickWrite() { tick(); }
    uint32_t fetch(uint32_t address) { return cpu.ram[address & 0xFFFF]; }
    uint32_t read(uint32_t address) { return cpu.ram[address & 0xFFFF]; }
    void write(uint32_t address, uint32_t value) {
        cpu.ram[address & 0xFFFF] = value & 0xFF;
        if ((address & 0xFFFF) == cpuprograms::reportAddress)
            cpu.report = int(value & 0xFF);
    }
    void dummyRead(uint32_t) {}
    void dummyWrite(uint32_t, uint32_t) {}
    uint32_t zpRead(uint32_t z) { return cpu.ram[z]; }
    void zpWrite(uint32_t z, uint32_t value) { cpu.ram[z] = value & 0xFF; }
    void zpDummyWrite(uint32_t, uint32_t) {}
    uint32_t stackRead(uint32_t address) { return cpu.ram[address]; }
    void stackWrite(uint32_t address, uint32_t value) { cpu.ram[address] = value; }
    void requestInterruptCheck() {}
    nmos6502::StatusFlags& processorFlags() { return cpu.flags; }
    // The run ends before the next instruction once the program reported,
    // its cycle budget is spent or it reached the stop address.
    bool stopsBeforeInstruction(uint32_t pc) const {
        return cpu.report >= 0 || cpu.cycles >= cpu.cycleBudget || pc == cpu.stopAt;
    }

    FlatProcessor& cpu;
    uint32_t countdown;
};

using FlatCore = nmos6502::Core<FlatBus>;

// What the programs need of the C64's KERNAL: CHROUT returns at once, and
// the IRQ/BRK vector pushes A, X, Y and goes through $0316 for BRK, $0314
// for IRQ, as the KERNAL's entry does.
void installKernalStubs(FlatProcessor& p) {
    p.ram[cpuprograms::chroutAddress] = 0x60;      // RTS
    uint32_t at = cpuprograms::irqEntryAddress;
    for (uint8_t b : cpuprograms::irqEntry)
        p.ram[at++] = b;
    p.ram[0xFFFE] = uint8_t(cpuprograms::irqEntryAddress);
    p.ram[0xFFFF] = uint8_t(cpuprograms::irqEntryAddress >> 8);
}

void expectProgramPasses(const char* file, uint64_t cycleBudget) {
    std::vector<uint8_t> prg;
    VRN_REQUIRE_TESTDATA(file, prg);
    FlatProcessor p;
    installKernalStubs(p);
    uint32_t at = cpuprograms::loadAddress(prg);
    for (uint32_t n = 0; n < cpuprograms::bodySize(prg); n++)
        p.ram[(at + n) & 0xFFFF] = cpuprograms::body(prg)[n];
    p.registers.PC = cpuprograms::startAddress;
    p.registers.SP = 0xFF;
    p.registers.SR = 0x24;
    p.cycleBudget = cycleBudget;
    FlatCore core(p, 1);
    core.runInstructions();
    EXPECT_EQ(p.report, cpuprograms::passed)
        << file << ": PC $" << std::hex << p.registers.PC << " after " << std::dec << p.cycles
        << " cycles";
}

}  // namespace

TEST(Nmos6502Core, RunsTheFunctionalTestOnAFlatBus) {
    expectProgramPasses(cpuprograms::FunctionalTest, 400'000'000);
}

TEST(Nmos6502Core, RunsTheDecimalModeTestOnAFlatBus) {
    expectProgramPasses(cpuprograms::DecimalTest, 400'000'000);
}

// With the flags in the processor object, V set there from outside in the
// middle of a run (as the drive's head does at every byte) ends a BVC loop.
TEST(Nmos6502Core, OverflowSetFromOutsideDuringARunIsSeen) {
    FlatProcessor p;
    const uint8_t program[] = {0xB8, 0x50, 0xFE, 0xE8};   // CLV; BVC *; INX
    for (uint32_t n = 0; n < sizeof program; n++)
        p.ram[0x0200 + n] = program[n];
    p.registers.PC = 0x0200;
    p.registers.SR = 0x24;
    p.cycleBudget = 1000;
    p.stopAt = 0x0204;
    p.onCycle = [](FlatProcessor& q) {
        if (q.cycles == 100)
            q.flags.vw = 0x80;
    };
    FlatCore core(p, 1);
    core.runInstructions();
    EXPECT_EQ(p.registers.PC, 0x0204) << "the loop ended and INX ran";
    EXPECT_EQ(p.registers.X, 1);
    EXPECT_TRUE(p.registers.SR & 0x40);
    EXPECT_LT(p.cycles, 110u);
}

// The public NMOS 6502 functional test and the decimal-mode test, run as the
// C64 programs they are: injected at their load address, started at 2061
// with the stock ROMs banked in. They print through CHROUT ($FFD2), which a
// ROM trap serves here, and report by writing $00 (pass) or $FF (fail) to
// $D7FF, which the bench watches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cpu_bench.h"
#include "tests/support/cpu_test_programs.h"
#include "tests/support/test_roms.h"

using namespace cputest;

namespace {

class ChroutTrap : public TrapCallBack {
public:
    ChroutTrap() {
        trapCount = 1;
        trapAddresses[0] = cpuprograms::chroutAddress;
    }
    int onTrap(CpuRegisters* r) override {
        printed += char(r->A);
        return 1;
    }
    std::string printed;
};

bool loadRoms(C64& c64) {
    static const struct { const char* name; uint32_t address; } roms[] = {
        {"kernal.rom", 0xE000}, {"basic.rom", 0xA000}, {"char.rom", 0xD000}};
    for (const auto& r : roms) {
        std::vector<uint8_t> bytes;
        if (!vrntest::readRom(r.name, bytes))
            return false;
        c64.loadRom(r.address, uint32_t(bytes.size()), bytes.data());
    }
    return true;
}

// Runs the program until it writes $D7FF; returns that value (-1: no report
// within the cycle budget).
int runProgram(CpuBench& b, const std::vector<uint8_t>& prg, ChroutTrap& trap, int frames) {
    b.c64->writeRam(cpuprograms::loadAddress(prg), cpuprograms::bodySize(prg), cpuprograms::body(prg));
    b.c64->installRomTraps(&trap);
    b.watch(cpuprograms::reportAddress);
    b.start(cpuprograms::startAddress);
    for (int frame = 0; frame < frames; frame++) {
        b.c64->runUntil(0);
        for (const Access& a : b.log) {
            if (a.kind == 'W' && a.address == cpuprograms::reportAddress)
                return int(a.value);
        }
        if (b.c64->cpu.getMode() & ModeJammed)
            return -2;
    }
    return -1;
}

void expectProgramPasses(const char* file) {
    std::vector<uint8_t> prg;
    VRN_REQUIRE_TESTDATA(file, prg);
    CpuBench b;
    ASSERT_TRUE(loadRoms(*b.c64));
    ChroutTrap trap;
    int result = runProgram(b, prg, trap, 20000);
    CpuRegisters r = b.regs();
    EXPECT_EQ(result, cpuprograms::passed) << file << ": PC $" << std::hex << r.PC << ", printed: " << trap.printed;
}

}  // namespace

TEST(CpuPrograms, NmosFunctionalTestPasses) {
    VRN_REQUIRE_ROMS();
    expectProgramPasses(cpuprograms::FunctionalTest);
}

TEST(CpuPrograms, DecimalModeTestPasses) {
    VRN_REQUIRE_ROMS();
    expectProgramPasses(cpuprograms::DecimalTest);
}

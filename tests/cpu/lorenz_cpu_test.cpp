// The processor programs of the public Lorenz test suite, run on the whole
// machine as a user would: boot to BASIC, put the program in memory, type
// RUN. A program that passes ends by loading the next one, so reaching the
// KERNAL's LOAD ($FFD5, trapped here) is a pass; one that fails prints its
// findings and waits for a key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/c64.h"
#include "tests/support/test_roms.h"

namespace {

class LoadTrap : public TrapCallBack {
public:
    LoadTrap() {
        trapCount = 1;
        trapAddresses[0] = 0xFFD5;
    }
    int onTrap(CpuRegisters*) override {
        reached = 1;
        return 1;
    }
    int reached = 0;
};

std::string screenText(const C64& c64) {
    std::string s;
    for (int n = 0; n < 40 * 25; n++) {
        uint32_t c = c64.ramCells[0x400 + n] & 0x7F;
        char ch = char(c < 32 ? c + 64 : c);
        if (ch == ' ' && !s.empty() && s.back() == ' ')
            continue;
        s += ch;
    }
    return s;
}

class LorenzCpu : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(LorenzCpu, ProgramReachesTheNextLoad) {
    VRN_REQUIRE_ROMS();
    std::vector<uint8_t> prg;
    VRN_REQUIRE_TESTDATA(std::string("lorenz-2.15/") + GetParam() + ".prg", prg);
    ASSERT_GT(prg.size(), 2u);
    auto c64 = std::make_unique<C64>();
    static const struct { const char* name; uint32_t address; } roms[] = {
        {"kernal.rom", 0xE000}, {"basic.rom", 0xA000}, {"char.rom", 0xD000}};
    for (const auto& r : roms) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(vrntest::readRom(r.name, bytes));
        c64->loadRom(r.address, uint32_t(bytes.size()), bytes.data());
    }
    c64->hardReset();
    for (int f = 0; f < 150; f++)
        c64->runUntil(0);
    ASSERT_NE(screenText(*c64).find("READY."), std::string::npos) << screenText(*c64);

    uint32_t load = prg[0] | (prg[1] << 8);
    uint32_t end = load + uint32_t(prg.size() - 2);
    c64->writeRam(load, uint32_t(prg.size() - 2), prg.data() + 2);
    const uint8_t endPointer[2] = {uint8_t(end), uint8_t(end >> 8)};
    for (uint32_t pointer : {0x2Du, 0x2Fu, 0x31u, 0xAEu})     // end of program and variables
        c64->writeRam(pointer, 2, endPointer);
    const uint8_t run[4] = {'R', 'U', 'N', 13};
    c64->writeRam(0x0277, 4, run);                           // keyboard buffer
    const uint8_t count = 4;
    c64->writeRam(0x00C6, 1, &count);

    LoadTrap trap;
    c64->installRomTraps(&trap);
    for (int f = 0; f < 6000 && !trap.reached; f++)
        c64->runUntil(0);
    EXPECT_TRUE(trap.reached) << GetParam() << ": " << screenText(*c64);
}

INSTANTIATE_TEST_SUITE_P(Programs, LorenzCpu,
                         ::testing::Values("alrb", "ancb", "aneb", "arrb", "lxab", "sbxb",
                                           "sbcb-eb", "lasay", "shaay", "shaiy", "shsay",
                                           "shxay", "shyax", "insiy", "rraix", "branchwrap",
                                           "cputiming", "cpuport", "mmufetch", "jmpi", "brkn",
                                           "rtin", "nmi", "irq"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

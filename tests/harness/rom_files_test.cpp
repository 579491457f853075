// The test harness finds the stock ROMs and the public test programs where the
// README says, and refuses to pass silently in CI when they are missing.
#include "tests/support/test_roms.h"

#include <vector>

TEST(RomFiles, StockRomsHaveTheirChipSizes) {
    VRN_REQUIRE_ROMS();
    struct Case { const char* name; size_t size; };
    const Case cases[] = {{"kernal.rom", 8192}, {"basic.rom", 8192}, {"char.rom", 4096}, {"c1541.rom", 16384}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(vrntest::readRom(c.name, bytes)) << c.name;
        EXPECT_EQ(bytes.size(), c.size) << c.name;
    }
}

TEST(RomFiles, TestProgramsCarryALoadAddress) {
    std::vector<uint8_t> prg;
    VRN_REQUIRE_TESTDATA("cpu/6502_functional_test.prg", prg);
    ASSERT_GE(prg.size(), 2u);
    EXPECT_EQ(prg[0] | prg[1] << 8, 0x0801);  // a BASIC SYS line
}

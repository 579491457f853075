// The SID inside the machine: 6510 code writing the SID registers through
// the register glue, the samples taken once per frame as the sound output
// does.
#include <gtest/gtest.h>

#include "sid_fixture.h"
#include "tests/support/test_roms.h"
#include "tests/support/headless_machine.h"

namespace {

// Boots to READY, then starts the code at $C000 with the screen blanked (no
// bad lines steal cycles) and interrupts off.
std::unique_ptr<C64> startProgram(const std::vector<uint8_t>& code) {
    auto m = std::make_unique<C64>();
    headless::loadRoms(*m, vrntest::romFolder());
    headless::bootToReady(*m);
    const uint8_t blank[] = {0x78, 0xA9, 0x0B, 0x8D, 0x11, 0xD0};   // SEI; LDA #$0B; STA $D011
    std::vector<uint8_t> program(blank, blank + sizeof blank);
    program.insert(program.end(), code.begin(), code.end());
    m->writeRam(0xC000, uint32_t(program.size()), program.data());
    CpuRegisters r;
    m->getCpuRegisters(&r);
    r.PC = 0xC000;
    m->setCpuRegisters(r);
    return m;
}

std::vector<int16_t> frames(C64& m, int count) {
    std::vector<int16_t> all, buffer(4096);
    for (int f = 0; f < count; f++) {
        m.runUntil(0);
        int n = m.takeSoundSamples(buffer.data());
        all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
    return all;
}

} // namespace

TEST(SidMachine, VolumeWritesFromTheProcessorPlayASquareWave) {
    VRN_REQUIRE_ROMS();
    // loop: LDA #$0F; STA $D418; LDX #100; DEX; BNE *-1;
    //       LDA #$00; STA $D418; LDX #100; DEX; BNE *-1; JMP loop
    // = 2 x (2 + 4 + 2 + 5 x 100 - 1) + 3 = 1,017 cycles per period.
    const std::vector<uint8_t> code = {0xA9, 0x0F, 0x8D, 0x18, 0xD4, 0xA2, 100, 0xCA, 0xD0, 0xFD,
                                       0xA9, 0x00, 0x8D, 0x18, 0xD4, 0xA2, 100, 0xCA, 0xD0, 0xFD,
                                       0x4C, 0x06, 0xC0};
    auto m = startProgram(code);
    frames(*m, 2);
    std::vector<int16_t> x = frames(*m, 50);
    ASSERT_GT(x.size(), 40000u);
    int changes = 0;
    for (size_t i = 0; i < x.size(); i++) {
        ASSERT_TRUE(x[i] == -16384 || x[i] == -8191) << i << ": " << x[i];
        if (i && x[i] != x[i - 1]) changes++;
    }
    // 50 frames of 19,656 cycles: 966.4 periods, two level changes each.
    EXPECT_NEAR(changes, 2 * 50 * 19656 / 1017.0, 3);
}

TEST(SidMachine, ATriangleProgrammedByTheProcessorHasItsPitch) {
    VRN_REQUIRE_ROMS();
    // Voice 1: frequency $1D45, attack/decay 0, sustain 15, triangle with
    // gate; volume 15; then wait forever.
    const std::vector<uint8_t> code = {
        0xA9, 0x45, 0x8D, 0x00, 0xD4, 0xA9, 0x1D, 0x8D, 0x01, 0xD4, 0xA9, 0x00, 0x8D, 0x05, 0xD4,
        0xA9, 0xF0, 0x8D, 0x06, 0xD4, 0xA9, 0x11, 0x8D, 0x04, 0xD4, 0xA9, 0x0F, 0x8D, 0x18, 0xD4,
        0x4C, 0x24, 0xC0};
    auto m = startProgram(code);
    frames(*m, 5);
    std::vector<int16_t> x = frames(*m, 50);
    double seconds = 50 * 19656 / 985248.0;
    double expected = 0x1D45 * 985248.0 / 16777216.0;
    EXPECT_NEAR(sidtest::zeroCrossings(x) / 2.0 / seconds, expected, expected * 0.005);
    EXPECT_EQ(m->sid.readEnv3(), 0);            // voice 3 never started
    EXPECT_EQ(m->sid.enveOut[0], 255);
}

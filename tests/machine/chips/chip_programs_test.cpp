// The chips as measured by small 6502 programs of their own (the .asm files
// here, each described at its top), run on the whole machine from several
// power-on seeds: the IRQ input as a level, the handler's first instruction
// before a late NMI (after an IRQ and after BRK), the SH stores under the
// VIC-II's DMA, CIA1's interrupt control register around underflows and the
// time-of-day clock's hours and alarm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_machine.h"
#include "tests/support/test_roms.h"

namespace {

constexpr uint32_t Seeds[] = {1, 2, 3, 0xC0FFEE};

struct Measured {
    std::vector<uint8_t> results;   // $C000-$C0FF
    std::vector<uint8_t> layout;    // $C100-$C1FF
};

// Boots a machine powered on with the seed, runs the program and returns
// what it left; false (with a failure) when it could not run to its end.
bool measure(const std::string& name, uint32_t seed, Measured& out, int sidModel = SidModel6581) {
    std::vector<uint8_t> prg;
    if (!headless::readFileBytes(std::string(VRN_CHIP_PROGRAMS) + "/" + name + ".prg", prg)) {
        ADD_FAILURE() << name << ".prg was not built";
        return false;
    }
    auto m = std::make_unique<C64>(seed);
    m->sid.setModel(sidModel);
    if (!headless::loadRoms(*m, vrntest::romFolder())) return false;
    headless::WriteWatch watch(*m, 0xD7FF);
    if (headless::bootToReady(*m) < 0 || !headless::injectAndRun(*m, prg)) return false;
    uint64_t cycles = 0;
    int result = headless::runUntilWrite(*m, watch, 985248ull * 20, cycles);
    EXPECT_EQ(result, 0) << name << " did not finish (seed " << seed << ")";
    if (result != 0) return false;
    out.results.assign(m->ramCells + 0xC000, m->ramCells + 0xC100);
    out.layout.assign(m->ramCells + 0xC100, m->ramCells + 0xC200);
    return true;
}

#define VRN_REQUIRE_PROGRAMS() VRN_REQUIRE_PROGRAM(VRN_CHIP_PROGRAMS, "tod")

}  // namespace

// IRQ asserted at a swept time before LSR $DC0D (read in cycle 4 of 6): 'B'
// taken before the LSR, '-' not at all, 'A' after it. A level input that is
// let go in cycle 4 is not taken after the LSR: six delays in a row give no
// IRQ (asserted from the cycle before the LSR to its read cycle), where a
// latched request would have given one after the LSR for five of them.
TEST(ChipPrograms, IrqLineLetGoBeforeTheNextToLastCycleCancelsTheInterrupt) {
    VRN_REQUIRE_PROGRAMS();
    for (uint32_t seed : Seeds) {
        Measured m;
        if (!measure("irq_level", seed, m)) return;
        const uint8_t probe = m.layout[0], after = m.layout[1];
        std::string s;
        for (int d = 0; d < 32; d++) {
            uint8_t r = m.results[d];
            s += r == 0 ? '-' : r <= probe ? 'B' : r >= after ? 'A' : '?';
        }
        const size_t none = s.find('-');
        ASSERT_NE(none, std::string::npos) << s;
        EXPECT_EQ(s.find_first_not_of('B'), none) << s;
        EXPECT_EQ(s.substr(none, 7), "------A") << s << " (seed " << seed << ")";
        EXPECT_EQ(s.find_first_not_of('A', none + 6), std::string::npos) << s;
    }
}

// An NMI at a swept time around an IRQ sequence (and around BRK): 'M' it
// returned into the main program (before, or taking over the vector), '0'
// to the handler's first instruction (a second sequence at once), '1' to
// its second, '2' or later. The handler's first instruction always runs:
// never '0'; four delays in a row return to its second instruction (NMI in
// the sequence's cycles 5 and 6, and in the first NOP's two cycles).
TEST(ChipPrograms, HandlersFirstInstructionRunsBeforeALateNmi) {
    VRN_REQUIRE_PROGRAMS();
    for (uint32_t seed : Seeds) {
        Measured m;
        if (!measure("nmi_after_sequence", seed, m)) return;
        const uint32_t handler = m.layout[0] | m.layout[1] << 8;
        for (int pass = 0; pass < 2; pass++) {
            std::string s;
            for (int d = 0; d < 32; d++) {
                uint32_t pc = m.results[pass * 0x80 + 2 * d] | m.results[pass * 0x80 + 2 * d + 1] << 8;
                s += pc == 0 ? '?' : pc < handler || pc > handler + 0x40 ? 'M' : char('0' + std::min(pc - handler, 9u));
            }
            SCOPED_TRACE(std::string(pass ? "BRK: " : "IRQ: ") + s + " seed " + std::to_string(seed));
            EXPECT_EQ(s.find('0'), std::string::npos);
            EXPECT_EQ(s.find('?'), std::string::npos);
            const size_t first = s.find('1');
            ASSERT_NE(first, std::string::npos);
            ASSERT_GT(first, 0u);
            EXPECT_EQ(s[first - 1], 'M');
            EXPECT_EQ(s.substr(first, 5), "11112");
        }
    }
}

// The SH stores with the screen off write register AND (base high + 1)
// everywhere; with bad lines, a few write the register itself ($FF): those
// the VIC-II held before their dummy read. Nothing else is ever written.
TEST(ChipPrograms, ShStoresDropTheHighByteAndWhenDmaHeldTheProcessor) {
    VRN_REQUIRE_PROGRAMS();
    const uint32_t areas[3] = {0x000, 0x400, 0x800};
    const char* names[3] = {"SHX abs,Y", "SHA abs,Y", "SHY abs,X"};
    for (uint32_t seed : {1u, 5u}) {
        std::vector<uint8_t> prg;
        auto mp = std::make_unique<C64>(seed);
        ASSERT_TRUE(headless::loadRoms(*mp, vrntest::romFolder()));
        ASSERT_TRUE(headless::readFileBytes(std::string(VRN_CHIP_PROGRAMS) + "/sh_dma.prg", prg));
        headless::WriteWatch watch(*mp, 0xD7FF);
        ASSERT_GT(headless::bootToReady(*mp), 0);
        ASSERT_TRUE(headless::injectAndRun(*mp, prg));
        uint64_t cycles = 0;
        ASSERT_EQ(headless::runUntilWrite(*mp, watch, 985248ull * 20, cycles), 0);
        for (int b = 0; b < 3; b++) {
            SCOPED_TRACE(std::string(names[b]) + " seed " + std::to_string(seed));
            int heldOff = 0, heldOn = 0, other = 0;
            for (uint32_t i = 0; i < 1000; i++) {
                const uint32_t off = 0x6000 + areas[b] + i, on = 0x8000 + areas[b] + i;
                const uint32_t plainOff = (off >> 8) + 1, plainOn = (on >> 8) + 1;
                const uint32_t vOff = mp->ramCells[off], vOn = mp->ramCells[on];
                heldOff += vOff == 0xFF;
                heldOn += vOn == 0xFF;
                other += (vOff != plainOff && vOff != 0xFF) + (vOn != plainOn && vOn != 0xFF);
            }
            EXPECT_EQ(other, 0);
            EXPECT_EQ(heldOff, 0) << "no DMA with the screen off";
            // 5,000 cycles from line $38: about ten bad lines, and a fifth of
            // them halt the processor right before a dummy read.
            EXPECT_GE(heldOn, 1);
            EXPECT_LE(heldOn, 12);
        }
    }
}

// Timer B's underflow right after an ICR read: the flag stays clear, the
// interrupt is still asserted (the second read shows $80, where timer A's
// run never does); reads of the ICR in two cycles in a row: the second keeps
// what the first cleared, and bit 7 of the interrupt that matured in it.
TEST(ChipPrograms, IcrReadsAroundTimerUnderflows) {
    VRN_REQUIRE_PROGRAMS();
    for (uint32_t seed : Seeds) {
        Measured m;
        if (!measure("cia_icr", seed, m)) return;
        auto pairs = [&](int first, int second) {
            std::vector<std::pair<int, int>> v;
            for (int d = 0; d < 32; d++) v.push_back({m.results[first + d], m.results[second + d]});
            return v;
        };
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Timer B: ($82,0)..., ($02,0) in the underflow cycle, (0,$80) one
        // cycle later, then (0,$82)...
        auto b = pairs(0x00, 0x20);
        int at = -1;
        for (int d = 0; d < 32; d++)
            if (b[d] == std::make_pair(0x00, 0x80)) at = d;
        ASSERT_GT(at, 0);
        EXPECT_EQ(b[at - 1], std::make_pair(0x02, 0x00));
        ASSERT_LT(at, 31);
        EXPECT_EQ(b[at + 1], std::make_pair(0x00, 0x82));
        for (int d = 0; d < at - 1; d++) EXPECT_EQ(b[d], std::make_pair(0x82, 0x00)) << d;
        // Timer A the same way, but no $80 alone.
        auto a = pairs(0x40, 0x60);
        int aAt = -1;
        for (int d = 0; d < 32; d++) {
            EXPECT_NE(a[d].second, 0x80) << d;
            if (a[d] == std::make_pair(0x01, 0x00)) aAt = d;
        }
        ASSERT_GE(aAt, 0);
        ASSERT_LT(aAt, 31);
        EXPECT_EQ(a[aAt + 1], std::make_pair(0x00, 0x81)) << "timer A: flagged after a read just before";
        // Two reads in a row: $81 for every earlier underflow (the second
        // read keeps the first's value), $81 also when the underflow falls on
        // the first read (it matures in the second), $01 on the second read,
        // then 0 with the flag left for the later read.
        auto r = pairs(0x80, 0xA0);
        int last81 = -1;
        for (int d = 0; d < 32; d++)
            if (r[d].first == 0x81) last81 = d;
        ASSERT_GE(last81, 1);
        for (int d = 0; d <= last81; d++) EXPECT_EQ(r[d], std::make_pair(0x81, 0x00)) << d;
        EXPECT_EQ(r[last81 + 1], std::make_pair(0x01, 0x00));
        EXPECT_EQ(r[last81 + 2], std::make_pair(0x00, 0x81));
    }
}

// TOD: a time write of hour 12 flips its PM flag ($12 reads $92, $92 reads
// $12; others as written); the alarm flag is set when time and alarm become
// equal, by the hours write too, and not by writes that keep them equal.
TEST(ChipPrograms, TodHoursAndAlarmEdges) {
    VRN_REQUIRE_PROGRAMS();
    for (uint32_t seed : Seeds) {
        Measured m;
        if (!measure("tod", seed, m)) return;
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<uint8_t> hours(m.results.begin(), m.results.begin() + 4);
        EXPECT_EQ(hours, (std::vector<uint8_t>{0x92, 0x12, 0x11, 0x01}));
        const std::vector<uint8_t> icr(m.results.begin() + 4, m.results.begin() + 10);
        EXPECT_EQ(icr, (std::vector<uint8_t>{0x00, 0x04, 0x00, 0x00, 0x00, 0x04}));
    }
}

// OSC3: the accumulators power up at $555555 (sawtooth $55, triangle $AA);
// with no waveform selected the last output is held, on the 6581 for a few
// seconds, on the 8580 far longer; the ring-modulated triangle is inverted
// while the two top bits are equal (both 0: $FF), with the test bit too.
TEST(ChipPrograms, SidPowerOnHeldWaveformAndRingPolarity) {
    VRN_REQUIRE_PROGRAMS();
    struct Case { int model; uint8_t afterFiveSeconds; };
    for (Case c : {Case{SidModel6581, 0x00}, Case{SidModel8580, 0x55}}) {
        for (uint32_t seed : {1u, 9u}) {
            Measured m;
            if (!measure("sid", seed, m, c.model)) return;
            SCOPED_TRACE("model " + std::to_string(c.model) + " seed " + std::to_string(seed));
            const std::vector<uint8_t> r(m.results.begin(), m.results.begin() + 10);
            EXPECT_EQ(r, (std::vector<uint8_t>{0x55, 0xAA, 0x55, 0x55, 0x55, c.afterFiveSeconds,
                                               0xFF, 0xFF, 0x00, 0x00}));
        }
    }
}

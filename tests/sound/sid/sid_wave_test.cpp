// SID oscillators, waveforms, sync, ring modulation, noise and the test bit.
#include <gtest/gtest.h>

#include "sid_fixture.h"

using sidtest::setVoice;

namespace {
// Calls a waveform routine directly, without a control register write and its test-bit side
// effects. The waveform is set first because pickWaveTable chooses the sub-table from it. The gate
// bit is masked off, as waveForm does not hold it.
uint32_t waveAt(SID& sid, int control, uint32_t accumulator, int voice = 0) {
    sid.waveForm[voice] = uint32_t(control & 0xFE);
    sid.pickWaveTable(voice);
    sid.waveCounter[voice] = accumulator;
    return SID::WaveformRoutineTable[control & 0xFE](sid, voice);
}

// Reference noise register: 23 bits, feedback bit 22 XOR bit 17.
uint32_t referenceStep(uint32_t r) { return ((r << 1) | (((r >> 22) ^ (r >> 17)) & 1)) & 0x7FFFFF; }
// Gathers the eight tapped bits into a byte, lowest tap first: 0x7FFFF0 has the tap at bit 2 clear
// and the others set, giving 0xFE. Being separate from SID::noiseOutput, it can check that
// function's results.
uint32_t referenceOutput(uint32_t r) {
    const int bits[8] = {2, 4, 7, 11, 13, 16, 20, 22};
    uint32_t out = 0;
    for (int i = 0; i < 8; i++) out |= ((r >> bits[i]) & 1) << i;
    return out;
}
} // namespace

TEST(SidWave, TriangleAndSawtoothAtTheAccumulatorExtremes) {
    SID sid;
    struct Case { int control; uint32_t accumulator; uint32_t value; };
    // The triangle takes bits 15 to 22, inverted when bit 23 is set: 0x400000 >> 15 is 128, and
    // 0x800000 inverts to 0x7FFFFF, giving 255. The sawtooth is the top eight of 24 bits, so
    // 0x7FFFFF gives 127.
    const Case cases[] = {
        {0x10, 0x000000, 0},   {0x10, 0x7FFFFF, 255}, {0x10, 0x800000, 255}, {0x10, 0xFFFFFF, 0},
        {0x10, 0x400000, 128}, {0x20, 0x000000, 0},   {0x20, 0xFFFFFF, 255}, {0x20, 0x7FFFFF, 127},
        {0x20, 0x800000, 128}, {0x10, 0x1FFFFFF, 0},  // overflow bits are ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(waveAt(sid, c.control, c.accumulator), c.value)
            << std::hex << c.control << " at " << c.accumulator;
}

// The output is high while the accumulator's top 12 bits are at least the width. Width 0 is
// therefore constantly high, and width 0xFFF is high just from 0xFFF000: 0xFFEFFF has top bits
// 0xFFE, one short.
TEST(SidWave, PulseWidthExtremes) {
    SID sid;
    sid.wavePulse[0] = 0;
    for (uint32_t a : {0x000000u, 0x123456u, 0xFFFFFFu}) EXPECT_EQ(waveAt(sid, 0x40, a), 255u);
    sid.wavePulse[0] = 0xFFF;
    EXPECT_EQ(waveAt(sid, 0x40, 0xFFEFFF), 0u);
    EXPECT_EQ(waveAt(sid, 0x40, 0xFFF000), 255u);
    sid.wavePulse[0] = 0x800;
    EXPECT_EQ(waveAt(sid, 0x40, 0x7FFFFF), 0u);
    EXPECT_EQ(waveAt(sid, 0x40, 0x800000), 255u);
}

TEST(SidWave, RingModulationInvertsTheTriangleWhileTheSourceTopBitIsClear) {
    // Measured through OSC3: voice 3 plays a ring-modulated triangle, voice 2
    // is its source.
    SID sid;
    setVoice(sid, 1, 0x0E31, 0x20);
    setVoice(sid, 2, 0x3A17, 0x14);
    int inverted = 0;
    for (int i = 0; i < 3000; i++) {
        sid.clock(37);
        uint32_t a = sid.waveCounter[2];
        uint32_t plain = (((a & 0x800000) ? ~a : a) >> 15) & 0xFF;
        bool sourceHigh = sid.waveCounter[1] & 0x800000;
        ASSERT_EQ(uint32_t(sid.readOsc3()), sourceHigh ? plain : 255 - plain) << i;
        inverted += !sourceHigh;
    }
    // The source runs through about 24 periods in 111,000 cycles, so near 1500 of the 3000 reads
    // should be inverted; the wide bounds show that both cases were met.
    EXPECT_GT(inverted, 1000);
    EXPECT_LT(inverted, 2000);
}

TEST(SidWave, HardSyncResetsTheSyncedOscillatorAtTheSourcePeriod) {
    SID sid;
    const uint32_t f1 = 7777, f3 = 1000;
    setVoice(sid, 0, int(f1), 0x22);    // sawtooth synced by voice 3
    setVoice(sid, 2, int(f3), 0x20);
    sid.waveCounter[0] = sid.waveCounter[2] = 0;
    uint32_t previous1 = 0;
    int resets = 0;
    for (int c = 0; c < 200000; c++) {
        uint32_t before3 = sid.waveCounter[2] & 0xFFFFFF;
        sid.clock(1);
        uint32_t a3 = sid.waveCounter[2] & 0xFFFFFF, a1 = sid.waveCounter[0] & 0xFFFFFF;
        if (a3 < before3) {             // voice 3 overflowed in this cycle
            // The quotient is the number of whole cycles since the overflow, for which voice 1 has
            // already moved on. With single-cycle steps a3 is below f3 here, so it is 0 and voice
            // 1 must stand at 0.
            ASSERT_EQ(a1, f1 * (a3 / f3)) << c;
            resets++;
        } else {
            ASSERT_EQ(a1, (previous1 + f1) & 0xFFFFFF) << c;
        }
        previous1 = a1;
    }
    // 200,000 cycles at 1000/2^24 per cycle: 11.9 source periods.
    EXPECT_EQ(resets, 11);
}

TEST(SidWave, HardSyncFacts) {
    SID sid;
    sid.waveCounter[2] = 0x1000010;
    sid.waveFreq[2] = 0x10;
    sid.waveFreq[0] = 0x20;
    sid.waveCounter[0] = 0x555555;
    // Bit 24 marks the source's overflow. The remaining 0x10 at a step of 0x10 means it happened
    // one cycle ago, so the target restarts at 0 and adds one step of 0x20. The call also clears
    // the source's overflow bit.
    sid.hardSync(2, 0);
    EXPECT_EQ(sid.waveCounter[0], 0x20u);
    EXPECT_EQ(sid.waveCounter[2], 0x000010u);

    SID still;
    setVoice(still, 0, 0x4000, 0x12);   // synced triangle, voice 3 at frequency 0
    for (int i = 0; i < 100; i++) still.clock(997);
    // A source at frequency 0 does not overflow, so voice 1 is not reset. The full 32-bit sum is
    // compared, with the carries above bit 23 still in it.
    EXPECT_EQ(still.waveCounter[0], 0x555555u + 0x4000u * 99700u);   // from the power-on value
}

// A table entry at shift s covers 2^s accumulator values. The shift starts at 12 and grows by one
// each time the step passes a doubling of 4096, up to 17: 4096 still gives 12, 4097 gives 13.
TEST(SidWave, WaveTableResolutionFollowsTheStep) {
    SID sid;
    struct Case { uint32_t step; int shift; };
    for (Case c : {Case{0, 12}, {4096, 12}, {4097, 13}, {8192, 13}, {16384, 14}, {32768, 15},
                   {65536, 16}, {65537, 17}, {0xFFFFFFFF, 17}}) {
        sid.waveStep[0] = c.step;
        sid.pickWaveTable(0);
        EXPECT_EQ(sid.waveTableShift[0], c.shift) << c.step;
    }
    // Sub-tables by waveform: level 1 holds each table in 2048 bytes.
    sid.waveStep[0] = 5000;
    sid.waveForm[0] = 0x60;
    sid.pickWaveTable(0);
    EXPECT_EQ(sid.waveTable[0], sid.waveLevels + 16384 + 2 * 2048);
}

TEST(SidWave, AveragedLevelsHoldTheMeanOfTheBytesTheySpan) {
    SID sid;
    const int offset[6] = {0, 16384, 24576, 28672, 30720, 31744};
    for (int level = 1; level <= 5; level++) {
        int group = 1 << level;
        for (int i = 0; i < (16384 >> level); i += 37) {
            int sum = 0;
            for (int k = 0; k < group; k++) sum += sid.waveLevels[i * group + k];
            // The mean is taken from the level 0 bytes and rounded down once; averaging an already
            // rounded level again could come out lower. At level 3, entry 37 is the mean of bytes
            // 296 to 303.
            ASSERT_EQ(sid.waveLevels[offset[level] + i], sum / group) << level << " " << i;
        }
    }
}

TEST(SidWave, NoiseFollowsTheShiftRegisterFromItsSeed) {
    SID sid;
    setVoice(sid, 0, 0, 0x80);
    uint32_t reference = 0xFFFFF8 & 0x7FFFFF;
    // Move the accumulator by 1 to 7 bit-20 positions at a time.
    for (int i = 0; i < 500; i++) {
        // The frequency is 0, so only this test moves the accumulator. Seven positions is the
        // largest move that bits 20 to 22 can show, since they repeat after eight.
        int steps = 1 + i % 7;
        sid.waveCounter[0] += uint32_t(steps) << 20;
        uint32_t value = SID::WaveformRoutineTable[0x80](sid, 0);
        for (int k = 0; k < steps; k++) reference = referenceStep(reference);
        ASSERT_EQ(sid.noiseSeed[0] & 0x7FFFFF, reference) << i;
        ASSERT_EQ(value, referenceOutput(reference)) << i;
    }
    // Eight bit-20 positions on: bits 20-22 are unchanged, no step at all.
    uint32_t seed = sid.noiseSeed[0];
    sid.waveCounter[0] += 8u << 20;
    SID::WaveformRoutineTable[0x80](sid, 0);
    EXPECT_EQ(sid.noiseSeed[0], seed);
}

TEST(SidWave, NoiseOutputGathersItsEightBits) {
    const int bits[8] = {2, 4, 7, 11, 13, 16, 20, 22};
    for (int i = 0; i < 8; i++) EXPECT_EQ(SID::noiseOutput(1u << bits[i]), 1u << i);
    // 0xAED76B has every bit of the low 24 set except the eight taps, so its complement sets just
    // the taps and gives 0xFF.
    EXPECT_EQ(SID::noiseOutput(~0xAED76Bu & 0xFFFFFF), 0xFFu);
    EXPECT_EQ(SID::noiseOutput(0xAED76B), 0u);
}

TEST(SidWave, NoiseCombinedWithAnotherWaveformLocksUp) {
    SID sid;
    setVoice(sid, 0, 0, 0x80);
    sid.writeRegister(4, 0x90);                 // noise + triangle
    EXPECT_EQ(SID::WaveformRoutineTable[0x90](sid, 0), 0u);
    // The combined routine clears the tapped bits in the register itself, so the output stays 0
    // even as later steps shift other bits into the taps.
    EXPECT_EQ(sid.noiseSeed[0] & ~0xAED76Bu & 0xFFFFFF, 0u);
    for (int i = 0; i < 20; i++) {
        sid.waveCounter[0] += 3u << 20;
        EXPECT_EQ(SID::WaveformRoutineTable[0x90](sid, 0), 0u);
        EXPECT_EQ(sid.noiseSeed[0] & ~0xAED76Bu & 0xFFFFFF, 0u);
    }
    // Back to plain noise: it continues from the masked register.
    sid.writeRegister(4, 0x80);
    uint32_t reference = sid.noiseSeed[0] & 0x7FFFFF;
    // Noise steps are counted from the position kept in noiseCounter, so placing the accumulator
    // five bit-20 positions past it gives exactly five steps.
    sid.waveCounter[0] = sid.noiseCounter[0] + (5u << 20);
    for (int k = 0; k < 5; k++) reference = referenceStep(reference);
    EXPECT_EQ(SID::WaveformRoutineTable[0x80](sid, 0), referenceOutput(reference));
    EXPECT_EQ(sid.noiseSeed[0] & 0x7FFFFF, reference);
}

TEST(SidWave, HeldTestBitFillsTheNoiseRegisterAfter48296Cycles) {
    SID sid;
    sid.writeRegister(4, 0x08);
    EXPECT_EQ(sid.noiseCounter[0], 0u);
    uint32_t seed = sid.noiseSeed[0];
    ASSERT_EQ(seed & 4, 0u);
    sid.clock(48295);
    EXPECT_EQ(sid.noiseCounter[0], 48295u);
    EXPECT_EQ(sid.noiseSeed[0], seed);
    sid.clock(100);
    EXPECT_EQ(sid.noiseSeed[0], seed | 4);

    // Routine-level: the masks by held time.
    struct Case { uint32_t held; uint32_t mask; };
    // The masks build up with time: 0xE4 adds bits 5 to 7 to bit 2, and 0xFE4 adds bits 8 to 11.
    for (Case c : {Case{48295, 0}, {48296, 0x4}, {65680, 0xE4}, {65848, 0xFE4}, {66040, 0x3FE4},
                   {84648, 0x603FE4}, {85864, 0x7E3FE4}, {86744, 0x7FFFE4}, {93784, 0x7FFFFC}}) {
        SID chip;
        chip.noiseSeed[0] = 0;
        chip.noiseCounter[0] = 0;
        chip.stepCycles = int(c.held);
        SID::WaveformRoutineTable[0x08](chip, 0);
        EXPECT_EQ(chip.noiseSeed[0], c.mask) << c.held;
        EXPECT_EQ(chip.noiseData[0], SID::noiseOutput(c.mask));
    }
}

TEST(SidWave, ReadingOsc3WithTheTestBitSetDoesNotCountTheFillTwice) {
    SID sid;
    sid.writeRegister(18, 0x88);
    sid.clock(1000);
    EXPECT_EQ(sid.noiseCounter[2], 1000u);
    sid.readOsc3();
    sid.readOsc3();
    EXPECT_EQ(sid.noiseCounter[2], 1000u);
    sid.clock(500);
    EXPECT_EQ(sid.noiseCounter[2], 1500u);
}

TEST(SidWave, TestBitEdges) {
    SID sid;
    setVoice(sid, 0, 0x1000, 0x20);
    sid.clock(5000);
    ASSERT_NE(sid.waveCounter[0], 0u);
    sid.writeRegister(4, 0x28);                 // test set: accumulator held at 0
    EXPECT_EQ(sid.waveCounter[0], 0u);
    EXPECT_EQ(sid.noiseCounter[0], 0u);
    uint32_t seed = sid.noiseSeed[0];
    sid.writeRegister(4, 0x20);                 // test cleared: one inverted-feedback step
    // Bit 0 gets the inverse of bit 17, as if bit 22 were 1 in the usual feedback. The seed is
    // compared unmasked, so bits above 22 count too.
    EXPECT_EQ(sid.noiseSeed[0], (seed << 1) | (~(seed >> 17) & 1));
    EXPECT_EQ(sid.waveCounter[0], 0u);
    EXPECT_EQ(sid.noiseData[0], SID::noiseOutput(sid.noiseSeed[0]));
}

TEST(SidWave, RoutineTableCoversEveryControlValue) {
    SID sid;
    sid.waveCounter[0] = 0xC00000;
    sid.waveCounter[2] = 0x800000;
    sid.wavePulse[0] = 0;
    for (int c = 0; c < 256; c++) ASSERT_NE(SID::WaveformRoutineTable[c], nullptr) << c;
    // Odd values (gate) share the even routine.
    for (int c = 0; c < 256; c += 2) EXPECT_EQ(SID::WaveformRoutineTable[c], SID::WaveformRoutineTable[c + 1]);
    EXPECT_EQ(waveAt(sid, 0x48, 0), 255u);      // test + pulse: high
    EXPECT_EQ(waveAt(sid, 0x1C, 0), 0u);        // test + ring: the triangle of 0, folded
    EXPECT_EQ(waveAt(sid, 0x5C, 0), 0u);        //   while the source's top bit is clear
    sid.waveCounter[2] = 0;
    EXPECT_EQ(waveAt(sid, 0x1C, 0), 255u);
    EXPECT_EQ(waveAt(sid, 0x5C, 0), 255u);
    // 0x800000 would give 128 as a plain sawtooth; the test bit makes the accumulator count as 0.
    EXPECT_EQ(waveAt(sid, 0x28, 0x800000), 0u); // test + sawtooth: 0
    EXPECT_EQ(waveAt(sid, 0x06, 0x800000), 0u); // no waveform
}

// With no waveform selected the output keeps the last value (OSC3 reads it)
// until it leaks away: after a few seconds on the 6581, tens on the 8580.
// The test bit with no waveform holds it as well.
TEST(SidWave, NoWaveformHoldsTheLastOutputUntilItLeaks) {
    struct Case { int model; int control; uint32_t cycles; int value; };
    const Case cases[] = {
        {SidModel6581, 0x00, 10, 0x55},       {SidModel6581, 0x00, 3000000, 0x55},
        {SidModel6581, 0x00, 5000000, 0x00},  {SidModel6581, 0x08, 3000000, 0x55},
        {SidModel8580, 0x00, 5000000, 0x55},  {SidModel8580, 0x00, 20000000, 0x55},
        {SidModel8580, 0x00, 40000000, 0x00},
    };
    for (const Case& c : cases) {
        SID sid;
        sid.setModel(c.model);
        sid.writeRegister(18, 0x20);           // sawtooth of the power-on $555555
        ASSERT_EQ(sid.readOsc3(), 0x55);
        sid.writeRegister(18, c.control);
        // At the PAL clock 3,000,000 cycles are about 3 seconds and 40,000,000 about 41. The whole
        // wait is one clock call, so the hold has to be timed correctly across a very long step.
        sid.clock(int(c.cycles));
        EXPECT_EQ(sid.readOsc3(), c.value) << c.model << " " << std::hex << c.control << std::dec << " after " << c.cycles;
    }
}

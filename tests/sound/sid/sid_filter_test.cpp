// SID filter tables, filter routines and the mixer.
#include <gtest/gtest.h>

#include "sid_fixture.h"

using sidtest::run;
using sidtest::setVoice;

// Compares the filter's cutoff and resonance tables with fixed numbers, then drives the filter and
// mixer routines and predicts each output as an index into the volume table, where 1536 stands for
// silence with no voice routed. Some tests set accumulators or integrators directly to get an
// exact level; others clock the chip and look at the samples. The filter tables are static and
// shared by all SID objects, so a test that changes the parameters must put the defaults back
// before it ends.
TEST(SidFilter, CutoffCurveMeetsItsAnchors) {
    SID sid;
    const int anchors[][2] = {{0, 229},     {128, 227},   {256, 238},   {384, 274},   {512, 348},
                              {640, 499},   {768, 896},   {896, 1956},  {1024, 3197}, {1152, 3755},
                              {1280, 3984}, {1408, 4053}, {1536, 4078}, {1664, 4092}, {1792, 4099},
                              {1920, 4101}, {2047, 4101}};
    for (auto& a : anchors) EXPECT_EQ(SID::FilterCutoffCurve[a[0]], a[1]) << a[0];
    for (int i = 82; i <= 119; i++) EXPECT_EQ(SID::FilterCutoffCurve[i], 226) << i;
    for (int i = 0; i < 82; i++) EXPECT_GT(SID::FilterCutoffCurve[i], 226) << i;
    // The curve first dips to its minimum of 226 and only then climbs, so the order is checked
    // from 120 on.
    for (int i = 120; i < 2047; i++)
        ASSERT_LE(SID::FilterCutoffCurve[i], SID::FilterCutoffCurve[i + 1]) << i;
    EXPECT_LT(SID::FilterCutoffCurve[1844], 4101);
    for (int i = 1845; i < 2048; i++) ASSERT_EQ(SID::FilterCutoffCurve[i], 4101) << i;
}

TEST(SidFilter, TablesFromTheDefaultParameters) {
    SID sid;
    EXPECT_EQ(SID::FilterCutoffTable[0], 1508);
    EXPECT_EQ(SID::FilterCutoffTable[2047], 27019);
    EXPECT_EQ(SID::FilterResonanceTable[0], 1448);
    EXPECT_EQ(SID::FilterResonanceTable[15], 599);
    for (int r = 0; r < 15; r++) EXPECT_GT(SID::FilterResonanceTable[r], SID::FilterResonanceTable[r + 1]);
    // w0 is the table value scaled by the 22 cycles of a sample: 1508 * 22 = 33176, and 33176 >> 6
    // = 518.
    EXPECT_EQ(sid.w0, 1508 * 22 >> 6);
    // Register 22 holds the upper eight cutoff bits and register 21 the lower three: 0xFF << 3 | 7
    // = 2047.
    sid.writeRegister(22, 0xFF);
    sid.writeRegister(21, 0x07);
    EXPECT_EQ(sid.cutoff, 2047);
    EXPECT_EQ(sid.w0, 27019 * 22 >> 6);
    sid.writeRegister(23, 0xF0);
    EXPECT_EQ(sid.invQ, 599);
}

TEST(SidFilter, HostileParametersStayInRange) {
    SID sid;
    sid.setFilterParameters(100, 100, 0, 0);    // 1/Q divides by zero at resonance 0
    // Switching the filter off and on has the shared tables rebuilt from this object's parameters.
    sid.setFilterEnabled(0);
    sid.setFilterEnabled(1);
    EXPECT_GT(SID::FilterResonanceTable[0], 0);
    sid.setFilterParameters(2000000000, 2000000000, 100, 100);
    sid.setFilterEnabled(0);
    sid.setFilterEnabled(1);
    setVoice(sid, 0, 0x3000, 0x41);
    sid.writeRegister(22, 0xFF);
    sid.writeRegister(23, 0xF1);
    sid.writeRegister(24, 0x7F);
    run(sid, 50000);                            // no overflow under the sanitizers
    SID restore;
    restore.setFilterEnabled(0);
    restore.setFilterEnabled(1);                // back to the default tables
    EXPECT_EQ(SID::FilterCutoffTable[0], 1508);
}

TEST(SidFilter, SawtoothLevelsThroughTheVolumeTable) {
    SID sid;
    setVoice(sid, 0, 0, 0x21);
    sid.clock(3000);                            // attack to 255, sustain 255
    ASSERT_EQ(sid.enveOut[0], 255);
    sid.writeRegister(24, 0x0F);
    for (uint32_t w : {0u, 1u, 100u, 128u, 255u}) {
        // The frequency is 0, so the accumulator stays where it is put; w lands in its top eight
        // bits, the sawtooth's output.
        sid.waveCounter[0] = w << 16;
        int sample = SID::MixerTable[sid.outMode](sid);
        // Waveform times envelope, at most 255 * 255 = 65025, is scaled to 0..511: w = 128 gives
        // 256 and index 1792, w = 255 gives 511 and index 2047.
        EXPECT_EQ(sample, sid.volumeTables[15][1536 + w * 255 * 511 / 65025]) << w;
    }
    sid.waveCounter[0] = 0;
    EXPECT_EQ(SID::MixerTable[0](sid), -8191);
    sid.waveCounter[0] = 0xFF0000;
    EXPECT_EQ(SID::MixerTable[0](sid), -13);
}

TEST(SidFilter, LowPassWithASilentRoutedVoiceSettlesNear1408) {
    // The routed voice's -256 offset comes out of the low-pass (to within the
    // integer filter's rounding) and the +128 of the mix puts the index at
    // 1536 - 256 + 128.
    for (int cutoffHi : {0x00, 0x40, 0xFF}) {
        SID sid;
        sid.writeRegister(23, 0x01);
        sid.writeRegister(24, 0x1F);
        sid.writeRegister(22, cutoffHi);
        std::vector<int16_t> x = run(sid, 100000);
        // The cutoff changes how fast the filter settles, not the level it settles at.
        EXPECT_NEAR(sid.vlp, -256, 8) << cutoffHi;
        EXPECT_EQ(x.back(), sid.volumeTables[15][sid.vlp + 128 + 1536]) << cutoffHi;
    }
}

TEST(SidFilter, PassThroughKeepsTheRoutedOffsets) {
    SID sid;
    sid.writeRegister(23, 0x03);                // two voices routed, no filter mode
    sid.writeRegister(24, 0x0F);
    std::vector<int16_t> x = run(sid, 2000);
    // This is index 1408, the same as for the single routed voice in the tape noise test below.
    EXPECT_EQ(x.back(), sid.volumeTables[15][1536 - 128]);
}

TEST(SidFilter, StrongResonanceClipsAtTheRailsInsteadOfWrapping) {
    for (int sign : {1, -1}) {
        SID sid;
        sid.writeRegister(23, 0x01);
        sid.writeRegister(24, 0x1F);
        // This must follow the register writes, which would compute w0 again. With vlp held at
        // 3000 the index would be 3000 + 128 + 1536 = 4664, past the last entry 4095; with -3000
        // it would be -1336.
        sid.w0 = 0;                             // the integrators hold their value
        sid.vlp = sign * 3000;
        int sample = SID::MixerTable[sid.outMode](sid);
        EXPECT_EQ(sample, sign > 0 ? sid.volumeTables[15][4095] : sid.volumeTables[15][0]);
    }
    // Driven by a loud square wave at full resonance the output never jumps
    // between the rails from one sample to the next.
    SID sid;
    // The frequencies differ by one step, so neighbouring voices drift apart by only 200,000 of
    // 16,777,216 accumulator counts over the run, and their square waves add up almost in phase.
    setVoice(sid, 0, 0x0400, 0x41);
    setVoice(sid, 1, 0x0401, 0x41);
    setVoice(sid, 2, 0x03FF, 0x41);
    sid.writeRegister(22, 0x30);
    sid.writeRegister(23, 0xF7);
    sid.writeRegister(24, 0x1F);
    std::vector<int16_t> x = run(sid, 200000);
    for (size_t i = 1; i < x.size(); i++)
        ASSERT_LT(std::abs(x[i] - x[i - 1]), 40000) << i;
}

TEST(SidFilter, ZeroGainPassesOnlyTheHighPass) {
    SID sid;
    sid.setFilterParameters(0, 100, 100, 100);
    sid.setFilterEnabled(0);
    sid.setFilterEnabled(1);
    EXPECT_EQ(sid.w0, 0);
    for (int mode : {1, 2, 4}) {
        // The integrators keep their state between calls, so each mode starts from zero.
        sid.vhp = sid.vbp = sid.vlp = 0;
        int out = SID::FilterRoutineTable[mode](sid, 500);
        // With w0 at 0 nothing reaches the band-pass or low-pass integrator, and the input of 500
        // appears at the high-pass alone.
        EXPECT_EQ(out, mode == 4 ? 500 : 0) << mode;
    }
    // A fresh object has the default parameters; the toggle writes them into the shared tables for
    // the tests that follow.
    SID restore;
    restore.setFilterEnabled(0);
    restore.setFilterEnabled(1);
}

TEST(SidFilter, Voice3OffSilencesOnlyTheDirectPath) {
    SID sid;
    setVoice(sid, 2, 0x1000, 0x21);
    sid.writeRegister(24, 0x8F);                // output mode 8
    std::vector<int16_t> x = run(sid, 20000);
    for (size_t i = 1; i < x.size(); i++) EXPECT_EQ(x[i], -8191);
    EXPECT_EQ(sid.readEnv3(), 255);             // its envelope still runs
}

TEST(SidFilter, TapeNoiseLowersTheUnfilteredMix) {
    SID sid;
    sid.writeRegister(24, 0x0F);
    sid.tapeNoise = 16;
    std::vector<int16_t> x = run(sid, 2000);
    EXPECT_EQ(x.back(), sid.volumeTables[15][1536 - 16]);
    sid.writeRegister(23, 0x01);                // output mode 1: no tape noise
    x = run(sid, 2000);
    EXPECT_EQ(x.back(), sid.volumeTables[15][1536 - 128]);
}

TEST(SidFilter, VolumeOnlyOutputCarriesOnlyTheVolumeChannel) {
    SID sid;
    setVoice(sid, 0, 0x2000, 0x21);
    sid.writeRegister(24, 0x0F);
    sid.setVolumeOnlyOutput(1);
    uint32_t before = sid.waveCounter[0];
    std::vector<int16_t> x = run(sid, 30000);
    for (int16_t v : x) ASSERT_EQ(v, -8191);
    // The product, 245,760,000, does not fit in 24 bits: the counter runs on in 32 bits, and the
    // unsigned difference stays right across a wrap.
    EXPECT_EQ(sid.waveCounter[0] - before, 0x2000u * 30000u);   // the oscillators still run
    sid.setVolumeOnlyOutput(0);
    x = run(sid, 30000);
    EXPECT_GT(sidtest::rms(x), 1000);
}

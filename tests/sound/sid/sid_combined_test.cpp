// Combined waveforms: the generated tables meet the facts known of the chips.
#include <gtest/gtest.h>

#include "sid_fixture.h"

namespace {
// Checks the 4096-entry tables of mixed SID waveforms by their counts, peaks and end values, and
// against waveforms worked out here. The enumerators are the second index of the table array; the
// first is the chip model, 0 for the 6581 and 1 for the 8580. The last test goes through a voice's
// waveform routine instead, which needs the waveform and its table chosen before the accumulator
// position is looked up.
enum { SawTri = 0, PulseTri = 1, PulseSaw = 2, PulseSawTri = 3 };

int nonZero(const uint8_t* t) {
    int n = 0;
    for (int i = 0; i < 4096; i++) n += t[i] != 0;
    return n;
}
int maximum(const uint8_t* t) {
    int m = 0;
    for (int i = 0; i < 4096; i++) m = std::max(m, int(t[i]));
    return m;
}
} // namespace

TEST(SidCombined, SawtoothTriangle) {
    SID sid;
    const uint8_t* mos6581 = SID::CombinedWaveformTables[0][SawTri];
    const uint8_t* mos8580 = SID::CombinedWaveformTables[1][SawTri];
    EXPECT_EQ(nonZero(mos6581), 224);
    EXPECT_EQ(maximum(mos6581), 63);
    EXPECT_EQ(mos6581[4095], 63);
    EXPECT_EQ(nonZero(mos8580), 462);
    EXPECT_EQ(maximum(mos8580), 255);
    EXPECT_EQ(mos8580[4095], 255);
}

TEST(SidCombined, PulseTriangle) {
    SID sid;
    for (int model : {0, 1}) {
        const uint8_t* t = SID::CombinedWaveformTables[model][PulseTri];
        EXPECT_EQ(t[2047], 255) << model;
        EXPECT_EQ(t[3071], 0) << model;
        for (int i = 3585; i < 4096; i++) ASSERT_EQ(t[i], 0) << model << " " << i;
        EXPECT_GT(nonZero(t), 0);
    }
}

TEST(SidCombined, PulseSawtoothAndThreeWay) {
    SID sid;
    EXPECT_EQ(SID::CombinedWaveformTables[0][PulseSaw][4095], 127);
    EXPECT_EQ(SID::CombinedWaveformTables[1][PulseSaw][4095], 255);
    EXPECT_EQ(nonZero(SID::CombinedWaveformTables[0][PulseSawTri]), 8);
    EXPECT_GT(nonZero(SID::CombinedWaveformTables[1][PulseSawTri]),
              nonZero(SID::CombinedWaveformTables[0][PulseSawTri]));
}

TEST(SidCombined, EveryCombinationIsASubsetOfItsWaveforms) {
    // Connected outputs can only pull lines low: no combined value has a bit
    // that its component waveforms do not both have.
    SID sid;
    for (int model : {0, 1}) {
        for (uint32_t i = 0; i < 4096; i++) {
            uint32_t saw = i >> 4;
            // The triangle folds at the top bit and doubles: position 0x7FF gives 0xFFE and so
            // 0xFF, while 0xBFF is inverted to 0x400 and gives 0x80.
            uint32_t tri = ((((i & 0x800) ? ~i : i) << 1) & 0xFFF) >> 4;
            ASSERT_EQ(SID::CombinedWaveformTables[model][PulseSaw][i] & ~saw, 0u) << i;
            ASSERT_EQ(SID::CombinedWaveformTables[model][PulseTri][i] & ~tri, 0u) << i;
            ASSERT_EQ(SID::CombinedWaveformTables[model][PulseSawTri][i] &
                          ~uint32_t(SID::CombinedWaveformTables[model][SawTri][i]), 0u) << i;
        }
    }
}

TEST(SidCombined, VoicesReadTheTablesThroughTheirWaveform) {
    SID sid;
    sid.setModel(1);
    // A pulse width of 0 keeps the pulse high throughout, so the table value comes through
    // ungated.
    sid.wavePulse[0] = 0;
    struct Case { int control; int table; };
    for (Case c : {Case{0x30, SawTri}, {0x50, PulseTri}, {0x60, PulseSaw}, {0x70, PulseSawTri}}) {
        sid.waveForm[0] = uint32_t(c.control);
        // waveForm was set directly, not by a register write, so the table has to be picked by
        // hand before the routine runs.
        sid.pickWaveTable(0);
        // Steps of 13 visit 316 positions and end exactly on 4095.
        for (uint32_t i = 0; i < 4096; i += 13) {
            sid.waveCounter[0] = i << 12;
            ASSERT_EQ(SID::WaveformRoutineTable[c.control](sid, 0),
                      SID::CombinedWaveformTables[1][c.table][i]) << c.control << " " << i;
        }
    }
    // The pulse gates the combined value.
    sid.wavePulse[0] = 0xFFF;
    // Position 0xFFE is one below the width 0xFFF, so the pulse is still low.
    sid.waveCounter[0] = 0xFFE000;
    EXPECT_EQ(SID::WaveformRoutineTable[0x60](sid, 0), 0u);
}

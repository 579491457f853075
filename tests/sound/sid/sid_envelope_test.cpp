// SID envelope generators.
#include <gtest/gtest.h>

#include "sid_fixture.h"

using sidtest::setVoice;

namespace {
// Runs the voice's envelope routine over a span, as the clocking does.
int advance(SID& sid, int voice, int cycles) {
    sid.stepCycles = cycles;
    return sid.enveRoutine[voice](sid, voice);
}

// Voice 0's envelope registers, then its gate set: the attack starts.
void gateOn(SID& sid, int attackDecay, int sustainRelease) {
    sid.writeRegister(5, attackDecay);
    sid.writeRegister(6, sustainRelease);
    sid.writeRegister(4, 0x01);
}
} // namespace

TEST(SidEnvelope, FastestAttackReachesOneAfter9CyclesAndThePeakAfter2295) {
    SID sid;
    gateOn(sid, 0x00, 0xF0);     // sustain 255
    sid.clock(8);
    EXPECT_EQ(sid.enveOut[0], 0);
    sid.clock(1);
    EXPECT_EQ(sid.enveOut[0], 1);
    sid.clock(2294 - 9);
    EXPECT_EQ(sid.enveOut[0], 254);
    sid.clock(1);
    EXPECT_EQ(sid.enveOut[0], 255);
    EXPECT_EQ(sid.enveMode[0], SID::Sustain);
}

TEST(SidEnvelope, OneLongSpanCrossesEveryCheckAndEndsInDecay) {
    SID sid;
    gateOn(sid, 0x0F, 0x00);     // attack 9, decay 31,251, sustain 0
    ASSERT_EQ(sid.enveMode[0], SID::Attack);
    ASSERT_EQ(sid.enveCounter[0], 0);
    EXPECT_EQ(advance(sid, 0, 30000), 255);
    EXPECT_EQ(sid.enveMode[0], SID::Decay);
    EXPECT_EQ(sid.enveExpLength[0], 1);
    EXPECT_EQ(sid.enveCounter[0], 27705);
}

TEST(SidEnvelope, SpansInPiecesGiveTheSameEnvelopeAsOneSpan) {
    // Attack, decay to sustain, release: the level after every cycle is the
    // same whether counted one cycle at a time or in one call per phase.
    SID a, b;
    gateOn(a, 0x13, 0x82);
    gateOn(b, 0x13, 0x82);
    const int phases[] = {20000, 60000, 10000};
    for (int i = 0; i < 3; i++) {
        for (int c = 0; c < phases[i]; c++) advance(a, 0, 1);
        advance(b, 0, phases[i]);
        EXPECT_EQ(a.enveOut[0], b.enveOut[0]) << i;
        EXPECT_EQ(a.enveMode[0], b.enveMode[0]) << i;
        EXPECT_EQ(a.enveCounter[0], b.enveCounter[0]) << i;
        EXPECT_EQ(a.enveExpCounter[0], b.enveExpCounter[0]) << i;
        if (i == 1) {
            EXPECT_EQ(a.enveMode[0], SID::Sustain);
            EXPECT_EQ(a.enveOut[0], 136);
            a.writeRegister(4, 0x00);
            b.writeRegister(4, 0x00);
        }
    }
    EXPECT_EQ(a.enveMode[0], SID::Release);
    EXPECT_LT(a.enveOut[0], 136);
}

TEST(SidEnvelope, DecayStopsAtSustainAndARaisedSustainDecaysToZero) {
    SID sid;
    gateOn(sid, 0x00, 0x80);     // sustain 136
    advance(sid, 0, 2295);
    ASSERT_EQ(sid.enveOut[0], 255);
    ASSERT_EQ(sid.enveMode[0], SID::Decay);
    advance(sid, 0, 100000);
    EXPECT_EQ(sid.enveOut[0], 136);
    EXPECT_EQ(sid.enveMode[0], SID::Sustain);
    sid.writeRegister(6, 0xF0);     // sustain 255: above the level, never met
    EXPECT_EQ(sid.enveMode[0], SID::Decay);
    advance(sid, 0, 200000);
    EXPECT_EQ(sid.enveOut[0], 0);
    EXPECT_EQ(sid.enveMode[0], SID::DecayEnded);
}

TEST(SidEnvelope, ReleaseBeforeTheFirstAttackStepWrapsTo255) {
    SID sid;
    gateOn(sid, 0x00, 0x00);
    sid.writeRegister(4, 0x00);
    ASSERT_EQ(sid.enveMode[0], SID::Release);
    EXPECT_EQ(advance(sid, 0, 9), 255);
    EXPECT_EQ(advance(sid, 0, 9), 254);
}

TEST(SidEnvelope, GateSetAgainAtThePeakWrapsTheAttackToSilence) {
    SID sid;
    sid.writeRegister(19, 0x00);
    sid.writeRegister(20, 0xF0);
    sid.writeRegister(18, 0x01);
    sid.clock(3000);
    ASSERT_EQ(sid.enveOut[2], 255);
    sid.writeRegister(18, 0x00);    // release, and before its first step...
    sid.writeRegister(18, 0x01);    // ...the attack again, from 255
    EXPECT_EQ(sid.enveCheck[2], 256);
    EXPECT_EQ(sid.enveCheckType[2], 2);
    sid.clock(9);
    EXPECT_EQ(sid.enveMode[2], SID::AttackWrapped);
    EXPECT_EQ(sid.readEnv3(), 0);
    sid.clock(50000);
    EXPECT_EQ(sid.readEnv3(), 0);
    // Only a new gate cycle brings it back.
    sid.writeRegister(18, 0x00);
    EXPECT_EQ(sid.enveMode[2], SID::ReleaseEnded);
    sid.writeRegister(18, 0x01);
    sid.clock(90);
    EXPECT_EQ(sid.readEnv3(), 10);
}

TEST(SidEnvelope, LoweredPeriodRunsOnToTheCounterWrap) {
    SID sid;
    gateOn(sid, 0x0F, 0x00);
    advance(sid, 0, 2295);
    ASSERT_EQ(sid.enveMode[0], SID::Decay);
    ASSERT_EQ(sid.enveOut[0], 255);
    advance(sid, 0, 20000);
    ASSERT_EQ(sid.enveCounter[0], 20000);
    sid.writeRegister(5, 0x00);     // decay 9 below the running counter
    advance(sid, 0, 12767);
    EXPECT_EQ(sid.enveOut[0], 255);
    EXPECT_EQ(sid.enveCounter[0], 32767);
    advance(sid, 0, 1);             // wraps to 1 (one past a modulo)
    EXPECT_EQ(sid.enveOut[0], 255);
    EXPECT_EQ(sid.enveCounter[0], 1);
    advance(sid, 0, 8);
    EXPECT_EQ(sid.enveOut[0], 254);
}

TEST(SidEnvelope, ExponentialPeriodsLengthenAtTheBreakpoints) {
    // Release period 9: from level 93 down each step takes 2 periods, from 54
    // down 4, from 26 down 8, from 14 down 16, from 6 down 30.
    SID sid;
    gateOn(sid, 0x00, 0xF0);
    advance(sid, 0, 2295);
    sid.writeRegister(4, 0x00);
    struct Case { int level; int length; };
    int previous = 255;
    for (int c = 0; c < 60000 && sid.enveMode[0] == SID::Release; c++) {
        advance(sid, 0, 1);
        if (sid.enveOut[0] != previous) {
            previous = sid.enveOut[0];
            int expected = previous >= 94 ? 1 : previous >= 55 ? 2 : previous >= 27 ? 4
                         : previous >= 15 ? 8 : previous >= 7 ? 16 : previous >= 1 ? 30 : 1;
            ASSERT_EQ(sid.enveExpLength[0], expected) << previous;
        }
    }
    EXPECT_EQ(sid.enveOut[0], 0);
    EXPECT_EQ(sid.enveMode[0], SID::ReleaseEnded);
}

TEST(SidEnvelope, ClockingCountsEveryCycleOnce) {
    // A register write 5 cycles after a sample boundary: the first part of
    // the next call has counted those 5 cycles in the envelope.
    SID sid;
    gateOn(sid, 0x10, 0xF0);     // attack 32
    sid.clock(sid.nextSampleCycles);
    sid.clock(5);
    EXPECT_EQ(sid.enveCounter[0], sid.sampleCycles + 5);
    int total = sid.sampleCycles + 5;
    for (int piece : {1, 7, 22, 23, 100, 3, 999}) {
        sid.clock(piece);
        total += piece;
        EXPECT_EQ(sid.enveOut[0] * 32 + sid.enveCounter[0], total);
    }
}

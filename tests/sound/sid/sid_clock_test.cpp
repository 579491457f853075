// SID lazy clocking and the sample ring.
#include <gtest/gtest.h>

#include <random>

#include "sid_fixture.h"

using sidtest::run;
using sidtest::setVoice;

namespace {
void playChord(SID& sid) {
    setVoice(sid, 0, 0x1D45, 0x11, 0x22, 0xA4);
    setVoice(sid, 1, 0x2F13, 0x41, 0x09, 0x80, 0x600);
    setVoice(sid, 2, 0x0E18, 0x81, 0x00, 0xF0);
    sid.writeRegister(22, 0x60);
    sid.writeRegister(23, 0x73);
    sid.writeRegister(24, 0x1F);
}
} // namespace

TEST(SidClock, SplittingASpanChangesNothing) {
    // The same cycles clocked in one call per frame or in random pieces give
    // the same samples and the same chip.
    SID whole, pieces;
    playChord(whole);
    playChord(pieces);
    std::mt19937 random(7);
    std::vector<int16_t> a, b;
    std::vector<int16_t> buffer(4000);
    for (int frame = 0; frame < 20; frame++) {
        whole.clock(19656);
        int left = 19656;
        while (left > 0) {
            int c = std::min(left, int(random() % 300));
            pieces.clock(c);
            left -= c;
        }
        int n = whole.takeSamples(buffer.data());
        a.insert(a.end(), buffer.begin(), buffer.begin() + n);
        n = pieces.takeSamples(buffer.data());
        b.insert(b.end(), buffer.begin(), buffer.begin() + n);
    }
    EXPECT_EQ(a, b);
    for (int v = 0; v < 3; v++) {
        EXPECT_EQ(whole.waveCounter[v] & 0xFFFFFF, pieces.waveCounter[v] & 0xFFFFFF);
        EXPECT_EQ(whole.enveOut[v], pieces.enveOut[v]);
        EXPECT_EQ(whole.enveCounter[v], pieces.enveCounter[v]);
        EXPECT_EQ(whole.noiseSeed[v], pieces.noiseSeed[v]);
    }
    EXPECT_EQ(whole.cycle, pieces.cycle);
    EXPECT_GT(sidtest::rms(a), 500);
}

TEST(SidClock, ClockZeroProducesNothing) {
    SID sid;
    playChord(sid);
    sid.clock(1000);
    std::vector<int16_t> buffer(4000);
    sid.takeSamples(buffer.data());
    uint32_t cycle = sid.cycle;
    int next = sid.nextSampleCycles;
    sid.clock(0);
    sid.clock(-5);                      // a negative count counts as 0
    EXPECT_EQ(sid.cycle, cycle);
    EXPECT_EQ(sid.nextSampleCycles, next);
    EXPECT_EQ(sid.takeSamples(buffer.data()), 0);
}

TEST(SidClock, OversamplingAveragesGroupsAndKeepsTheRemainder) {
    SID sid;
    ASSERT_EQ(sid.setSampleRate(44100, 4), 1);
    sid.reset();
    sid.writeRegister(24, 0x0F);
    // 1,001 samples: the first falls due after one period, the rest follow.
    int cycles = 0;
    for (int produced = 0; produced < 1001;) {
        int before = sid.sampleRing.writePos;
        sid.clock(1);
        cycles++;
        produced += sid.sampleRing.writePos - before;
    }
    std::vector<int16_t> buffer(static_cast<size_t>(sid.getTakeLimit() / 4));
    EXPECT_EQ(sid.takeSamples(buffer.data()), 250);
    for (int i = 0; i < 250; i++) EXPECT_EQ(buffer[i], -8191);
    sid.clock(3 * sid.sampleCyclesLong);
    EXPECT_EQ(sid.takeSamples(buffer.data()), 1);
}

TEST(SidClock, ATakeAfterManyFramesDeliversOneLimitAndEmptiesTheRing) {
    for (int over : {1, 4}) {
        SID sid;
        ASSERT_EQ(sid.setSampleRate(44100, over), 1);
        sid.reset();
        playChord(sid);
        for (int frame = 0; frame < 200; frame++) sid.clock(19656);
        std::vector<int16_t> buffer(static_cast<size_t>(sid.getTakeLimit() / over));
        EXPECT_EQ(sid.takeSamples(buffer.data()), sid.getTakeLimit() / over) << over;
        EXPECT_EQ(sid.takeSamples(buffer.data()), 0);
    }
}

TEST(SidClock, WrappedTakesNeverExceedTheLimit) {
    // Take after every few frames so that takes straddle the wrap point with
    // more than a limit's worth pending; the buffer is exactly as large as a
    // take may fill (the sanitizers catch any write beyond it).
    for (int over : {1, 2, 4, 16}) {
        SID sid;
        ASSERT_EQ(sid.setSampleRate(44100, over), 1);
        sid.reset();
        playChord(sid);
        int limit = sid.getTakeLimit() / over;
        for (int round = 0; round < 120; round++) {
            for (int f = 0; f <= round % 4; f++) sid.clock(19656);
            std::vector<int16_t> buffer(static_cast<size_t>(limit));
            int n = sid.takeSamples(buffer.data());
            ASSERT_GE(n, 0);
            ASSERT_LE(n, limit) << over << " " << round;
        }
    }
}

TEST(SidClock, HugeCountsAreClockedInBoundedPieces) {
    SID sid;
    ASSERT_EQ(sid.setSampleRate(44100, 16), 1);
    sid.reset();
    playChord(sid);
    sid.clock(5000000);                 // 3.5 million samples in one call
    EXPECT_EQ(sid.cycle, 5000000u);
    std::vector<int16_t> buffer(static_cast<size_t>(sid.getTakeLimit() / 16));
    int n = sid.takeSamples(buffer.data());
    EXPECT_LE(n, sid.getTakeLimit() / 16);
    EXPECT_GT(n, 0);
}

TEST(SidClock, NtscClockAndFrameLength) {
    SID sid;
    sid.setClock(1022727);
    sid.setCyclesPerFrame(17095);
    EXPECT_EQ(sid.sampleCycles, 23);
    EXPECT_EQ(sid.getTakeLimit(), int(17095 / (1022727.0 / 44100) * 2));
    std::vector<int16_t> buffer(static_cast<size_t>(sid.getTakeLimit()));
    int total = 0;
    for (int frame = 0; frame < 60; frame++) {
        sid.clock(17095);
        total += sid.takeSamples(buffer.data());
    }
    EXPECT_NEAR(total, 60 * 17095 * 44100.0 / 1022727, 1.0);
}

TEST(SidClock, RandomRegisterTrafficStaysInBounds) {
    // Any byte to any register at any time, with the settings changing under
    // it: the sanitizers watch every table index and the ring.
    std::mt19937 random(2024);
    for (int round = 0; round < 6; round++) {
        SID sid;
        sid.setModel(round & 1);
        sid.setSampleRate(round < 3 ? 44100 : 22050, 1 << (round % 5));
        std::vector<int16_t> buffer(static_cast<size_t>(sid.getTakeLimit() / sid.oversampling));
        for (int i = 0; i < 20000; i++) {
            sid.writeRegister(int(random() % 32), int(random() % 256));
            sid.clock(int(random() % 200));
            if (i % 100 == 0) {
                ASSERT_LE(sid.takeSamples(buffer.data()), int(buffer.size()));
                sid.readOsc3();
                ASSERT_LE(sid.readEnv3(), 255);
            }
            if (i % 5000 == 0) sid.setFilterEnabled(int(random() % 2));
        }
    }
}

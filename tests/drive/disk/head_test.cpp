// The head as the drive's ROM sees it through VIA2: bytes with byte ready,
// SYNC, the stepper, the motor, the head modes, the disk change and the
// write-protect switch. Marks are laid down bit by bit, so the expected
// times and bytes come from the bit stream, not from the head's states.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/drive/disk/disk_rig.h"

using namespace disk_test;

namespace {

// The bits of one half-track in the order they pass the head, packed most
// significant bit first. Filler is the $55 pattern (bit j = j AND 1).
struct BitTrack {
    std::vector<uint8_t> bits;
    void fillerTo(size_t n) {
        while (bits.size() < n) bits.push_back(uint8_t(bits.size() & 1));
    }
    void ones(int n) { bits.insert(bits.end(), size_t(n), 1); }
    void byte(uint8_t b) {
        for (int k = 7; k >= 0; --k) bits.push_back((b >> k) & 1);
    }
    void writeTo(DiskHead& head, int halfTrack) {
        fillerTo(size_t(head.tracksLen[halfTrack]) * 8);
        for (size_t k = 0; k < bits.size() / 8; ++k) {
            uint8_t b = 0;
            for (int j = 0; j < 8; ++j) b = uint8_t(b << 1 | bits[8 * k + size_t(j)]);
            head.tracks[halfTrack][k] = b;
        }
    }
};

// The time of a bit boundary in 1/32,768 cycle: a bit is an eighth of the
// half-track's byte time.
uint64_t bitTime(const DiskHead& head, int halfTrack, uint64_t bit) {
    return bit * head.tracksCyclesData[halfTrack] * 4096;
}

// A head reading half-track h from byte 0, the motor started at time 0.
void startOn(HeadRig& rig, int halfTrack) {
    rig.place(uint32_t(halfTrack), 0);
    rig->diskChangeStart();
    rig.settleDisk();
    rig.startReading();
}

struct MarkCase {
    const char* name;
    int halfTrack;
    int startBit;   // the first 1 bit of the mark
    int length;     // its 1 bits
};

class SyncMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SyncMark, SyncSpansTenthOneToFirstZeroAndDataFollowsTheMarkEnd) {
    const MarkCase c = GetParam();
    const uint8_t data[] = {0x52, 0x54, 0xA5, 0x29, 0x4B};
    HeadRig rig;
    BitTrack bits;
    bits.fillerTo(size_t(c.startBit));
    bits.bits.back() = 0;   // the mark starts here and not earlier
    bits.ones(c.length);
    for (uint8_t b : data) bits.byte(b);
    bits.writeTo(*rig, c.halfTrack);
    startOn(rig, c.halfTrack);

    const uint64_t tenthOne = uint64_t(c.startBit) + 10, markEnd = uint64_t(c.startBit) + uint64_t(c.length);
    const uint64_t lastBit = markEnd + 8 * sizeof data;
    rig.runUntil(bitTime(*rig, c.halfTrack, lastBit) / 32768 + 1);

    ASSERT_EQ(rig.edges.size(), 2u);
    EXPECT_EQ(rig.edges[0].time, bitTime(*rig, c.halfTrack, tenthOne));
    EXPECT_TRUE(rig.edges[0].active);
    EXPECT_EQ(rig.edges[1].time, bitTime(*rig, c.halfTrack, markEnd));
    EXPECT_FALSE(rig.edges[1].active);

    // Whole bytes before the tenth 1 bit come as they stand; after the mark
    // every byte is the next 8 bits from its end, one byte time apart.
    std::vector<Delivered> expected;
    for (uint64_t k = 0; 8 * (k + 1) < tenthOne; ++k)
        expected.push_back({bitTime(*rig, c.halfTrack, 8 * (k + 1)), rig->tracks[c.halfTrack][k]});
    for (size_t m = 0; m < sizeof data; ++m)
        expected.push_back({bitTime(*rig, c.halfTrack, markEnd + 8 * (m + 1)), data[m]});
    ASSERT_EQ(rig.bytes.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(rig.bytes[k].time, expected[k].time) << "byte " << k;
        EXPECT_EQ(rig.bytes[k].value, expected[k].value) << "byte " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Head, SyncMark,
    ::testing::Values(MarkCase{"EndingOnAByteBoundary", 36, 800, 16},
                      MarkCase{"TwoFFsAfterA55", 36, 799, 17},  // 16 ones and the $55's last bit
                      MarkCase{"ExactlyTenOnesEndingInsideAByte", 36, 803, 10},
                      MarkCase{"TenthOneOnAByteBoundary", 36, 806, 10},
                      MarkCase{"LongMarkEndingMidByte", 36, 802, 43},
                      MarkCase{"FastestZone", 0, 805, 12},
                      MarkCase{"ThirtyCycleZone", 48, 807, 11},
                      MarkCase{"SlowestZone", 70, 801, 20}),
    CaseName());

TEST(Head, OnlyFillerNeverShowsSyncThroughAWholeRevolution) {
    HeadRig rig;
    startOn(rig, 36);
    const uint32_t length = rig->tracksLen[36], cycles = rig->tracksCyclesData[36];
    rig.runUntil(uint64_t(length + 3) * cycles);   // past the end of the buffer, over frame wraps
    EXPECT_TRUE(rig.edges.empty());
    ASSERT_EQ(rig.bytes.size(), size_t(length) + 3);
    for (size_t k = 0; k < rig.bytes.size(); ++k) {
        EXPECT_EQ(rig.bytes[k].value, 0x55u);
        ASSERT_EQ(rig.bytes[k].time, uint64_t(k + 1) * cycles * 32768);
    }
    EXPECT_EQ(rig->trackIndex, 3u);
}

TEST(Head, ZeroBytesReadAsEvenNoiseThatChangesWithTheFrame) {
    std::vector<uint32_t> seen[2];
    for (int run = 0; run < 2; ++run) {
        HeadRig rig;
        rig.frameCounter = run ? 7 : 1;
        std::fill_n(rig->tracks[36], rig->tracksLen[36], 0);
        startOn(rig, 36);
        rig.runUntil(64 * 28);
        for (const Delivered& d : rig.bytes) seen[run].push_back(d.value);
        EXPECT_TRUE(rig.edges.empty());
    }
    ASSERT_EQ(seen[0].size(), 64u);
    for (uint32_t v : seen[0]) EXPECT_EQ(v & ~0x7Eu, 0u) << v;
    EXPECT_GT(std::set<uint32_t>(seen[0].begin(), seen[0].end()).size(), 8u);
    EXPECT_NE(seen[0], seen[1]);
}

TEST(Head, WritesTheOutputRegisterAfterCb2LowThenCa2High) {
    HeadRig rig;
    startOn(rig, 36);
    rig->writePcr(0x00, readMode, rig.ora);             // head off
    rig.ora = 0xAA;
    rig->writePcr(0xC0, 0x00, rig.ora);                 // CB2 low: write mode, head still off
    EXPECT_EQ(rig->headWrite, 1u);
    EXPECT_EQ(rig->getHeadMode(), 2);
    EXPECT_EQ(rig->diskNeedSave, 0u);
    rig->writePcr(0xCE, 0xC0, rig.ora);                 // CA2 high: the head writes
    EXPECT_EQ(rig->getHeadMode(), 1);
    EXPECT_EQ(rig->diskNeedSave, 1u);

    const uint32_t at = rig->trackIndex;
    rig.runUntil(rig->headcy);                          // writes $AA, takes the next byte
    rig.ora = 0xBB;
    rig.runUntil(rig->headcy + 28);
    EXPECT_EQ(rig->tracks[36][at], 0xAA);
    EXPECT_EQ(rig->tracks[36][at + 1], 0xAA);   // ORA as it stood at the end of the byte before
    EXPECT_EQ(rig->tracks[36][at + 2], 0xBB);
    EXPECT_EQ(rig->tracks[36][at + 3], 0x55);
    EXPECT_EQ(rig.bytes.size(), 3u);            // byte ready for every byte written

    rig->writePcr(0xEE, 0xCE, rig.ora);                 // CB2 high again: reading
    EXPECT_EQ(rig->getHeadMode(), 0);
}

TEST(Head, WriteProtectSwitchShowsOnTheSensorAndBlocksWrites) {
    HeadRig rig;
    startOn(rig, 36);
    rig->setWriteProtect(1);
    EXPECT_EQ(rig.portB & 0x10, 0u);    // 0 = protected
    rig.ora = 0x00;
    rig->writePcr(0xCE, readMode, rig.ora);
    rig.runUntil(rig->headcy + 10 * 28);
    EXPECT_EQ(rig->getHeadMode(), 1);
    EXPECT_EQ(std::count(rig->tracks[36], rig->tracks[36] + rig->tracksLen[36], 0x55), rig->tracksLen[36]);
    EXPECT_EQ(rig->diskNeedSave, 0u);

    rig->setWriteProtect(0);
    EXPECT_EQ(rig.portB & 0x10, 0x10u);
    rig.runUntil(rig->headcy);
    EXPECT_EQ(rig->tracks[36][rig->trackIndex - 1], 0x00);

    // A disk inserted with the switch on seats as protected; power-on and
    // reset turn the switch off.
    rig->setWriteProtect(1);
    rig->diskChangeStart();
    rig.settleDisk();
    EXPECT_EQ(rig.portB & 0x10, 0u);
    rig->powerOn();
    EXPECT_EQ(rig->writeProtect, 0u);
}

TEST(Head, DiskChangeSequenceIdlesFiftyWrapsAndTogglesTheSensor) {
    HeadRig rig;
    startOn(rig, 36);
    rig.runUntil(1000);
    rig->diskChangeStart();
    EXPECT_EQ(rig->headcy, DiskHead::idleTime);
    std::vector<int> falls;
    for (int wrap = 1; wrap <= 50; ++wrap) {
        const uint32_t now = 500;
        if (rig->diskChangeStep(now)) falls.push_back(wrap);
        const uint32_t sensor = rig.portB & 0x10;
        const bool seatedOrEdgeGone = (wrap >= 6 && wrap <= 40) || wrap == 50;
        EXPECT_EQ(sensor != 0, seatedOrEdgeGone) << "wrap " << wrap;
        if (wrap < 50) {
            EXPECT_EQ(rig->headcy, DiskHead::idleTime) << "wrap " << wrap;
            EXPECT_EQ(rig->diskInserted, 0u);
        }
    }
    EXPECT_EQ(falls, (std::vector<int>{1, 41}));
    EXPECT_EQ(rig->diskInserted, 1u);
    EXPECT_EQ(rig->headcy, 500u + 28u);
    EXPECT_EQ(rig->trackIndex, 0u);
    EXPECT_EQ(rig->headState, uint32_t(HeadRead));
    EXPECT_FALSE(rig->diskChangeStep(0));   // done: nothing more happens
}

TEST(Head, MotorOffAndOnKeepsStateAndPosition) {
    HeadRig rig;
    startOn(rig, 36);
    rig.runUntil(4000);
    const uint32_t index = rig->trackIndex, state = rig->headState;
    rig->writePortB(0x00, motorOn, 4010);
    EXPECT_EQ(rig->headcy, DiskHead::idleTime);
    EXPECT_EQ(rig->motorEnable, 0u);
    rig->writePortB(motorOn, 0x00, 9000);
    EXPECT_EQ(rig->headcy, 9000u + 28u);
    EXPECT_EQ(rig->headFraction, 0);
    EXPECT_EQ(rig->trackIndex, index);
    EXPECT_EQ(rig->headState, state);
}

struct StepCase {
    const char* name;
    uint32_t from;
    uint32_t phase;
    uint32_t to;
};

class Stepper : public ::testing::TestWithParam<StepCase> {};

TEST_P(Stepper, MovesByPhase) {
    const StepCase c = GetParam();
    HeadRig rig;
    rig.place(c.from, 0);
    rig->writePortB(c.phase, c.phase ^ 3, 100);     // both phase bits changed
    EXPECT_EQ(rig->stepCy, 1100u);
    rig->stepperEvent();
    EXPECT_EQ(rig->track, c.to);
    EXPECT_EQ(rig->trackBuffer, rig->tracks[c.to]);
    EXPECT_EQ(rig->headCycles, rig->tracksCyclesData[c.to]);
    EXPECT_EQ(rig->stepCy, DiskHead::idleTime);
}

INSTANTIATE_TEST_SUITE_P(Head, Stepper,
                         ::testing::Values(StepCase{"Outward", 36, 1, 37}, StepCase{"Inward", 36, 3, 35},
                                           StepCase{"OppositePhaseStays", 36, 2, 36},
                                           StepCase{"SamePhaseStays", 36, 0, 36},
                                           StepCase{"LastHalfTrackRefusesOutward", 83, 0, 83},
                                           StepCase{"LastHalfTrackStepsIn", 83, 2, 82},
                                           StepCase{"FirstHalfTrackRefusesInward", 0, 3, 0},
                                           StepCase{"FirstHalfTrackStepsOut", 0, 1, 1}),
                         CaseName());

TEST(Head, StepKeepsTheAngleAndOnlyTheLastOfQuickPhaseChangesCounts) {
    HeadRig rig;
    rig.place(33, 7600);
    rig->writePortB(0, 1, 200);     // toward 32 ...
    rig->writePortB(2, 0, 700);     // ... then toward 34 within the settle time
    EXPECT_EQ(rig->stepCy, 1700u);
    rig->stepperEvent();
    EXPECT_EQ(rig->track, 34u);
    EXPECT_EQ(rig->trackIndex, 7056u);  // 7,600 x 7,145 / 7,695
    EXPECT_EQ(rig->trackLen, 7145u);
}

TEST(Head, StepOutOfShiftedReadingReadsAligned) {
    HeadRig rig;
    BitTrack bits;
    bits.fillerTo(803);
    bits.bits.back() = 0;
    bits.ones(12);
    bits.bits.push_back(0);     // the mark ends 7 bits into a byte
    bits.writeTo(*rig, 36);
    startOn(rig, 36);
    rig.runUntil(900 * 28 / 8);
    ASSERT_EQ(rig->headState, uint32_t(HeadReadShifted));
    rig->writePortB(1, 0, 3200);
    rig->stepperEvent();
    EXPECT_EQ(rig->headState, uint32_t(HeadRead));
    EXPECT_EQ(rig->headShift, 0u);
}

TEST(Head, ModeAndTimingFollowTheLines) {
    HeadRig rig;
    EXPECT_EQ(rig->getHeadMode(), 2);
    startOn(rig, 36);
    EXPECT_EQ(rig->getHeadMode(), 0);
    rig.runUntil(30000);    // over a frame wrap
    EXPECT_LT(rig->headcy, cyclesFrame);
    rig->writePcr(0x0C, readMode, 0);   // CA2 low: off, SYNC released
    EXPECT_EQ(rig->getHeadMode(), 2);
    EXPECT_EQ(rig.portB & 0x80, 0x80u);
    const uint64_t before = rig.bytes.size();
    rig.runUntil(40000);
    EXPECT_EQ(rig.bytes.size(), before);    // the disk turns, nothing is delivered
    EXPECT_NE(rig->headcy, DiskHead::idleTime);
}

}  // namespace

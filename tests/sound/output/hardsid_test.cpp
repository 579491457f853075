// The HardSID binding with a card library of plain functions: what the card
// receives in the burst modes, the paced replay of the buffered mode, and
// the card names.
#include <gtest/gtest.h>

#include "foundation/frame_timer.h"
#include "sound/hardsid_card.h"
#include "tests/sound/output/sound_fixture.h"

namespace {

using HardSid = SoundFixture;

TEST_F(HardSid, BurstModeOneAveragesTheVolumeWrites) {
    settings.hardSidDevice = 1;
    settings.hardSidMode = 1;
    open(3, fakeCardLibrary());
    EXPECT_EQ(output->hardSidDevice, 1);
    EXPECT_EQ(machine.sid.volumeOnly, 1);
    cardCalls().writes.clear();
    machine.sid.writeRegister(0, 0x11);
    machine.sid.writeRegister(24, 0x1F);
    machine.sid.writeRegister(24, 0x15);
    machine.sid.writeRegister(1, 0x22);
    machine.sid.writeRegister(24, 0x9A);
    frame();
    const std::vector<std::vector<int>> expected = {{1, 0, 0x11}, {1, 1, 0x22}, {1, 24, 0x9A}};
    EXPECT_EQ(cardCalls().writes, expected);
    // Mode 1 plays the emulation's volume samples on the host device too.
    EXPECT_FALSE(audio.queued.empty());
}

TEST_F(HardSid, BurstModeZeroSendsEverythingAndLeavesTheDeviceAlone) {
    settings.hardSidDevice = 0;
    settings.hardSidMode = 0;
    open(3, fakeCardLibrary());
    cardCalls().writes.clear();
    playTone();
    for (int i = 0; i < 100; i++) {
        audio.playQueue(audio.queued.size());
        frame();
    }
    EXPECT_EQ(cardCalls().writes.size(), 6u);
    EXPECT_EQ(cardCalls().writes[0], (std::vector<int>{0, 24, 15}));
    EXPECT_TRUE(audio.queued.empty());
    EXPECT_EQ(output->trimRate, 44100);
}

TEST_F(HardSid, ADeviceBeyondTheCardsBecomesNone) {
    for (int device : {2, 7, -3}) {
        settings.hardSidDevice = device;
        open(3, fakeCardLibrary());
        EXPECT_EQ(output->hardSidDevice, -1);
        EXPECT_EQ(machine.sid.writeLogOn, 0);
        EXPECT_EQ(cardCalls().mutes.back(), 1);
        EXPECT_EQ(output->replayHardSidWrites(), 200);
    }
}

TEST_F(HardSid, PauseMutesAndTheNextFrameUnmutes) {
    settings.hardSidDevice = 0;
    open(3, fakeCardLibrary());
    cardCalls().mutes.clear();
    output->pause();
    EXPECT_EQ(hardSidMuted, 1);
    frame();
    EXPECT_EQ(hardSidMuted, 0);
    EXPECT_EQ(cardCalls().mutes, (std::vector<int>{1, 0}));
}

TEST_F(HardSid, CardNamesFromTheCardList) {
    settings.hardSidDevice = 0;
    open(3, fakeCardLibrary());
    ASSERT_EQ(output->hardSidCard->getCardCount(), 2);
    EXPECT_STREQ(output->hardSidCard->cardName(0).c_str(), "HardSID #6581 at $220");
    EXPECT_STREQ(output->hardSidCard->cardName(1).c_str(), "HardSID #8580 at $0");
    EXPECT_STREQ(HardSidCard::cardNameFromList("Device3.Port=16\r\nDevice3.SIDVer=8580\r\n", 3).c_str(),
                 "HardSID #8580 at $10");
}

TEST_F(HardSid, TwentyCardsListSixteen) {
    CardLibrary lib = fakeCardLibrary();
    cardCalls().cards = 20;
    HardSidCard card(lib);
    EXPECT_EQ(card.getCardCount(), 16);
}

TEST_F(HardSid, WithoutTheLibraryThereAreNoCards) {
    settings.hardSidDevice = 0;
    open(3);
    EXPECT_EQ(output->hardSidCard->getCardCount(), 0);
    EXPECT_EQ(output->hardSidDevice, -1);
    EXPECT_EQ(output->replayHardSidWrites(), 200);
}

// The buffered mode against a counter the test sets (in nanoseconds).
struct Replay : ::testing::Test {
    static int64_t& now() {
        static int64_t t = 0;
        return t;
    }
    SidWriteLog log;
    SidWriteLogEntry entries[SidWriteLog::logSize] = {};
    std::unique_ptr<HardSidCard> card;
    Replay() {
        FrameTimer::setClockSource([] { return now(); });
        now() = 1000000000;
        log.entries = entries;
        log.size = SidWriteLog::logSize;
        card.reset(new HardSidCard(fakeCardLibrary()));
        card->setWriteLog(&log);
        cardCalls().writes.clear();
    }
    ~Replay() override { FrameTimer::setClockSource(nullptr); }
    void logWrite(uint32_t cycle, uint32_t reg, uint32_t value) {
        entries[log.writeIndex] = {cycle, reg, value};
        log.writeIndex = (log.writeIndex + 1) & (log.size - 1);
    }
    void advanceCycles(uint32_t cycles) { now() += int64_t(cycles) * 1000000000 / 985248 + 1; }
};

TEST_F(Replay, WritesArePacedAgainstTheCounter) {
    logWrite(50000, 4, 17);
    logWrite(50150, 24, 15);
    // The time base starts 10,000 cycles before the first write.
    EXPECT_EQ(card->replayWrites(0), 10);
    EXPECT_TRUE(cardCalls().writes.empty());
    advanceCycles(10000);
    // The first is due; the second, 150 cycles later, is waited for in the
    // call itself only when fewer than 100 cycles remain: here it is 0 ms.
    EXPECT_EQ(card->replayWrites(0), 0);
    EXPECT_EQ(cardCalls().writes, (std::vector<std::vector<int>>{{0, 4, 17}}));
    advanceCycles(150);
    EXPECT_EQ(card->replayWrites(0), 200);  // the log is empty again
    EXPECT_EQ(cardCalls().writes.size(), 2u);
}

TEST_F(Replay, AWriteFarAheadRestartsTheTimeBase) {
    logWrite(50000, 4, 17);
    card->replayWrites(0);
    advanceCycles(10000);
    logWrite(50000 + 250000, 4, 16);
    // The first goes out; the next is 250,000 cycles ahead: a new time base
    // 10,000 cycles before it.
    EXPECT_EQ(card->replayWrites(0), 10);
    EXPECT_EQ(cardCalls().writes.size(), 1u);
}

TEST_F(Replay, EmptyLogNoCardOrNoWriteEntryReturn200) {
    card->requestResync();
    EXPECT_EQ(card->replayWrites(0), 200);
    logWrite(50000, 4, 17);
    EXPECT_EQ(card->replayWrites(-1), 200);  // HARDSIDDEVICE -1
    HardSidCard withoutWrite(fakeCardLibrary(0));
    withoutWrite.setWriteLog(&log);
    EXPECT_EQ(withoutWrite.replayWrites(0), 200);
    EXPECT_TRUE(cardCalls().writes.empty());
}

}  // namespace

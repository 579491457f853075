// The host devices: the device list and its SOUNDMODE index rules, the ring
// device's write cursor and the queue device's block rules.
#include <gtest/gtest.h>

#include "sound/sound_device.h"
#include "tests/sound/output/sound_fixture.h"

namespace {

using DeviceList = SoundFixture;

TEST_F(DeviceList, NoneFirstThenTheHostDevicesThenTheQueue) {
    open(1);
    ASSERT_EQ(output->deviceList.size(), 4u);
    const char* names[] = {"None", "Default Audio Device", "Card 1", "SDL Audio Queue"};
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(output->deviceList[size_t(i)].name.c_str(), names[i]);
        EXPECT_EQ(output->deviceList[size_t(i)].deviceId, i);
    }
}

// C64.CFG stores positions in this list.
TEST_F(DeviceList, IndexRules) {
    struct Case {
        int index, enabled;
        int chosen, outputOn, ring, queue;
        const char* logged;
    } cases[] = {
        {0, 1, 1, 1, 0, 0, "         Sound: Default Audio Device\n"},  // 0 with output on: the first host device
        {2, 1, 2, 1, 1, 0, "         Sound: Card 1\n"},
        {3, 1, 3, 1, -2, 1, "         Sound: SDL Audio Queue\n"},
        {99, 1, 3, 1, -2, 1, "         Sound: SDL Audio Queue\n"},          // past the end: the last entry
        {0, 0, 0, 0, -2, 0, ""},                        // off, and "None"
        {2, 0, 2, 0, -2, 0, ""},                        // off: nothing opened
        {-5, 1, 0, 0, -2, 0, ""},                       // below 0: "None", output off
    };
    for (const Case& c : cases) {
        audio = FakeAudio();
        log.clear();
        settings.enabled = c.enabled;
        open(c.index);
        SCOPED_TRACE(c.index);
        EXPECT_EQ(output->chosenDevice(), c.chosen);
        EXPECT_EQ(output->outputEnabled, c.outputOn);
        EXPECT_EQ(audio.openedRing, c.ring);
        EXPECT_EQ(audio.openedQueue, c.queue);
        EXPECT_EQ(log, c.logged);
    }
}

TEST_F(DeviceList, WithoutAHostOnlyNoneAndSilence) {
    SoundLinks l = links();
    l.audio = nullptr;
    output.reset(new SoundOutput(1, machine, settings, l));
    EXPECT_EQ(output->deviceList.size(), 1u);
    EXPECT_EQ(output->outputEnabled, 0);
    playTone();
    frame();  // nothing to write to, nothing breaks
}

TEST_F(DeviceList, AFailedOpenIsLoggedAndPlaysNothing) {
    audio.refuseOpen = 1;
    open(1);
    EXPECT_EQ(log, "         Sound: Default Audio Device\n");
    EXPECT_EQ(output->outputEnabled, 1);
    ASSERT_TRUE(output->device);
    EXPECT_FALSE(output->device->isOpen());
    playTone();
    for (int i = 0; i < 5; i++) frame();
    EXPECT_EQ(output->device->fillLevel(), 0);
}

// --- the ring device: 44,100 Hz, frames of 882 samples (B = 1,764 bytes) ---

struct RingDevice : ::testing::Test {
    FakeAudio audio;
    SoundDevice device{&audio, 1, 2, 44100, 16};
    int16_t block[882];
    static constexpr int B = 1764;
    RingDevice() {
        for (int i = 0; i < 882; i++) block[i] = int16_t(i);
    }
    // Puts the cursors `fill` bytes apart and writes one block; where it went.
    uint32_t writeWithFill(int fill) {
        audio.ring->setPlayPosition(0);
        // One write with the re-sync pending puts W at P + 4B; the play
        // position is then moved to give the fill asked for.
        device.write(block, 882);
        const uint32_t w = device.writePosition();
        audio.ring->setPlayPosition(uint32_t((int(w) - fill + 32768) % 32768));
        device.write(block, 882);
        const uint32_t p = audio.ring->playPosition();
        return (device.writePosition() - B - p + 32768) % 32768;  // the block's start, from P
    }
};

TEST_F(RingDevice, OpensTheChosenHostDeviceAndStartsSilent) {
    EXPECT_EQ(audio.openedRing, 0);
    ASSERT_TRUE(audio.ring);
    EXPECT_EQ(audio.ring->sizeBytes(), 32768);
    FakeAudio other;
    SoundDevice defaultDevice(&other, 7, 2, 44100, 16);  // any other id: the default device
    EXPECT_EQ(other.openedRing, -1);
}

TEST_F(RingDevice, CursorCorrectionsByOneBlock) {
    struct Case {
        int fill;
        int startsAt;  // from the play position
    } cases[] = {
        {3000, 3000 + B},  // below 2 blocks: one block forward
        {12000, 12000 - B},  // above 6 blocks: one block back
        {5000, 5000},       // in between: where it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        EXPECT_EQ(int(writeWithFill(c.fill)), c.startsAt);
    }
}

TEST_F(RingDevice, AfterSilenceTheNextWriteStartsFourBlocksAhead) {
    device.write(block, 882);
    audio.ring->setPlayPosition(10000);
    device.silence();
    device.write(block, 882);
    EXPECT_EQ(device.writePosition(), uint32_t(10000 + 5 * B) % 32768);
    // The silence is the last sample written, everywhere in the ring.
    device.silence();
    for (uint32_t b = 0; b < 32768; b += 2) ASSERT_EQ(audio.ring->at(b), 881);
}

TEST_F(RingDevice, ThePlayerReadsWhatWasWrittenAcrossTheWrap) {
    audio.ring->setPlayPosition(32768 - 4 * B - 100);
    device.silence();
    device.write(block, 882);
    int16_t played[882 * 5];
    audio.ring->play(played, 882 * 5);
    for (int i = 0; i < 882; i++) ASSERT_EQ(played[4 * 882 + i], i);
}

TEST_F(RingDevice, FillLevelIsAQuarterOfTheAverageOfSixteenReadings) {
    device.write(block, 882);
    auto writeAt = [&](int fill) {
        audio.ring->setPlayPosition(uint32_t((int(device.writePosition()) - fill + 32768) % 32768));
        device.write(block, 882);
    };
    for (int i = 0; i < 16; i++) writeAt(5000);
    EXPECT_EQ(device.fillLevel(), 16 * 5000 / 64);
    writeAt(8000);  // the oldest reading goes
    EXPECT_EQ(device.fillLevel(), (15 * 5000 + 8000) / 64);
}

// --- the queue device ---

struct QueueDevice : ::testing::Test {
    FakeAudio audio;
    int16_t block[882] = {};
};

TEST_F(QueueDevice, AtTwentyBlocksItDropsUntilFewerThanTenAreQueued) {
    SoundDevice device(&audio, 3, 2, 44100, 16);
    ASSERT_EQ(audio.openedQueue, 1);
    // The first block starts behind a lead of silent ones.
    device.write(block, 882);
    EXPECT_EQ(device.queuedBlocks(), SoundDevice::queueLead + 1);
    while (device.queuedBlocks() < 19) device.write(block, 882);
    const size_t handed = audio.blockSizes.size();
    device.write(block, 882);
    EXPECT_EQ(audio.blockSizes.size(), handed);  // the 20th is dropped
    EXPECT_TRUE(device.isDropping());
    // Played down block by block: dropped while 10 or more are queued.
    for (int queued = 18; queued >= 10; queued--) {
        audio.playQueue(1764);
        device.write(block, 882);
        EXPECT_EQ(device.queuedBlocks(), queued) << queued;
        EXPECT_EQ(audio.blockSizes.size(), handed);
    }
    audio.playQueue(1764);
    device.write(block, 882);
    EXPECT_FALSE(device.isDropping());
    EXPECT_EQ(device.queuedBlocks(), 10);
    EXPECT_EQ(audio.blockSizes.size(), handed + 1);
    // The fill reading: the queued blocks in bytes of 16-bit samples.
    EXPECT_GT(device.fillLevel(), 0);
}

TEST_F(QueueDevice, EightBitBlocksAreTheHighBytePlus128) {
    SoundDevice device(&audio, 3, 2, 44100, 8);
    EXPECT_EQ(audio.queueBits, 8);
    const int16_t samples[4] = {0, -32768, 32767, 0x1234};
    device.write(samples, 4);
    ASSERT_EQ(audio.blockSizes.back(), 4);  // one byte a sample
    const uint8_t* last = audio.queued.data() + audio.queued.size() - 4;
    EXPECT_EQ(last[0], 128);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(last[2], 255);
    EXPECT_EQ(last[3], 0x12 + 128);
    // The lead before it is silence at the 8-bit middle.
    EXPECT_EQ(audio.queued[0], 128);
}

TEST_F(QueueDevice, ClosingWaitsForAStalledDeviceOnlySoLong) {
    audio.neverDrains = 1;
    {
        SoundDevice device(&audio, 3, 2, 44100, 16);
        device.write(block, 882);
    }  // returns although the queue never plays out
    EXPECT_EQ(audio.closes, 1);
}

}  // namespace

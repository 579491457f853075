// The per-frame sound output: what each consumer gets, the rate trimming and
// its table, the buffer sizing, and the output switched on without a device.
#include <gtest/gtest.h>

#include "tests/sound/output/sound_fixture.h"

namespace {

using SoundOutputTest = SoundFixture;

TEST_F(SoundOutputTest, TrimTableFromTheSampleRate) {
    struct Case {
        int rate, step, maxRate, minRate, high, low;
    } cases[] = {
        {44100, 8, 44982, 43218, 3969, 2205},
        {22050, 4, 22491, 21609, 1984, 1102},
        {11025, 2, 11245, 10804, 992, 551},
    };
    for (const Case& c : cases) {
        settings.sampleRate = c.rate;
        open(3);
        EXPECT_EQ(output->trimRate, c.rate);
        EXPECT_EQ(output->trimStep, c.step);
        EXPECT_EQ(output->trimMaxRate, c.maxRate);
        EXPECT_EQ(output->trimMinRate, c.minRate);
        EXPECT_EQ(output->trimHighMark, c.high);
        EXPECT_EQ(output->trimLowMark, c.low);
    }
}

// The queue device's fill level is what the test leaves queued.
TEST_F(SoundOutputTest, TrimmingMovesOneStepPerSwingOfTheLevel) {
    open(3);
    playTone();
    frame();
    ASSERT_EQ(output->device->kind(), SoundDevice::QueueKind);
    // Starved: the level stays at the lead, far below the low mark; the
    // rate rises by one step at a time, once per trough.
    int raised = 0, last = output->trimRate;
    for (int i = 0; i < 200; i++) {
        audio.playQueue(audio.queued.size() > 4000 ? audio.queued.size() - 4000 + (i % 2) * 1764 : 0);
        frame();
        if (output->trimRate != last) {
            EXPECT_EQ(output->trimRate - last, 8);
            last = output->trimRate;
            raised++;
        }
    }
    EXPECT_GT(raised, 0);
    EXPECT_LE(output->trimRate, 44982);
    // Flooded: the rate comes back down, never below the lower limit.
    for (int i = 0; i < 400; i++) {
        if (audio.queued.size() > 16 * 1764) audio.playQueue(1764 + (i % 2) * 1764);
        frame();
    }
    EXPECT_LT(output->trimRate, last);
    EXPECT_GE(output->trimRate, 43218);
}

TEST_F(SoundOutputTest, NoTrimmingWhileAWavOrAnAviRecords) {
    for (int recorder = 0; recorder < 2; recorder++) {
        audio = FakeAudio();
        open(3);
        std::string path = ::testing::TempDir() + "/trim.wav";
        if (recorder == 0) output->startWav(path.c_str());
        aviOpen = recorder == 1;
        playTone();
        for (int i = 0; i < 300; i++) {
            audio.playQueue(audio.queued.size());  // starved all the time
            frame();
        }
        EXPECT_EQ(output->trimRate, 44100) << recorder;
        output->finishWav();
    }
}

TEST_F(SoundOutputTest, TheBlockGoesToTheAviAndTheDevice) {
    open(3);
    aviOpen = 1;
    playTone();
    frame();
    frame();
    ASSERT_GE(aviSamples.size(), 1700u);
    // The device got the same samples (behind its silent lead).
    const size_t lead = size_t(audio.blockSizes[0]) * SoundDevice::queueLead;
    ASSERT_GE(audio.queued.size(), lead + 2 * aviSamples.size() / 2);
    EXPECT_EQ(std::memcmp(audio.queued.data() + lead, aviSamples.data(), aviSamples.size() * 2), 0);
}

TEST_F(SoundOutputTest, OutputOffTakesNoSamplesWithoutARecording) {
    settings.enabled = 0;
    open(1);
    aviOpen = 1;
    playTone();
    frame();
    EXPECT_TRUE(aviSamples.empty());  // an AVI alone gets no sound
    // With a WAV running the samples are taken, and the AVI gets them too.
    std::string path = ::testing::TempDir() + "/off.wav";
    output->startWav(path.c_str());
    frame();
    EXPECT_GT(output->getWavSampleCount(), 800);
    EXPECT_EQ(int(aviSamples.size()), output->getWavSampleCount());
    EXPECT_EQ(audio.openedRing, -2);
    EXPECT_EQ(audio.openedQueue, 0);
}

// OVERSAMPLE values the SID does not take (it uses 1 then) must not size
// the buffer from the raw value: -10 would give none at all.
TEST_F(SoundOutputTest, BufferSizedFromTheFactorTheSidUses) {
    struct Case {
        int oversample, factor;
    } cases[] = {{-10, 1}, {-30, 1}, {3, 1}, {4, 4}, {16, 16}};
    for (const Case& c : cases) {
        settings.oversample = c.oversample;
        open(3);
        EXPECT_EQ(machine.sid.oversampling, c.factor);
        EXPECT_EQ(output->getBufferSize(), (c.factor + 10) * 44100 / 50);
        playTone();
        for (int i = 0; i < 20; i++) frame();
    }
}

TEST_F(SoundOutputTest, OutputSwitchedOnWithoutADeviceOpensOne) {
    settings.enabled = 0;
    open(3);
    EXPECT_FALSE(output->device);
    output->outputEnabled = 1;  // as a settings page would
    playTone();
    frame();
    ASSERT_TRUE(output->device);
    EXPECT_EQ(audio.openedQueue, 1);
    EXPECT_FALSE(audio.queued.empty());
}

TEST_F(SoundOutputTest, PauseSilencesTheRingDevice) {
    open(1);
    playTone();
    for (int i = 0; i < 3; i++) frame();
    output->pause();
    const int16_t last = audio.ring->at(output->device->writePosition() - 2);
    for (uint32_t b = 0; b < 32768; b += 2) ASSERT_EQ(audio.ring->at(b), last);
}

// The pump against a device whose clock is off, which takes the queue in
// chunks of 1,024 samples as SDL does. Over the last minute the queue's
// depth as the trimming sees it (the fill level), averaged over each second,
// keeps to the marks (100 to 180 ms at 44,100 Hz) within a chunk, and the
// queue never grows without bound.
TEST_F(SoundOutputTest, QueueDepthStaysBetweenTheMarks) {
    for (double clock : {1.003, 0.997, 1.0}) {
        audio = FakeAudio();
        open(3);
        playTone();
        double due = 0, second = 0;
        int lowest = 1 << 30, highest = 0, largest = 0;
        for (int i = 0; i < 9000; i++) {
            frame();
            due += 44100 * clock / 50.1245;  // samples played per frame
            while (due >= 1024) {
                audio.playQueue(2048);
                due -= 1024;
            }
            // The depth the trimming sees: its fill level in milliseconds.
            const int ms = output->device->fillLevel() * 2 * 1000 / 44100;
            largest = std::max(largest, int(audio.queued.size() / 2 * 1000 / 44100));
            second += ms;
            if (i % 50 == 49) {
                if (i >= 6000) {
                    lowest = std::min(lowest, int(second / 50));
                    highest = std::max(highest, int(second / 50));
                }
                second = 0;
            }
        }
        std::printf("device clock %.3f: queue %d to %d ms a second in the last minute (at most %d), rate %d\n",
                    clock, lowest, highest, largest, output->trimRate);
        EXPECT_GE(lowest, 100 - 23) << clock;
        EXPECT_LE(highest, 180 + 23) << clock;
        EXPECT_LE(largest, 400) << clock;  // the queue's own limit: 20 blocks
    }
}

}  // namespace

// WAV recording: the header's facts, what the samples are, and what a failed
// or repeated start does.
#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/sound/output/sound_fixture.h"

namespace {

std::vector<uint8_t> readAll(const std::string& path) { return vrntest::fileBytes(path); }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// A file name of this test's own: ctest runs the cases as processes side by
// side, and a shared name lets one case read another's recording.
std::string tempFile(const char* name) {
    return ::testing::TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid()) + "_" + name;
}

struct Wav : SoundFixture {
    std::string path = tempFile("vrn_test.wav");
    // Records frames until at least `samples` are in, then stops exactly there
    // by the fixture's own count.
    void recordFrames(int frames) {
        output->startWav(path.c_str());
        ASSERT_TRUE(output->isRecordingWav());
        playTone();
        for (int i = 0; i < frames; i++) frame();
    }
};

TEST_F(Wav, HeaderFacts) {
    struct Case {
        int bits;
        uint32_t bytesPerSample;
    } cases[] = {{8, 1}, {16, 2}};
    for (const Case& c : cases) {
        settings.sampleBits = c.bits;
        settings.enabled = 0;  // the recording is fed all the same
        open(0);
        recordFrames(3);
        const int samples = output->getWavSampleCount();
        output->finishWav();
        std::vector<uint8_t> b = readAll(path);
        SCOPED_TRACE(c.bits);
        ASSERT_EQ(b.size(), 46 + samples * c.bytesPerSample);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(u32(b, 4), 38 + samples * c.bytesPerSample);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u32(b, 16), 18u);
        EXPECT_EQ(u16(b, 20), 1u);
        EXPECT_EQ(u16(b, 22), 1u);
        EXPECT_EQ(u32(b, 24), 44100u);
        EXPECT_EQ(u32(b, 28), 44100 * c.bytesPerSample);
        EXPECT_EQ(u16(b, 32), c.bytesPerSample);
        EXPECT_EQ(u16(b, 34), uint32_t(c.bits));
        EXPECT_EQ(u16(b, 36), 0u);
        EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "data");
        EXPECT_EQ(u32(b, 42), samples * c.bytesPerSample);
    }
}

// The sizes of a recording of exactly 1,000 samples: the SID is clocked a
// cycle at a time, so the samples arrive one by one.
TEST_F(Wav, ThousandSamples) {
    for (int bits : {8, 16}) {
        settings.sampleBits = bits;
        settings.sampleRate = 50000;
        open(0);
        output->startWav(path.c_str());
        playTone();
        while (output->getWavSampleCount() < 1000) {
            machine.sid.clock(1);
            output->pumpFrame();
        }
        ASSERT_EQ(output->getWavSampleCount(), 1000);
        output->finishWav();
        std::vector<uint8_t> b = readAll(path);
        const uint32_t data = bits == 8 ? 1000 : 2000;
        EXPECT_EQ(b.size(), 46 + data);
        EXPECT_EQ(u32(b, 4), 38 + data);
        EXPECT_EQ(u32(b, 42), data);
        EXPECT_EQ(u32(b, 28), bits == 8 ? 50000u : 100000u);
        EXPECT_EQ(u16(b, 32), bits == 8 ? 1u : 2u);
    }
}

TEST_F(Wav, SamplesAreTheSidOutput) {
    settings.sampleBits = 8;
    open(3);
    aviOpen = 1;  // the AVI gets the 16-bit block
    recordFrames(2);
    output->finishWav();
    std::vector<uint8_t> b = readAll(path);
    ASSERT_EQ(b.size() - 46, aviSamples.size());
    for (size_t i = 0; i < aviSamples.size(); i++) ASSERT_EQ(b[46 + i], toUnsigned8(aviSamples[i])) << i;
}

TEST_F(Wav, StartFinishesTheOpenRecordingFirst) {
    open(3);
    recordFrames(2);
    const int first = output->getWavSampleCount();
    std::string second = tempFile("vrn_test2.wav");
    output->startWav(second.c_str());
    EXPECT_EQ(output->getWavSampleCount(), 0);
    frame();
    output->finishWav();
    std::vector<uint8_t> b = readAll(path);
    ASSERT_EQ(b.size(), size_t(46 + 2 * first));  // complete, with its header
    EXPECT_EQ(u32(b, 42), uint32_t(2 * first));
    EXPECT_GT(readAll(second).size(), 46u);
}

TEST_F(Wav, AFileThatCannotBeCreatedStartsNothing) {
    open(3);
    output->startWav("/nonexistent-folder/x.wav");
    EXPECT_FALSE(output->isRecordingWav());
    output->finishWav();
    EXPECT_EQ(output->takeWavFailure(), 0);
}

// /dev/full takes the placeholder header into its buffer and fails at the
// first real write: the recording ends, says so once, and claims nothing.
TEST_F(Wav, AFailedWriteIsReported) {
    FILE* probe = std::fopen("/dev/full", "wb");
    if (!probe) GTEST_SKIP() << "no /dev/full";
    std::fclose(probe);
    open(3);
    output->startWav("/dev/full");
    if (!output->isRecordingWav()) {
        EXPECT_EQ(output->takeWavFailure(), 0);  // refused at once: also fine
        return;
    }
    playTone();
    for (int i = 0; i < 200 && output->isRecordingWav(); i++) frame();
    EXPECT_FALSE(output->isRecordingWav());
    EXPECT_EQ(output->takeWavFailure(), 1);
    EXPECT_EQ(output->takeWavFailure(), 0);
}

// Debian's sox reads the recording: its length and sample count from our
// header, and the samples it decodes carry the tone at its pitch (counted
// by rising crossings of the middle line).
TEST_F(Wav, SoxReadsTheToneAtItsPitch) {
    if (std::system("command -v sox > /dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    open(3);
    recordFrames(150);  // 3 s
    const int samples = output->getWavSampleCount();
    output->finishWav();
    const std::string stat = tempFile("sox_stat.txt"), raw = tempFile("sox.raw");
    ASSERT_EQ(std::system(("sox '" + path + "' -n stat 2> '" + stat + "'").c_str()), 0);
    std::vector<uint8_t> text = readAll(stat);
    const std::string s(text.begin(), text.end());
    size_t at = s.find("Samples read:");
    ASSERT_NE(at, std::string::npos) << s;
    EXPECT_EQ(std::atoi(s.c_str() + at + 13), samples);
    at = s.find("Length (seconds):");
    ASSERT_NE(at, std::string::npos) << s;
    EXPECT_NEAR(std::atof(s.c_str() + at + 17), double(samples) / 44100, 0.001);
    ASSERT_EQ(std::system(("sox '" + path + "' -t raw -e signed -b 16 -L '" + raw + "'").c_str()), 0);
    std::vector<uint8_t> bytes = readAll(raw);
    ASSERT_EQ(bytes.size(), size_t(2 * samples));
    std::vector<int> v(static_cast<size_t>(samples));
    for (size_t i = 0; i < v.size(); i++) v[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    const auto [lo, hi] = std::minmax_element(v.begin() + 4410, v.end());
    const int middle = (*lo + *hi) / 2;
    std::vector<size_t> rising;
    for (size_t i = 4411; i < v.size(); i++)
        if (v[i - 1] < middle && v[i] >= middle) rising.push_back(i);
    ASSERT_GT(rising.size(), 100u);
    const double frequency = double(rising.size() - 1) * 44100 / double(rising.back() - rising.front());
    EXPECT_NEAR(frequency, 433.51, 433.51 / 100);
}

}  // namespace

#include "video/avi_writer.h"

namespace {

// The audio chunks of an AVI file, in order (a walk over its RIFF lists).
void aviAudio(const std::vector<uint8_t>& b, size_t at, size_t end, std::vector<uint8_t>& out) {
    while (at + 8 <= end) {
        const std::string name(b.begin() + long(at), b.begin() + long(at) + 4);
        const uint32_t size = u32(b, at + 4);
        if (at + 8 + size > end) return;
        if (name == "LIST") aviAudio(b, at + 12, at + 8 + size, out);
        if (name == "01wb") out.insert(out.end(), b.begin() + long(at) + 8, b.begin() + long(at + 8 + size));
        at += 8 + size + (size & 1);
    }
}

// One run recording both: the AVI's sound is the WAV's, sample for sample.
TEST_F(Wav, AviSoundIsTheWavOfTheSameRun) {
    open(3);
    SoundLinks l = links();
    l.aviRecording = isAviRecording;
    l.aviAudio = addAviAudio;
    output.reset(new SoundOutput(3, machine, settings, l));
    const std::string avi = tempFile("same_run.avi");
    setAviStreamFormat(985248, 19656, 44100);
    startAviRecording(avi.c_str());
    ASSERT_TRUE(isAviRecording());
    recordFrames(50);
    output->finishWav();
    stopAviRecording();
    std::vector<uint8_t> wav = readAll(path), file = readAll(avi), sound;
    ASSERT_GT(file.size(), 12u);
    aviAudio(file, 12, file.size(), sound);
    ASSERT_GT(sound.size(), 80000u);
    ASSERT_EQ(sound.size(), wav.size() - 46);
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), wav.begin() + 46));
}

}  // namespace

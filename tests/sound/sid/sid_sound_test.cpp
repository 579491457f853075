// Sound measured on the samples: pitch, filter slope, $D418 playback.
#include <gtest/gtest.h>

#include "sid_fixture.h"

using sidtest::run;
using sidtest::setVoice;

namespace {
const int palClock = 985248;

double toneHz(int freq) { return freq * double(palClock) / 16777216.0; }

// One second of a sustained voice-1 waveform at volume 15.
std::vector<int16_t> tone(SID& sid, int freq, int control) {
    setVoice(sid, 0, freq, control | 1);
    sid.writeRegister(24, (sid.regs[24] & 0xF0) | 0x0F);
    run(sid, 5000);                     // past the attack
    return run(sid, palClock);
}
} // namespace

TEST(SidSound, TrianglePitchMatchesTheFrequencyRegister) {
    for (int freq : {0x0200, 0x1168, 0x1D45, 0x4000, 0x8A00}) {
        for (int model : {0, 1}) {
            SID sid;
            sid.setModel(model);
            std::vector<int16_t> x = tone(sid, freq, 0x10);
            double measured = sidtest::zeroCrossings(x) / 2.0;
            EXPECT_NEAR(measured, toneHz(freq), toneHz(freq) * 0.005) << std::hex << freq;
        }
    }
}

TEST(SidSound, OtherWaveformsKeepThePitch) {
    for (int control : {0x20, 0x40}) {
        SID sid;
        std::vector<int16_t> x = tone(sid, 0x1D45, control);
        EXPECT_NEAR(sidtest::zeroCrossings(x) / 2.0, toneHz(0x1D45), toneHz(0x1D45) * 0.005)
            << std::hex << control;
    }
}

TEST(SidSound, LowPassFallsAtLeast18DbFromAnOctaveBelowToTwoOctavesAbove) {
    // A cutoff near 500 Hz; tones at half and at four times the cutoff (the
    // highest tone the oscillator reaches is 3.85 kHz).
    SID first;
    int cutoff = 0;
    while (SID::FilterCutoffCurve[cutoff] < 500) cutoff++;
    double fc = SID::FilterCutoffCurve[cutoff];
    auto level = [&](double hz) {
        SID sid;
        sid.writeRegister(21, cutoff & 7);
        sid.writeRegister(22, cutoff >> 3);
        sid.writeRegister(23, 0x01);
        sid.writeRegister(24, 0x10);
        int freq = int(hz * 16777216.0 / palClock + 0.5);
        return sidtest::rms(tone(sid, freq, 0x10));
    };
    double below = level(fc / 2), above = level(fc * 4);
    double db = 20 * std::log10(below / above);
    EXPECT_GE(db, 18.0) << "cutoff " << cutoff << " (" << fc << " Hz)";
    // Unfiltered, the two tones are equally loud.
    SID a, b;
    double plainBelow = sidtest::rms(tone(a, int(fc / 2 * 16777216.0 / palClock), 0x10));
    double plainAbove = sidtest::rms(tone(b, int(fc * 4 * 16777216.0 / palClock), 0x10));
    EXPECT_NEAR(plainBelow / plainAbove, 1.0, 0.05);
}

TEST(SidSound, VolumeWritesPlayASampledWaveform) {
    // A 4-bit sine written to $D418 every 123 cycles, all voices silent.
    SID sid;
    std::vector<int> written;
    std::vector<int16_t> samples;
    std::vector<int16_t> buffer(4000);
    for (int i = 0; i < 4000; i++) {
        int v = int(std::lround(7.5 + 7.5 * std::sin(i * 2 * 3.14159265358979 / 40)));
        sid.writeRegister(24, v);
        written.push_back(v);
        sid.clock(123);
        int n = sid.takeSamples(buffer.data());
        // Every sample of this span reproduces the volume level.
        for (int k = 0; k < n; k++) {
            ASSERT_EQ(buffer[k], sid.volumeTables[v][1536]) << i;
            samples.push_back(buffer[k]);
        }
    }
    // The levels are a straight line in the volume: the sampled waveform
    // comes out undistorted.
    for (int v = 1; v < 16; v++)
        EXPECT_NEAR(sid.volumeTables[v][1536] - sid.volumeTables[v - 1][1536], 546.2, 1.0);
    EXPECT_GT(sidtest::rms(samples), 2500);
}

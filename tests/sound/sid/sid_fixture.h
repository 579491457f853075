// Helpers shared by the SID tests: setting up voices through the registers
// and collecting the samples of a span the way the sound output takes them.
#pragma once
#include <cmath>
#include <vector>

#include "sound/sid/sid.h"

namespace sidtest {

// One voice through its seven registers (voice 0..2).
inline void setVoice(SID& sid, int voice, int freq, int control, int attackDecay = 0x00,
                     int sustainRelease = 0xF0, int pulse = 0x800) {
    int base = 7 * voice;
    sid.writeRegister(base + 0, freq & 0xFF);
    sid.writeRegister(base + 1, (freq >> 8) & 0xFF);
    sid.writeRegister(base + 2, pulse & 0xFF);
    sid.writeRegister(base + 3, (pulse >> 8) & 0x0F);
    sid.writeRegister(base + 5, attackDecay);
    sid.writeRegister(base + 6, sustainRelease);
    sid.writeRegister(base + 4, control);
}

// Clocks the chip for cycles in frame-sized steps, taking the samples after
// each step into a buffer of exactly the size a take may fill.
inline std::vector<int16_t> run(SID& sid, int cycles, int step = 19656) {
    std::vector<int16_t> all;
    while (cycles > 0) {
        int c = cycles < step ? cycles : step;
        sid.clock(c);
        cycles -= c;
        std::vector<int16_t> buffer(static_cast<size_t>(sid.getTakeLimit() / sid.oversampling));
        int n = sid.takeSamples(buffer.data());
        all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
    return all;
}

inline double mean(const std::vector<int16_t>& x) {
    double sum = 0;
    for (int16_t v : x) sum += v;
    return x.empty() ? 0 : sum / double(x.size());
}

// Root mean square around the mean.
inline double rms(const std::vector<int16_t>& x) {
    double m = mean(x), sum = 0;
    for (int16_t v : x) sum += (v - m) * (v - m);
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

// Sign changes of x around its mean.
inline int zeroCrossings(const std::vector<int16_t>& x) {
    double m = mean(x);
    int crossings = 0;
    bool above = x.empty() ? false : x[0] > m;
    for (int16_t v : x) {
        bool now = v > m;
        if (now != above) crossings++;
        above = now;
    }
    return crossings;
}

} // namespace sidtest

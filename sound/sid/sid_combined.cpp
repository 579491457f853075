// Combined waveforms. Selecting two or more waveforms connects their output
// lines, and a line driven low pulls its neighbours down with it: a bit
// survives only while the pull of the low bits around it stays below what
// its driver holds. No measured tables are used; these are generated from
// that model with one coupling per chip model and one threshold per
// combination, chosen to meet the facts known of the chips: the 6581's
// sawtooth+triangle is non-zero in 224 entries up to 63, the 8580's in 462
// up to 255; pulse+triangle is full at the triangle's peak and silent
// beyond three quarters of the phase; pulse+sawtooth ends at 127 on the
// 6581 and 255 on the 8580; the 6581's three-way combination is nearly
// silent.
//
// The words the lines carry, for accumulator bits 12-23 = i:
// - with the sawtooth, the triangle's inversion is lost on the shared lines
//   and the triangle reads as the sawtooth one bit up: i AND (i << 1);
// - pulse+triangle: the plain triangle, the pulse only adds high lines;
// - pulse+sawtooth: the sawtooth.
// On the 6581 the top sawtooth lines are too weak to hold against another
// selected waveform and read low.
#include <cmath>

#include "sound/sid/sid.h"

uint8_t SID::CombinedWaveformTables[2][4][4096];

namespace {

struct Combination {
    double threshold;       // largest pull a high line withstands
    uint32_t forcedLow;     // lines that never hold high
};

struct ChipCoupling {
    double coupling;        // pull of a low line one bit away; falls geometrically
    Combination combos[4];  // saw+tri, pulse+tri, pulse+saw, pulse+saw+tri
};

constexpr ChipCoupling chips[2] = {
    {0.65, {{1.36, 0xC00}, {0.30, 0}, {0.90, 0x800}, {0.45, 0xC00}}},   // 6581
    {0.66, {{1.1067, 0}, {0.32, 0}, {0.40, 0}, {0.28, 0}}},             // 8580
};

uint32_t linesFor(int combo, uint32_t i) {
    switch (combo) {
    case 1: return (((i & 0x800) ? ~i : i) << 1) & 0xFFF;   // the triangle
    case 2: return i;                                       // the sawtooth
    default: return i & (i << 1) & 0xFFF;                   // with both
    }
}

uint8_t combinedValue(uint32_t lines, const double* pull, const Combination& c) {
    lines &= ~c.forcedLow & 0xFFF;
    uint32_t out = 0;
    for (int b = 4; b < 12; b++) {
        if (!((lines >> b) & 1))
            continue;
        double sum = 0;
        for (int k = 0; k < 12; k++)
            if (k != b && !((lines >> k) & 1))
                sum += pull[b > k ? b - k : k - b];
        if (sum < c.threshold)
            out |= 1u << (b - 4);
    }
    return uint8_t(out);
}

} // namespace

void SID::buildCombinedWaveforms() {
    for (int m = 0; m < 2; m++) {
        double pull[12];
        pull[0] = 1;
        for (int d = 1; d < 12; d++)
            pull[d] = pull[d - 1] * chips[m].coupling;
        for (int combo = 0; combo < 4; combo++)
            for (uint32_t i = 0; i < 4096; i++)
                CombinedWaveformTables[m][combo][i] =
                    combinedValue(linesFor(combo, i), pull, chips[m].combos[combo]);
    }
}

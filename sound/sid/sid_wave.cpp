// SID oscillators: the phase accumulators, the waveform routines chosen by
// the control register (hard sync, ring modulation, the test bit), the
// combined-waveform table look-ups and the noise shift register.
#include "sound/sid/sid.h"

SID::WaveRoutine SID::WaveformRoutineTable[256];
uint8_t SID::NoiseBitTables[2][4096];

namespace {

constexpr uint32_t noiseOutputMask = 0xAED76B;   // clears the eight output bits

// Byte offset of averaged level L inside waveLevels.
constexpr int levelOffset[6] = {0, 16384, 24576, 28672, 30720, 31744};

inline uint32_t stepNoise(uint32_t seed) {
    return (seed << 1) | (((seed >> 22) ^ (seed >> 17)) & 1);
}

inline uint32_t triangle(uint32_t a) {
    uint32_t t = (a & 0x800000) ? ~a : a;
    return (t >> 15) & 0xFF;
}

inline uint32_t pulseHigh(const SID& s, int v, uint32_t a) {
    return ((a >> 12) & 0xFFF) >= s.wavePulse[v];
}

inline uint32_t combined(const SID& s, int v, uint32_t a) {
    return s.waveTable[v][(a & 0xFFF000) >> s.waveTableShift[v]];
}

inline uint32_t source(const SID& s, int v) { return s.waveCounter[SID::SyncSourceTable[v]]; }

template <bool Sync>
inline void maybeSync(SID& s, int v) {
    if (Sync)
        s.hardSync(SID::SyncSourceTable[v], v);
}

// The held test bit lets the noise register's bits float high one by one.
inline void testFill(SID& s, int v) {
    s.noiseCounter[v] += uint32_t(s.stepCycles);
    static const struct { uint32_t from; uint32_t mask; } fills[] = {
        {93784, 0x7FFFFC}, {86744, 0x7FFFE4}, {85864, 0x7E3FE4}, {84648, 0x603FE4},
        {66040, 0x3FE4},   {65848, 0xFE4},    {65680, 0xE4},     {48296, 0x4}};
    uint32_t h = s.noiseCounter[v];
    for (const auto& f : fills) {
        if (h >= f.from) {
            s.noiseSeed[v] |= f.mask;
            break;
        }
    }
    s.noiseData[v] = SID::noiseOutput(s.noiseSeed[v]);
}

// With no waveform selected the selector drives nothing: the waveform
// output keeps the last value of the waveform before as charge, which leaks
// away after a few seconds (the 6581) or tens of seconds (the 8580).
inline uint32_t heldOutput(SID& s, int v) {
    if (s.heldWave[v]) {
        s.heldWaveAge[v] += uint32_t(s.stepCycles);
        if (s.heldWaveAge[v] >= SID::HeldWaveLeakCycles[s.model & 1])
            s.heldWave[v] = 0;
    }
    return s.heldWave[v];
}

uint32_t waveNone(SID& s, int v) { return heldOutput(s, v); }

template <bool Sync, bool Ring>
uint32_t waveTriangle(SID& s, int v) {
    maybeSync<Sync>(s, v);
    uint32_t a = s.waveCounter[v];
    // Ring modulation folds on the voice's top bit XOR NOT the source's:
    // with equal top bits the triangle is inverted (both at 0 give $FF).
    return triangle(Ring ? a ^ (~source(s, v) & 0x800000) : a);
}

template <bool Sync>
uint32_t waveSawtooth(SID& s, int v) {
    maybeSync<Sync>(s, v);
    return (s.waveCounter[v] >> 16) & 0xFF;
}

template <bool Sync>
uint32_t wavePulse(SID& s, int v) {
    maybeSync<Sync>(s, v);
    return pulseHigh(s, v, s.waveCounter[v]) ? 255 : 0;
}

template <bool Sync>
uint32_t waveCombined(SID& s, int v) {
    maybeSync<Sync>(s, v);
    return combined(s, v, s.waveCounter[v]);
}

template <bool Sync>
uint32_t wavePulseCombined(SID& s, int v) {
    maybeSync<Sync>(s, v);
    uint32_t a = s.waveCounter[v];
    return pulseHigh(s, v, a) ? combined(s, v, a) : 0;
}

// Pulse+triangle under ring modulation: the triangle's top bit is folded as
// in waveTriangle, and the table half read follows it.
template <bool Sync>
uint32_t wavePulseTriangleRing(SID& s, int v) {
    maybeSync<Sync>(s, v);
    uint32_t a = s.waveCounter[v];
    if (!pulseHigh(s, v, a))
        return 0;
    return combined(s, v, a ^ (~source(s, v) & 0x800000));
}

// The noise register steps once per rise of accumulator bit 19 into bit 20;
// noiseCounter trails bits 20-22 so the steps owed are counted lazily.
uint32_t waveNoise(SID& s, int v) {
    uint32_t a = s.waveCounter[v];
    if (((a ^ s.noiseCounter[v]) & 0x700000) == 0)
        return s.noiseData[v];
    do {
        s.noiseSeed[v] = stepNoise(s.noiseSeed[v]);
        s.noiseCounter[v] += 0x100000;
    } while (((a ^ s.noiseCounter[v]) & 0x700000) != 0);
    s.noiseData[v] = SID::noiseOutput(s.noiseSeed[v]);
    return s.noiseData[v];
}

// Noise combined with another waveform: the other waveform's outputs pull
// the register's output bits low, and they stay low (the lock-up).
uint32_t waveNoiseLock(SID& s, int v) {
    uint32_t a = s.waveCounter[v];
    s.noiseSeed[v] &= noiseOutputMask;
    s.noiseData[v] = 0;
    while (((a ^ s.noiseCounter[v]) & 0x700000) != 0) {
        s.noiseSeed[v] = stepNoise(s.noiseSeed[v]) & noiseOutputMask;
        s.noiseCounter[v] += 0x100000;
    }
    return 0;
}

uint32_t waveFillNoise(SID& s, int v) {
    testFill(s, v);
    return s.noiseData[v];
}

uint32_t waveFillHigh(SID& s, int v) {
    testFill(s, v);
    return 255;
}

// The test bit holds the accumulator at 0: the ring-modulated triangle of 0,
// folded while the source's top bit is 0 as well.
uint32_t waveFillRing(SID& s, int v) {
    testFill(s, v);
    return (source(s, v) & 0x800000) ? 0 : 255;
}

// The test bit with no waveform: the noise register fills, the output holds.
uint32_t waveFillHeld(SID& s, int v) {
    testFill(s, v);
    return heldOutput(s, v);
}

uint32_t waveFillMasked(SID& s, int v) {
    s.noiseSeed[v] &= noiseOutputMask;
    testFill(s, v);
    return 0;
}

uint32_t waveFillZero(SID& s, int v) {
    testFill(s, v);
    return 0;
}

SID::WaveRoutine routineFor(int c) {
    bool sync = c & 2, ring = c & 4, test = c & 8;
    int shape = c & 0xF0;
    if (c & 0x80) {
        if (shape != 0x80)
            return test ? waveFillMasked : waveNoiseLock;
        return test ? waveFillNoise : waveNoise;
    }
    if (test) {
        if (shape == 0x40)
            return waveFillHigh;
        if ((shape == 0x10 || shape == 0x50) && ring)
            return waveFillRing;
        return shape == 0 ? waveFillHeld : waveFillZero;
    }
    switch (shape) {
    case 0x10:
        if (ring)
            return sync ? waveTriangle<true, true> : waveTriangle<false, true>;
        return sync ? waveTriangle<true, false> : waveTriangle<false, false>;
    case 0x20: return sync ? waveSawtooth<true> : waveSawtooth<false>;
    case 0x30: return sync ? waveCombined<true> : waveCombined<false>;
    case 0x40: return sync ? wavePulse<true> : wavePulse<false>;
    case 0x50:
        if (ring)
            return sync ? wavePulseTriangleRing<true> : wavePulseTriangleRing<false>;
        return sync ? wavePulseCombined<true> : wavePulseCombined<false>;
    case 0x60:
    case 0x70: return sync ? wavePulseCombined<true> : wavePulseCombined<false>;
    default: return waveNone;
    }
}

} // namespace

// About 3.6 s and 30 s of PAL cycles.
const uint32_t SID::HeldWaveLeakCycles[2] = {3600000, 30000000};

void SID::holdWaveOutput(int v) {
    if ((waveForm[v] & 0xF0) == 0)
        return;
    // The routine is brought up to now by the clocking already; it must not
    // count held test-bit time a second time.
    int saved = stepCycles;
    stepCycles = 0;
    heldWave[v] = waveRoutine[v](*this, v) & 0xFF;
    stepCycles = saved;
    heldWaveAge[v] = 0;
}

void SID::buildWaveformRoutines() {
    for (int c = 0; c < 256; c++)
        WaveformRoutineTable[c] = routineFor(c & 0xFE);
}

void SID::buildNoiseBitTables() {
    for (uint32_t i = 0; i < 4096; i++) {
        NoiseBitTables[0][i] = uint8_t(((i >> 11) & 1) << 3 | ((i >> 7) & 1) << 2 |
                                       ((i >> 4) & 1) << 1 | ((i >> 2) & 1));
        uint32_t r = i << 12;
        NoiseBitTables[1][i] = uint8_t(((r >> 22) & 1) << 7 | ((r >> 20) & 1) << 6 |
                                       ((r >> 16) & 1) << 5 | ((r >> 13) & 1) << 4);
    }
}

uint32_t SID::noiseOutput(uint32_t r) {
    return uint32_t(NoiseBitTables[1][(r >> 12) & 0xFFF] | NoiseBitTables[0][r & 0xFFF]);
}

// Levels 1-5 average 2, 4, ... 32 neighbouring level-0 bytes, so a voice
// that skips entries per sample reads the mean of what it skips.
void SID::rebuildWaveLevels() {
    for (int level = 1; level <= 5; level++) {
        int group = 1 << level;
        uint8_t* out = waveLevels + levelOffset[level];
        for (int i = 0; i < (16384 >> level); i++) {
            int sum = 0;
            for (int k = 0; k < group; k++)
                sum += waveLevels[i * group + k];
            out[i] = uint8_t(sum / group);
        }
    }
}

void SID::pickWaveTable(int v) {
    uint32_t s = waveStep[v];
    int level = s <= 4096 ? 0 : s <= 8192 ? 1 : s <= 16384 ? 2 : s <= 32768 ? 3 : s <= 65536 ? 4 : 5;
    int sub;
    switch (waveForm[v] & 0xF0) {
    case 0x50: sub = 1; break;
    case 0x60: sub = 2; break;
    case 0x70: sub = 3; break;
    default: sub = 0; break;
    }
    waveTable[v] = waveLevels + levelOffset[level] + sub * (4096 >> level);
    waveTableShift[v] = 12 + level;
}

// The synced oscillator restarts at the source's overflow and has run on for
// the whole source periods counted in the overflow bits since.
void SID::hardSync(int s, int d) {
    if (waveCounter[s] <= 0xFFFFFF)
        return;
    waveCounter[s] &= 0xFFFFFF;
    if (waveFreq[s] == 0 || waveFreq[d] == 0)
        waveCounter[d] = 0;
    else
        waveCounter[d] = waveFreq[d] * (waveCounter[s] / waveFreq[s]);
}

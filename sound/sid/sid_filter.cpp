// SID filter and mixer: each voice scaled by its envelope, the routed voices
// through a two-integrator state-variable filter, the mix offset into a
// 12-bit index that the master-volume table maps to the sample. The volume
// acts on the mix's fixed offset as well, so volume writes alone are heard
// (the $D418 sample playback trick).
//
// Also the sample generators: one per output mode, each producing every
// sample whose period ends inside a span of cycles.
#include <cmath>

#include "sound/sid/sid.h"

int16_t SID::FilterCutoffCurve[2048];
int SID::FilterCutoffTable[2048];
int SID::FilterResonanceTable[16];

namespace {

// Cutoff frequency in Hz by the 11-bit cutoff register: flat near 229 Hz at
// the bottom (with its slight dip), a steep rise through the middle and
// saturation at 4101 Hz.
struct CurveAnchor { int entry; int hz; };
constexpr CurveAnchor cutoffAnchors[] = {
    {128, 227},   {256, 238},   {384, 274},   {512, 348},   {640, 499},   {768, 896},
    {896, 1956},  {1024, 3197}, {1152, 3755}, {1280, 3984}, {1408, 4053}, {1536, 4078},
    {1664, 4092}, {1792, 4099}, {1845, 4101}};
constexpr int anchorCount = int(sizeof cutoffAnchors / sizeof cutoffAnchors[0]);

// Filter arithmetic is 32-bit and wraps like the chip's fixed-point model;
// done in unsigned so a runaway resonance never overflows a signed int.
inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t mulShift(int32_t a, int32_t b, int shift) {
    return int32_t(uint32_t(a) * uint32_t(b)) >> shift;
}

int filterPass(SID&, int x) { return x; }

template <int Mode>
int filterStep(SID& s, int x) {
    s.vbp = wrapSub(s.vbp, mulShift(s.w0, s.vhp, 14));
    s.vlp = wrapSub(s.vlp, mulShift(s.w0, s.vbp, 14));
    s.vhp = wrapAdd(wrapSub(mulShift(s.invQ, s.vbp, 10), s.vlp), x);
    int32_t out = 0;
    if (Mode & 1)
        out = wrapAdd(out, s.vlp);
    if (Mode & 2)
        out = wrapAdd(out, s.vbp);
    if (Mode & 4)
        out = wrapAdd(out, s.vhp);
    return out;
}

// The table index is the signed sum clipped to the table: strong resonance
// drives the mix to a rail instead of wrapping to the other one.
inline int clipIndex(int64_t sum) { return sum < 0 ? 0 : sum > 4095 ? 4095 : int(sum); }

template <int OutMode>
int mixSample(SID& s) {
    constexpr int routed = OutMode & 7;
    constexpr bool voice3Off = OutMode & 8;
    constexpr int n = (routed & 1) + ((routed >> 1) & 1) + ((routed >> 2) & 1);
    uint32_t value[3];
    for (int v = 0; v < 3; v++) {
        int level = s.enveRoutine[v](s, v);
        uint32_t w = s.waveRoutine[v](s, v);
        value[v] = uint32_t(s.productTables[level][w]);
    }
    uint32_t filtered = 0, direct = 0;
    for (int v = 0; v < 3; v++) {
        if (routed & (1 << v))
            filtered += value[v];
        else if (v < 2 || !voice3Off)
            direct += value[v];
    }
    int x = n ? int(int16_t(filtered & 0xFFFF)) - 256 * n : 0;
    int out = s.filterRoutine(s, x);
    int64_t sum;
    if (OutMode == 0)
        sum = int64_t(out) - s.tapeNoise + direct + 1536;
    else
        sum = int64_t(out) + (n ? 256 * n - 128 : 0) + direct + 1536;
    return s.volumeTable[clipIndex(sum)];
}

inline int volumeOnlySample(SID& s) {
    int out = s.filterRoutine(s, 0);
    return s.volumeTable[clipIndex(int64_t(out) + 1536)];
}

inline void advancePeriod(SID& s, bool longPeriod) {
    for (int v = 0; v < 3; v++)
        s.waveCounter[v] += s.waveStep[v] + (longPeriod ? s.waveFreq[v] : 0);
}

// Produces every sample whose period ends inside r cycles; returns the
// cycles left over (less than the pending period). Always entered at a
// period boundary.
template <bool VolumeOnly, int OutMode>
int generate(SID& s, int r) {
    if (r < s.nextSampleCycles)
        return r;
    r -= s.nextSampleCycles;
    s.stepCycles = s.nextSampleCycles;
    advancePeriod(s, s.longPeriodPending);
    s.longPeriodPending = 0;
    int16_t* out = s.sampleRing.storage + s.sampleRing.writePos;
    for (;;) {
        *out++ = int16_t(VolumeOnly ? volumeOnlySample(s) : mixSample<OutMode>(s));
        uint32_t sum = uint32_t(s.fractionSum) + s.sampleFraction;
        bool longPeriod = sum & 0x8000;
        s.fractionSum = uint16_t(sum & 0x7FFF);
        int period = longPeriod ? s.sampleCyclesLong : s.sampleCycles;
        if (r < period) {
            s.nextSampleCycles = period;
            s.longPeriodPending = longPeriod;
            break;
        }
        r -= period;
        s.stepCycles = period;
        advancePeriod(s, longPeriod);
    }
    s.sampleRing.writePos = int(out - s.sampleRing.storage);
    return r;
}

} // namespace

const SID::FilterRoutine SID::FilterRoutineTable[8] = {
    filterPass,      filterStep<1>, filterStep<2>, filterStep<3>,
    filterStep<4>,   filterStep<5>, filterStep<6>, filterStep<7>};

const SID::Generator SID::GeneratorTable[16] = {
    generate<false, 0>,  generate<false, 1>,  generate<false, 2>,  generate<false, 3>,
    generate<false, 4>,  generate<false, 5>,  generate<false, 6>,  generate<false, 7>,
    generate<false, 8>,  generate<false, 9>,  generate<false, 10>, generate<false, 11>,
    generate<false, 12>, generate<false, 13>, generate<false, 14>, generate<false, 15>};

const SID::Mixer SID::MixerTable[16] = {
    mixSample<0>,  mixSample<1>,  mixSample<2>,  mixSample<3>,  mixSample<4>,  mixSample<5>,
    mixSample<6>,  mixSample<7>,  mixSample<8>,  mixSample<9>,  mixSample<10>, mixSample<11>,
    mixSample<12>, mixSample<13>, mixSample<14>, mixSample<15>};

int SID::generateVolumeOnly(SID& s, int cycles) { return generate<true, 0>(s, cycles); }

// The first sample of a clocking step in volume-only mode: the routines
// still advance, only the sample ignores them.
int SID::mixVolumeOnly(SID& s) {
    for (int v = 0; v < 3; v++) {
        s.enveRoutine[v](s, v);
        s.waveRoutine[v](s, v);
    }
    return volumeOnlySample(s);
}

void SID::buildCutoffCurve() {
    // The bottom: 229 Hz falling by steps to the 226 Hz dip at 82-119.
    for (int i = 0; i < 120; i++)
        FilterCutoffCurve[i] = int16_t(i < 28 ? 229 : i < 55 ? 228 : i < 82 ? 227 : 226);
    for (int i = 120; i <= 128; i++)
        FilterCutoffCurve[i] = 227;
    // From 128 on a monotone cubic through the anchors (tangents limited so
    // the curve never overshoots between two anchors).
    double slope[anchorCount - 1], tangent[anchorCount];
    for (int k = 0; k + 1 < anchorCount; k++)
        slope[k] = double(cutoffAnchors[k + 1].hz - cutoffAnchors[k].hz) /
                   (cutoffAnchors[k + 1].entry - cutoffAnchors[k].entry);
    tangent[0] = slope[0];
    tangent[anchorCount - 1] = 0;
    for (int k = 1; k + 1 < anchorCount; k++)
        tangent[k] = slope[k - 1] * slope[k] <= 0
                         ? 0
                         : 2 / (1 / slope[k - 1] + 1 / slope[k]);   // harmonic mean
    for (int k = 0; k + 1 < anchorCount; k++) {
        int x0 = cutoffAnchors[k].entry, x1 = cutoffAnchors[k + 1].entry;
        double y0 = cutoffAnchors[k].hz, y1 = cutoffAnchors[k + 1].hz, h = x1 - x0;
        for (int i = x0; i < x1; i++) {
            double t = (i - x0) / h, t2 = t * t, t3 = t2 * t;
            double y = (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * tangent[k] +
                       (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * h * tangent[k + 1];
            FilterCutoffCurve[i] = int16_t(std::floor(y));
        }
    }
    for (int i = cutoffAnchors[anchorCount - 1].entry; i < 2048; i++)
        FilterCutoffCurve[i] = 4101;
}

void SID::buildFilterTables() {
    // Angular frequency per microsecond in units of 2^-20.
    const double scale = 2 * 3.14159265358979323846 * 1.048576 * fgain;
    for (int i = 0; i < 2048; i++) {
        double w = ((FilterCutoffCurve[i] - 229) + fbase * 229) * scale;
        // Settings are outside input: keep the coefficient in range.
        w = std::isfinite(w) ? std::fmax(-16777216.0, std::fmin(16777216.0, w)) : 0;
        FilterCutoffTable[i] = int(std::trunc(w));
    }
    for (int r = 0; r < 16; r++) {
        double q = 1024 / (r * dgain / 15 + dbase * 0.707);
        q = std::isfinite(q) ? std::fmax(-1048576.0, std::fmin(1048576.0, q)) : 1048576.0;
        FilterResonanceTable[r] = int(std::trunc(q));
    }
    cutoff = 0;
    vhp = vbp = vlp = 0;
    w0 = int((uint32_t(FilterCutoffTable[0]) * uint32_t(sampleCycles)) >> 6);
    invQ = FilterResonanceTable[0];
    filtMode = 0;
    filterRoutine = FilterRoutineTable[0];
}

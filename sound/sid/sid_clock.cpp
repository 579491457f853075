// SID clocking and the sample ring. The machine calls clock with the cycles
// since its last call; each call advances the oscillators and envelopes by
// exactly that many cycles and writes every sample whose period ends inside
// the span. The sound output takes the samples once per frame.
#include <algorithm>
#include <cstring>

#include "sound/sid/sid.h"

void SID::clock(int cycles) {
    if (cycles < 0)
        cycles = 0;
    // One piece produces at most 16,385 samples, well inside the ring's spare
    // half beyond the wrap position, whatever the caller hands in.
    const int piece = int(std::min<int64_t>(int64_t(16384) * sampleCycles, 1 << 30));
    do {
        int c = std::min(cycles, piece);
        clockPiece(c);
        cycles -= c;
    } while (cycles > 0);
}

void SID::clockPiece(int c) {
    cycle += uint32_t(c);

    // First part: up to the end of the pending sample period.
    int n = std::min(c, nextSampleCycles);
    nextSampleCycles -= n;
    stepCycles = n;
    for (int v = 0; v < 3; v++)
        waveCounter[v] += waveFreq[v] * uint32_t(n);
    if (nextSampleCycles == 0) {
        longPeriodPending = 0;
        int sample = volumeOnly ? mixVolumeOnly(*this) : MixerTable[outMode](*this);
        sampleRing.storage[sampleRing.writePos++] = int16_t(sample);
        uint32_t sum = uint32_t(fractionSum) + sampleFraction;
        if (sum & 0x8000) {
            nextSampleCycles = sampleCyclesLong;
            longPeriodPending = 1;
        } else {
            nextSampleCycles = sampleCycles;
        }
        fractionSum = uint16_t(sum & 0x7FFF);
    } else {
        for (int v = 0; v < 3; v++)
            enveRoutine[v](*this, v);
    }

    // Middle: whole periods.
    int rest = volumeOnly ? generateVolumeOnly(*this, c - n) : generator(*this, c - n);

    if (sampleRing.writePos >= sampleRing.wrapPosition) {
        sampleRing.lengthAtWrap = sampleRing.writePos;
        sampleRing.writePos = 0;
        sampleRing.wrapped = 1;
    }

    // Last part: the cycles into the next period.
    int m = std::min(rest, nextSampleCycles);
    nextSampleCycles -= m;
    stepCycles = m;
    for (int v = 0; v < 3; v++)
        enveRoutine[v](*this, v);
    for (int v = 0; v < 3; v++)
        waveCounter[v] += waveFreq[v] * uint32_t(m);
    // Their values are not needed: they bring noise, sync and the test-bit
    // fill up to this moment.
    for (int v = 0; v < 3; v++)
        waveRoutine[v](*this, v);
}

int16_t* SID::decimate(const int16_t* source, int16_t* out, int count) const {
    int groups = count / oversampling;
    for (int g = 0; g < groups; g++) {
        int sum = 0;
        for (int k = 0; k < oversampling; k++)
            sum += source[k];
        *out++ = int16_t(sum / oversampling);
        source += oversampling;
    }
    return out;
}

int SID::takeSamples(int16_t* out) {
    SampleRing& ring = sampleRing;
    int r = ring.readPos, w = ring.writePos;
    ring.readPos = w;   // whatever is not delivered now is dropped
    // A writer that wrapped since the last take may have come round to the
    // read position exactly: that is a full ring, not an empty one.
    bool wrapped = ring.wrapped;
    ring.wrapped = 0;
    int over = oversampling;
    if (over > 1) {
        r -= r % over;
        w -= w % over;
    }
    int n = w - r;
    if (n == 0 && !wrapped)
        return 0;
    int first, second;
    if (n > 0 && !wrapped) {
        first = std::min(n, takeLimit);
        second = 0;
    } else {
        // The writer wrapped: the samples up to the wrap come first, then
        // those from the start, never more than one take's limit in all.
        n = std::min(n + ring.lengthAtWrap, takeLimit);
        if (n <= 0)
            return 0;
        first = std::clamp(ring.lengthAtWrap - r, 0, n);
        second = n - first;
    }
    if (over == 1) {
        std::memcpy(out, ring.storage + r, sizeof(int16_t) * size_t(first));
        std::memcpy(out + first, ring.storage, sizeof(int16_t) * size_t(second));
        return first + second;
    }
    int16_t* end = decimate(ring.storage + r, out, first);
    end = decimate(ring.storage, end, second);
    return int(end - out);
}

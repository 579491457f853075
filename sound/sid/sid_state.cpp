// The SID's part of a snapshot: the section "SID" inside "C64". Version 2
// is written; versions 1 and 2 are read. The filter's three integrators, the
// sample period's fraction and the tape click are optional records (a file
// without them restarts them cleared); the sample ring and the settings are
// not kept. Cutoff and resonance follow the loaded registers.
#include "foundation/state_file.h"
#include "sound/sid/sid.h"

namespace {

// The envelope's per-voice state, in the order a version 2 section keeps it.
struct EnvelopeArray {
    const char* tag;
    int (SID::*member)[3];
};
const EnvelopeArray envelopeArrays[] = {
    {"enveCounter", &SID::enveCounter},     {"enveExpCounter", &SID::enveExpCounter},
    {"enveExpLength", &SID::enveExpLength}, {"enveSustain", &SID::enveSustain},
    {"enveCheck", &SID::enveCheck},         {"enveCheckType", &SID::enveCheckType},
    {"enveAttack", &SID::enveAttack},       {"enveDecay", &SID::enveDecay},
    {"enveRelease", &SID::enveRelease},     {"enveMode", &SID::enveMode},
    {"enveOut", &SID::enveOut},
};

}  // namespace

int SID::saveState(StateWriter& w) {
    w.writeInt("SID", 2);
    w.writeUIntArray("waveCounter", waveCounter, 3);
    for (const EnvelopeArray& a : envelopeArrays)
        w.writeIntArray(a.tag, this->*a.member, 3);
    w.writeUIntArray("waveFreq", waveFreq, 3);
    w.writeUIntArray("wavePulse", wavePulse, 3);
    w.writeUIntArray("waveForm", waveForm, 3);
    w.writeUInt("cycle", cycle);
    w.writeUIntArray("regs", regs, 25);
    w.writeUIntArray("noiseCounter", noiseCounter, 3);
    w.writeUIntArray("noiseSeed", noiseSeed, 3);
    w.writeUIntArray("noiseData", noiseData, 3);
    w.writeInt("outMode", outMode);
    w.writeInt("filtMode", filtMode);
    w.writeUInt("lastWriteData", lastWriteData);
    w.writeUInt("lastWriteCycle", lastWriteCycle);
    w.writeUInt("nextSampleCycles", uint32_t(nextSampleCycles));
    w.writeUIntArray("heldWave", heldWave, 3);
    w.writeUIntArray("heldWaveAge", heldWaveAge, 3);
    const int32_t integrators[3] = {vhp, vbp, vlp};
    w.writeIntArray("filterIntegrators", integrators, 3);
    w.writeUInt("fractionSum", fractionSum);
    w.writeInt("longPeriodPending", longPeriodPending);
    w.writeInt("tapeNoise", tapeNoise);
    return 1;
}

int SID::loadState(StateReader& r) {
    // Without its own header record the section is not there: searching on
    // would read other sections' records of the same names.
    int32_t version = 1;
    if (!r.readInt("SID", &version, 1))
        return 0;

    reset();
    for (int v = 0; v < 3; v++) {
        enveCounter[v] = enveExpCounter[v] = 0;
        enveExpLength[v] = 1;
        enveCheck[v] = enveCheckType[v] = 0;
        enveAttack[v] = enveDecay[v] = enveRelease[v] = 9;
        enveSustain[v] = 255;
        enveOut[v] = 0;
        enveMode[v] = ReleaseEnded;
    }

    // Periods and sustain levels always follow the registers, as a write
    // would set them.
    auto periodsFromRegisters = [this] {
        for (int v = 0; v < 3; v++) {
            regs[7 * v + 5] &= 0xFF;
            regs[7 * v + 6] &= 0xFF;
            enveAttack[v] = EnvelopeRateTable[regs[7 * v + 5] >> 4];
            enveDecay[v] = EnvelopeRateTable[regs[7 * v + 5] & 15];
            enveSustain[v] = SustainLevelTable[regs[7 * v + 6] >> 4];
            enveRelease[v] = EnvelopeRateTable[regs[7 * v + 6] & 15];
        }
    };
    auto readRegisters = [&] {
        r.readUIntArray("waveFreq", waveFreq, 3);
        r.readUIntArray("wavePulse", wavePulse, 3);
        r.readUIntArray("waveForm", waveForm, 3);
        r.readUInt("cycle", &cycle);
        r.readUIntArray("regs", regs, 25);
        periodsFromRegisters();
    };
    auto readTail = [&] {
        r.readUIntArray("noiseCounter", noiseCounter, 3);
        r.readUIntArray("noiseSeed", noiseSeed, 3);
        r.readUIntArray("noiseData", noiseData, 3);
        r.readInt("outMode", &outMode, 0);
        r.readInt("filtMode", &filtMode, 0);
        r.readUInt("lastWriteData", &lastWriteData);
        r.readUInt("lastWriteCycle", &lastWriteCycle);
    };

    if (version == 1) {
        r.readUIntArray("waveCounter", waveCounter, 3);
        // An older envelope model: read past and dropped, every voice stays
        // released at level 0.
        int32_t scratch[3];
        for (const char* tag : {"enveCounter", "enveSustain", "enveStep", "enveCheck",
                                "enveAttackStep", "enveDecayStep", "enveReleaseStep",
                                "enveMode", "enveShift"})
            r.readIntArray(tag, scratch, 3);
        readRegisters();
        readTail();
        nextSampleCycles = sampleCycles;
    } else if (version == 2) {
        r.readUIntArray("waveCounter", waveCounter, 3);
        for (const EnvelopeArray& a : envelopeArrays)
            r.readIntArray(a.tag, this->*a.member, 3);
        for (int v = 0; v < 3; v++) {
            enveCounter[v] &= 0x7FFF;
            enveExpCounter[v] &= 0x1F;
            enveExpLength[v] &= 0x1F;
            if (enveExpLength[v] == 0)
                enveExpLength[v] = 1;
            enveCheckType[v] = (enveCheckType[v] & 3) % 3;
            enveOut[v] &= 0xFF;
            enveMode[v] = (enveMode[v] & 7) % 7;
        }
        readRegisters();
        for (int v = 0; v < 3; v++) {
            if (enveMode[v] == Attack)
                nextRisingCheck(v);
            else if (enveMode[v] == Decay || enveMode[v] == Sustain || enveMode[v] == Release)
                nextFallingCheck(v);
        }
        readTail();
        uint32_t next = uint32_t(sampleCycles);
        r.readUInt("nextSampleCycles", &next);
        // A period longer than the long one (or 0) cannot be pending.
        nextSampleCycles = next >= 1 && next <= uint32_t(sampleCyclesLong) ? int(next) : sampleCycles;
    }
    // Files from before the held output hold nothing.
    for (int v = 0; v < 3; v++)
        heldWave[v] = heldWaveAge[v] = 0;
    r.readUIntArray("heldWave", heldWave, 3);
    r.readUIntArray("heldWaveAge", heldWaveAge, 3);

    // Values that index tables are bounded before use, each to what the chip
    // holds: the noise register's 8-bit output, 16-bit frequencies, 12-bit
    // pulse widths. The accumulator keeps its bits 24-31 (the overflow the
    // hard sync looks at) and the noise register the bits shifted out above
    // its 23 (never read, but part of the chip's state as it runs).
    for (int v = 0; v < 3; v++) {
        waveForm[v] &= 0xFE;
        heldWave[v] &= 0xFF;
        noiseData[v] &= 0xFF;
        waveFreq[v] &= 0xFFFF;
        wavePulse[v] &= 0xFFF;
    }
    for (int i = 0; i < 25; i++)
        regs[i] &= 0xFF;
    setClock(clockHz);   // waveStep and the rates from the loaded frequencies
    for (int v = 0; v < 3; v++) {
        pickWaveTable(v);
        enveRoutine[v] = EnvelopeRoutineTable[enveMode[v]];
        waveRoutine[v] = WaveformRoutineTable[waveForm[v]];
    }
    outMode &= 15;
    generator = GeneratorTable[outMode];
    if (filtMode < 0 || filtMode > 7)
        filtMode = 0;
    filterRoutine = filterEnabled ? FilterRoutineTable[filtMode] : FilterRoutineTable[0];
    volumeTable = volumeTables[regs[24] & 15];
    if (filterEnabled) {
        setCutoff(int((regs[22] << 3) | (regs[21] & 7)));
        invQ = FilterResonanceTable[regs[23] >> 4];
    }
    // The integrators wrap as the filter runs, so any value is safe.
    int32_t integrators[3] = {0, 0, 0};
    r.readIntArray("filterIntegrators", integrators, 3);
    vhp = integrators[0];
    vbp = integrators[1];
    vlp = integrators[2];
    uint32_t sum = 0;
    r.readUInt("fractionSum", &sum);
    fractionSum = uint16_t(sum & 0x7FFF);
    int32_t pending = 0, click = 0;
    r.readInt("longPeriodPending", &pending, 0);
    longPeriodPending = pending ? 1 : 0;
    r.readInt("tapeNoise", &click, 0);
    tapeNoise = click ? 0x10 : 0;
    return 1;
}

// SID construction, the register interface, the settings and reset.
#include <cstring>

#include "sound/sid/sid.h"

// Indexed by a 4-bit attack, decay or release setting. Entry 0 is the 9 that resetEnvelopes
// stores, so a reset voice agrees with its zeroed registers.
const int SID::EnvelopeRateTable[16] = {9,   32,  63,   95,   149,  220,   267,   313,
                                        392, 977, 1954, 3126, 3907, 11720, 19532, 31251};
// Each step is 17, which spreads the 4-bit setting over the 8-bit envelope: setting 10 gives 170
// and 15 gives 255.
const int SID::SustainLevelTable[16] = {0,   17,  34,  51,  68,  85,  102, 119,
                                        136, 153, 170, 187, 204, 221, 238, 255};
// Voice 1 is synced and ring-modulated by voice 3, voice 2 by 1, voice 3 by 2.
const int SID::SyncSourceTable[3] = {2, 0, 1};

// The process-wide tables depend on nothing per chip (the filter tables are
// rebuilt from each chip's parameters by buildFilterTables). Built once,
// before main and in any case before the first chip.
void SID::buildProcessTables() {
    // The static's initializer runs the builders on the first call; later calls find it set and do
    // nothing.
    static const bool built = (buildCutoffCurve(), buildNoiseBitTables(), buildCombinedWaveforms(),
                               buildWaveformRoutines(), true);
    (void)built;
}

namespace {
// A global chip in another source file may be constructed before this line runs, which is why the
// constructor calls the builder too.
[[maybe_unused]] const bool processTablesBuilt = (SID::buildProcessTables(), true);
}

// The order matters: the rates need the clock settings, and buildFilterTables needs both
// sampleCycles and the finished cutoff curve.
SID::SID() {
    fgain = fbase = dgain = dbase = 1.0;
    tapeNoise = 0;
    clockHz = 985248;
    cyclesPerFrame = 19656;
    oversampling = 1;
    productionRate = 44100;
    filterEnabled = 1;
    model = SidModel6581;
    volumeOnly = 0;
    writeLogOn = 0;
    recomputeRates();

    buildProcessTables();

    // One row of 256 waveform levels per envelope level. 65025 is 255 * 255, so a full voice at
    // full envelope gives 511, and three of them on top of the mixer's 1536 reach 3069, inside the
    // 4096-entry volume table.
    productStorage = new int16_t[256 * 256];
    for (int e = 0; e < 256; e++) {
        productTables[e] = productStorage + 256 * e;
        for (int w = 0; w < 256; w++)
            productStorage[256 * e + w] = int16_t(w * e * 511 / 65025);
    }
    volumeStorage = new int16_t[16 * 4096];
    for (int v = 0; v < 16; v++) {
        volumeTables[v] = volumeStorage + 4096 * v;
        // The index is unsigned because the product reaches 3018869775 at volume 15 and index
        // 4095, too large for a signed int. That entry becomes 49147 - 16384 = 32763, which still
        // fits the 16-bit sample.
        for (uint32_t j = 0; j < 4096; j++) {
            // 1023 - j below the centre, j - 1024 above: index 1024 is the
            // floor of every volume, so the fixed offset scales with it.
            int32_t level = j < 1024 ? -int32_t((1023 - j) * v * 65535u / 61425u) - 16384
                                     : int32_t((j - 1024) * v * 65535u / 61425u) - 16384;
            volumeStorage[4096 * v + j] = int16_t(level);
        }
    }

    std::memcpy(waveLevels, CombinedWaveformTables[model], 16384);
    rebuildWaveLevels();

    sampleRing.storage = new int16_t[SampleRing::storageSize]();
    emptyRing();
    lastWriteData = lastWriteCycle = 0;
    std::memset(regs, 0, sizeof regs);
    // The accumulators power up half charged; no reset touches them after.
    for (int v = 0; v < 3; v++) {
        waveCounter[v] = 0x555555;
        waveForm[v] = 0;
        heldWave[v] = heldWaveAge[v] = 0;
    }
    stepCycles = 0;
    // resetVoices holds the current output and reads the accumulators, so the loop above must have
    // filled them first.
    resetVoices();
    resetEnvelopes();

    buildFilterTables();
    outMode = 0;
    generator = GeneratorTable[0];
    volumeTable = volumeTables[0];
    cycle = 0;
    fractionSum = 0;
    setSampleRate(44100, 1);
}

SID::~SID() {
    delete[] writeLog.entries;
    delete[] sampleRing.storage;
    delete[] productStorage;
    delete[] volumeStorage;
}

// Only the positions are rewound; the storage and the old samples in it stay.
void SID::emptyRing() {
    sampleRing.wrapPosition = 32768;
    sampleRing.lengthAtWrap = 32768;
    sampleRing.writePos = 0;
    sampleRing.readPos = 0;
    sampleRing.wrapped = 0;
}

// Noise and waveform selection as after power-on; the accumulators keep
// what they hold (only the test bit clears them), and a voice that played
// holds its last output, as after a control write of no waveform.
void SID::resetVoices() {
    for (int v = 0; v < 3; v++) {
        // Must come before the waveform, table and routine below are replaced, or the last output
        // would be lost.
        holdWaveOutput(v);
        // The noise register owes no steps for where the kept accumulator is.
        noiseCounter[v] = waveCounter[v] & 0x700000;
        noiseSeed[v] = 0xFFFFF8;
        noiseData[v] = 0xFF;
        waveTable[v] = waveLevels;
        waveTableShift[v] = 12;
        waveForm[v] = 0;
        waveFreq[v] = 0;
        wavePulse[v] = 0;
        waveStep[v] = 0;
        waveRoutine[v] = WaveformRoutineTable[0];
    }
    // The first sample is due after one short period, and the cleared flag keeps advancePeriod
    // from adding the extra cycle.
    nextSampleCycles = sampleCycles;
    longPeriodPending = 0;
}

// The voices end up released at level 0. The exponential length is 1 and not 0, a rule loadState
// also enforces.
void SID::resetEnvelopes() {
    for (int v = 0; v < 3; v++) {
        enveMode[v] = ReleaseEnded;
        enveRoutine[v] = EnvelopeRoutineTable[ReleaseEnded];
        enveAttack[v] = enveDecay[v] = enveRelease[v] = 9;
        enveSustain[v] = 0;
        enveCounter[v] = 0;
        enveExpCounter[v] = 0;
        enveExpLength[v] = 1;
        enveOut[v] = 0;
        enveCheck[v] = 0;
        enveCheckType[v] = 0;
    }
}

// Model, filter parameters, volume-only mode and write log survive a reset. The rate is set before
// resetVoices and buildFilterTables because both use sampleCycles.
void SID::reset() {
    emptyRing();
    tapeNoise = 0;
    lastWriteData = lastWriteCycle = 0;
    std::memset(regs, 0, sizeof regs);
    // productionRate already includes the oversampling, so it is divided out before being
    // multiplied in again: 88200 at 2 goes in as 44100.
    setSampleRate(productionRate / oversampling, oversampling);
    resetVoices();
    resetEnvelopes();
    buildFilterTables();
    outMode = 0;
    generator = GeneratorTable[0];
    volumeTable = volumeTables[0];
    cycle = 0;
    fractionSum = 0;
    setClock(clockHz);
}

// --- register writes ---

uint32_t SID::storeRegister(int reg, int value) {
    if (writeLogOn) {
        // The slot at writeIndex is always free to fill. One slot stays unused so that equal
        // indices mean empty; when the log is full the index stands still and the next write
        // reuses this slot. The mask needs a power-of-two size.
        SidWriteLogEntry& e = writeLog.entries[writeLog.writeIndex];
        e.cycle = cycle;
        e.reg = uint32_t(reg);
        e.value = uint32_t(value);
        int next = (writeLog.writeIndex + 1) & (writeLog.size - 1);
        if (next != writeLog.readIndex)   // full: the entry is lost
            writeLog.writeIndex = next;
    }
    lastWriteData = uint32_t(value);
    lastWriteCycle = cycle;
    // Callers compare the old value with the new one to act on changed bits only.
    const uint32_t old = regs[reg];
    regs[reg] = uint32_t(value);
    return old;
}

void SID::writeVoiceRegister(int v, int reg, int value) {
    value &= 0xFF;
    // Points into regs and is no copy, so after storeRegister it shows the new byte next to its
    // unchanged partner.
    const uint32_t* voiceRegs = regs + 7 * v;
    const uint32_t old = storeRegister(7 * v + reg, value);
    switch (reg) {
    case FreqLo:
    case FreqHi:
        waveFreq[v] = voiceRegs[FreqHi] * 256 + voiceRegs[FreqLo];
        // The accumulator advance for a short period, kept ready: frequency 4096 at 22 cycles
        // gives 90112. A long period adds waveFreq once more.
        waveStep[v] = waveFreq[v] * uint32_t(sampleCycles);
        pickWaveTable(v);
        break;
    case PulseLo:
    case PulseHi:
        wavePulse[v] = (voiceRegs[PulseHi] * 256 + voiceRegs[PulseLo]) & 0xFFF;
        break;
    case Control:
        controlChanged(v, old, value);
        break;
    case AttackDecay:
        enveAttack[v] = EnvelopeRateTable[value >> 4];
        enveDecay[v] = EnvelopeRateTable[value & 15];
        break;
    case SustainRelease:
        enveSustain[v] = SustainLevelTable[value >> 4];
        enveRelease[v] = EnvelopeRateTable[value & 15];
        updateSustain(v);
        break;
    default:
        break;
    }
}

void SID::controlChanged(int v, uint32_t old, int value) {
    // The output is captured first, since the test bit may clear the accumulator and the waveform
    // is replaced below.
    if ((value & 0xF0) == 0)
        holdWaveOutput(v);
    // Only a change of the test bit acts; writing the same state again must not clock the noise
    // register.
    if ((old ^ uint32_t(value)) & 0x08) {
        if (value & 0x08) {
            waveCounter[v] = 0;
            noiseCounter[v] = 0;
            noiseData[v] = noiseOutput(noiseSeed[v]);
        } else {
            // Releasing the test bit clocks the register once with the
            // feedback inverted.
            noiseSeed[v] = (noiseSeed[v] << 1) | (~(noiseSeed[v] >> 17) & 1);
            waveCounter[v] = 0;
            noiseCounter[v] = 0;
            noiseData[v] = noiseOutput(noiseSeed[v]);
        }
    }
    // Bit 0 is the gate and goes to setGate, so it is masked out of the waveform and the routine
    // index.
    waveForm[v] = uint32_t(value & 0xFE);
    waveRoutine[v] = WaveformRoutineTable[value & 0xFE];
    setGate(v, value);
    pickWaveTable(v);
}

// The table is in units of 2^-20 per cycle. The shift by 6 here and by 14 in filterStep together
// remove that scale. With default parameters, register 0 gives 1508, and 1508 * 22 >> 6 is 518.
void SID::setCutoff(int value) {
    cutoff = value;
    w0 = int((uint32_t(FilterCutoffTable[cutoff]) * uint32_t(sampleCycles)) >> 6);
}

void SID::writeCutoffLo(int value) {
    value &= 0xFF;
    storeRegister(21, value);
    if (filterEnabled)
        setCutoff((cutoff & 0x7F8) | (value & 7));
}

// The high byte supplies bits 3 to 10 and the low three bits stay: 0x80 with low bits 5 gives
// 1029.
void SID::writeCutoffHi(int value) {
    value &= 0xFF;
    storeRegister(22, value);
    if (filterEnabled)
        setCutoff((value << 3) | (cutoff & 7));
}

void SID::writeResonanceRouting(int value) {
    value &= 0xFF;
    const uint32_t old = storeRegister(23, value);
    if ((old ^ uint32_t(value)) & 0x0F) {
        // Bits 0-2 are the routed voices and bit 3 silences an unrouted voice 3. They come from
        // two registers, so each writer combines its new value with the other's stored one: 0xF1
        // here with 0x8F in register 24 gives 9.
        outMode = ((regs[24] & 0x80) ? 8 : 0) | (value & 7);
        generator = GeneratorTable[outMode];
    }
    if (((old ^ uint32_t(value)) & 0xF0) && filterEnabled)
        invQ = FilterResonanceTable[value >> 4];
}

void SID::writeModeVolume(int value) {
    value &= 0xFF;
    const uint32_t old = storeRegister(24, value);
    if ((old ^ uint32_t(value)) & 0xF0) {
        if (filterEnabled) {
            filtMode = (value >> 4) & 7;
            filterRoutine = FilterRoutineTable[filtMode];
        }
        outMode = ((value & 0x80) ? 8 : 0) | int(regs[23] & 7);
        generator = GeneratorTable[outMode];
    }
    if ((old ^ uint32_t(value)) & 0x0F)
        volumeTable = volumeTables[value & 15];
}

void SID::writeUnusedRegister(int value) {
    lastWriteData = uint32_t(value & 0xFF);
    lastWriteCycle = cycle;
}

// --- register reads ---

int SID::readWriteOnlyRegister() const {
    // The data bus keeps the last value as charge that leaks away bit by bit.
    static const struct { uint32_t below; uint32_t mask; } fade[] = {
        {56, 0xFF},   {1512, 0xFE}, {2058, 0xEE}, {2576, 0xCE}, {3346, 0x8E},
        {3808, 0x8C}, {4144, 0x0C}, {4592, 0x04}};
    // Unsigned subtraction stays right when the cycle counter wraps. The table is ascending and
    // the first match wins: 0xFF read 2000 cycles later returns 0xEE.
    uint32_t d = cycle - lastWriteCycle;
    for (const auto& f : fade)
        if (d < f.below)
            return int(lastWriteData & f.mask);
    return 0;
}

int SID::readOsc3() {
    // The clocking step has already run voice 3's routine up to now; this
    // call must not count the held test-bit time a second time.
    int saved = stepCycles;
    stepCycles = 0;
    uint32_t value = waveRoutine[2](*this, 2) & 0xFF;
    stepCycles = saved;
    // A read refreshes the bus as well, so later reads of write-only registers fade from this
    // value.
    lastWriteData = value;
    lastWriteCycle = cycle;
    return int(value);
}

int SID::readEnv3() {
    uint32_t value = uint32_t(enveOut[2]) & 0xFF;
    lastWriteData = value;
    lastWriteCycle = cycle;
    return int(value);
}

// --- settings ---

void SID::setModel(int m) {
    m = m < 0 ? 0 : m > 1 ? 1 : m;
    if (m == model)
        return;
    // The levels are overwritten in place, so voices whose waveTable points at waveLevels need no
    // new pointer.
    model = m;
    std::memcpy(waveLevels, CombinedWaveformTables[model], 16384);
    rebuildWaveLevels();
}

// At 985248 Hz and 44100 samples the period is 22 cycles with 15048 left over, stored as the
// fraction 11181 of 32768. The generator adds it per sample and takes a 23-cycle period on each
// carry, averaging about 22.34.
void SID::recomputeRates() {
    sampleCycles = int(uint32_t(clockHz) / uint32_t(productionRate));
    sampleCyclesLong = sampleCycles + 1;
    sampleFraction = uint16_t(uint64_t(uint32_t(clockHz) % uint32_t(productionRate)) * 32768 /
                              uint32_t(productionRate));
    for (int v = 0; v < 3; v++)
        waveStep[v] = waveFreq[v] * uint32_t(sampleCycles);
    // Two frames' worth of samples: 19656 cycles at that rate give 1759.
    takeLimit = int(cyclesPerFrame / (double(clockHz) / productionRate) * 2);
}

void SID::setClock(int hz) {
    // A clock that leaves less than one cycle per sample is refused.
    if (hz <= productionRate)
        return;
    clockHz = hz;
    recomputeRates();
}

void SID::setCyclesPerFrame(int cycles) {
    if (cycles < 0)
        cycles = 0;
    cyclesPerFrame = cycles;
    takeLimit = int(cyclesPerFrame / (double(clockHz) / productionRate) * 2);
}

// Returns 0 and changes nothing when the rate is not positive or leaves too few cycles per sample;
// an unsupported oversampling counts as 1. The product is 64-bit so a huge rate cannot overflow:
// 96000 at 16 is 1536000 and is refused at the default clock.
int SID::setSampleRate(int rate, int over) {
    if (over != 1 && over != 2 && over != 4 && over != 8 && over != 16)
        over = 1;
    int64_t production = int64_t(rate) * over;
    if (rate <= 0 || production >= clockHz)
        return 0;
    oversampling = over;
    productionRate = int(production);
    recomputeRates();
    return 1;
}

// Percentages, 100 being neutral. They are only stored here and take effect when buildFilterTables
// next runs, on reset or when the filter is switched on.
void SID::setFilterParameters(int fg, int fb, int dg, int db) {
    fgain = fg / 100.0;
    fbase = fb / 100.0;
    dgain = dg / 100.0;
    dbase = db / 100.0;
}

void SID::setFilterEnabled(int on) {
    on = on ? 1 : 0;
    if (on == filterEnabled)
        return;
    if (on) {
        filterEnabled = 1;
        // This clears the integrators and selects mode 0, so the mode from register 24 has to be
        // applied after it.
        buildFilterTables();
        filtMode = int(regs[24] >> 4) & 7;
        filterRoutine = FilterRoutineTable[filtMode];
    } else {
        filterEnabled = 0;
        // Entry 0 passes its input through, so routed voices stay audible unfiltered.
        filterRoutine = FilterRoutineTable[0];
    }
}

void SID::setVolumeOnlyOutput(int on) { volumeOnly = on; }

void SID::enableWriteLog(int on) {
    on = on ? 1 : 0;
    if (on == writeLogOn)
        return;
    writeLogOn = on;
    if (on) {
        writeLog.entries = new SidWriteLogEntry[SidWriteLog::logSize]();
        writeLog.size = SidWriteLog::logSize;
    } else {
        delete[] writeLog.entries;
        writeLog.entries = nullptr;
        writeLog.size = 0;
    }
    // Equal indices mark the log as empty, whether it was just allocated or freed.
    writeLog.writeIndex = 0;
    writeLog.readIndex = 0;
}

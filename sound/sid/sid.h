// The SID sound chip (MOS 6581 and 8580): three voices of oscillator,
// waveform selector and envelope generator, the state-variable filter and the
// master-volume stage, producing 16-bit mono samples into a ring.
//
// The chip is clocked lazily: the machine calls SID::clock with the cycles
// since its last call before every register access and at the end of every
// frame. Oscillators advance by whole sample periods, the envelopes are
// counted in exact cycles, the filter runs once per sample.
//
// Not emulated: the paddle registers (the machine answers them), the analogue
// DC drift of the 6581 and its non-linear filter distortion.
#pragma once
#include <cstdint>

class StateWriter;
class StateReader;

// One logged register write for a HardSID card.
struct SidWriteLogEntry {
    uint32_t cycle;             // SID cycle of the write
    uint32_t reg;               // 0..24
    uint32_t value;
};

// Ring of register writes, kept only while a HardSID card is in use.
struct SidWriteLog {
    static constexpr int logSize = 16384;   // a power of two
    SidWriteLogEntry* entries = nullptr;    // null while the log is off
    int size = 0;
    int writeIndex = 0;
    int readIndex = 0;
};

// The output samples: written one at a time by the generators, taken out
// once per frame. Writing restarts at 0 once it has passed wrapPosition, so
// one clocking step may produce up to wrapPosition samples beyond it.
struct SampleRing {
    static constexpr int storageSize = 65536;
    int16_t* storage = nullptr;
    int wrapPosition = 32768;
    int lengthAtWrap = 32768;   // where the writer last wrapped
    int writePos = 0;
    int readPos = 0;
    int wrapped = 0;            // the writer wrapped since the last take
};

enum SidModel : int { SidModel6581 = 0, SidModel8580 = 1 };

class SID {
public:
    enum EnvelopeMode : int {
        Attack = 0, AttackWrapped = 1, Decay = 2, DecayEnded = 3,
        Sustain = 4, Release = 5, ReleaseEnded = 6
    };

    // The routines the dispatch tables hold: picked at register-write time so
    // sample production is a fixed sequence of calls.
    using WaveRoutine = uint32_t (*)(SID&, int voice);
    using EnvelopeRoutine = int (*)(SID&, int voice);
    using FilterRoutine = int (*)(SID&, int input);
    using Generator = int (*)(SID&, int cycles);

    // --- sid_registers.cpp: construction, registers, settings, reset ---
    SID();
    ~SID();
    SID(const SID&) = delete;
    SID& operator=(const SID&) = delete;
    void reset();

    // The seven registers of a voice, in register order: voice v (0-2) has
    // registers 7 * v + 0 to 6.
    enum VoiceRegister : int {
        FreqLo = 0, FreqHi = 1, PulseLo = 2, PulseHi = 3, Control = 4,
        AttackDecay = 5, SustainRelease = 6
    };
    // A register write with the byte written (bits above 8 are ignored).
    using RegisterWrite = void (SID::*)(int value);
    // The operation of each register 0-31 (25-31 unused).
    static const RegisterWrite RegisterWriteTable[32];

    void writeVoice1FreqLo(int value) { writeVoiceRegister(0, FreqLo, value); }
    void writeVoice1FreqHi(int value) { writeVoiceRegister(0, FreqHi, value); }
    void writeVoice1PulseLo(int value) { writeVoiceRegister(0, PulseLo, value); }
    void writeVoice1PulseHi(int value) { writeVoiceRegister(0, PulseHi, value); }
    void writeVoice1Control(int value) { writeVoiceRegister(0, Control, value); }
    void writeVoice1AttackDecay(int value) { writeVoiceRegister(0, AttackDecay, value); }
    void writeVoice1SustainRelease(int value) { writeVoiceRegister(0, SustainRelease, value); }
    void writeVoice2FreqLo(int value) { writeVoiceRegister(1, FreqLo, value); }
    void writeVoice2FreqHi(int value) { writeVoiceRegister(1, FreqHi, value); }
    void writeVoice2PulseLo(int value) { writeVoiceRegister(1, PulseLo, value); }
    void writeVoice2PulseHi(int value) { writeVoiceRegister(1, PulseHi, value); }
    void writeVoice2Control(int value) { writeVoiceRegister(1, Control, value); }
    void writeVoice2AttackDecay(int value) { writeVoiceRegister(1, AttackDecay, value); }
    void writeVoice2SustainRelease(int value) { writeVoiceRegister(1, SustainRelease, value); }
    void writeVoice3FreqLo(int value) { writeVoiceRegister(2, FreqLo, value); }
    void writeVoice3FreqHi(int value) { writeVoiceRegister(2, FreqHi, value); }
    void writeVoice3PulseLo(int value) { writeVoiceRegister(2, PulseLo, value); }
    void writeVoice3PulseHi(int value) { writeVoiceRegister(2, PulseHi, value); }
    void writeVoice3Control(int value) { writeVoiceRegister(2, Control, value); }
    void writeVoice3AttackDecay(int value) { writeVoiceRegister(2, AttackDecay, value); }
    void writeVoice3SustainRelease(int value) { writeVoiceRegister(2, SustainRelease, value); }
    // Register reg (a VoiceRegister) of voice 0-2.
    void writeVoiceRegister(int voice, int reg, int value);
    void writeCutoffLo(int value);
    void writeCutoffHi(int value);
    void writeResonanceRouting(int value);
    void writeModeVolume(int value);
    void writeUnusedRegister(int value);
    // Register 0-31 by number, through RegisterWriteTable.
    void writeRegister(int reg, int value) { (this->*RegisterWriteTable[reg & 31])(value); }

    // The last written value, faded by the cycles since (write-only registers).
    int readWriteOnlyRegister() const;
    int readOsc3();
    int readEnv3();

    void setModel(int model);
    int getModel() const { return model; }
    void setClock(int hz);
    void setCyclesPerFrame(int cycles);
    // 1 when accepted; 0 (nothing changed) for a rate of 0 or below, or a
    // production rate that leaves less than one cycle per sample.
    int setSampleRate(int rate, int oversampling);
    void setFilterParameters(int fgain, int fbase, int dgain, int dbase);
    void setFilterEnabled(int on);
    int isFilterEnabled() const { return filterEnabled; }
    void setVolumeOnlyOutput(int on);
    void enableWriteLog(int on);

    // --- sid_wave.cpp: oscillators, waveforms, noise ---
    void pickWaveTable(int voice);
    // Keeps the voice's present output as the held value, before a control
    // write or reset selects no waveform.
    void holdWaveOutput(int voice);
    void hardSync(int source, int synced);
    // Noise output bits (register bits 22, 20, 16, 13, 11, 7, 4, 2) of r.
    static uint32_t noiseOutput(uint32_t r);

    // --- sid_envelope.cpp ---
    void setGate(int voice, int control);
    void updateSustain(int voice);
    void nextRisingCheck(int voice);
    void nextFallingCheck(int voice);
    static int attackStep(SID& s, int voice);
    static int decayStep(SID& s, int voice);
    static int releaseStep(SID& s, int voice);

    // --- sid_filter.cpp: filter tables and routines, mixing, the sample
    // generators (GeneratorTable, MixerTable) ---
    void buildFilterTables();

    // --- sid_clock.cpp: lazy clocking and the sample ring ---
    void clock(int cycles);
    // Copies out the samples produced since the last take (at most takeLimit
    // produced samples, averaged by the oversampling); the caller provides
    // room for takeLimit / oversampling samples.
    int takeSamples(int16_t* out);
    int16_t* decimate(const int16_t* source, int16_t* out, int count) const;
    int getTakeLimit() const { return takeLimit; }

    // --- sid_state.cpp: the "SID" state section ---
    int saveState(StateWriter& writer);
    int loadState(StateReader& reader);

    // --- process-wide and constant tables, each defined with the part
    // that uses it ---
    static void buildProcessTables();   // the tables below that are computed (sid_registers.cpp)
    static const int EnvelopeRateTable[16];
    static const int SustainLevelTable[16];
    static const int SyncSourceTable[3];
    static const uint32_t HeldWaveLeakCycles[2];    // by model: how long a held output lasts
    static int16_t FilterCutoffCurve[2048];      // built once from its anchors
    static int FilterCutoffTable[2048];
    static int FilterResonanceTable[16];
    static uint8_t NoiseBitTables[2][4096];     // [0] low bits, [1] high bits
    // Two models x (saw+tri, pulse+tri, pulse+saw, pulse+saw+tri) x 4096.
    static uint8_t CombinedWaveformTables[2][4][4096];
    static WaveRoutine WaveformRoutineTable[256];      // built once
    static const EnvelopeRoutine EnvelopeRoutineTable[7];
    static const FilterRoutine FilterRoutineTable[8];
    static const Generator GeneratorTable[16];
    // One mixed sample by output mode (the first sample of a clocking step).
    using Mixer = int (*)(SID&);
    static const Mixer MixerTable[16];

    // --- fields (public: the tests look at them directly) ---
    uint32_t waveCounter[3];
    uint32_t waveStep[3];
    const uint8_t* waveTable[3];
    int waveTableShift[3];
    int stepCycles;
    int enveCounter[3];
    int enveOut[3];
    int enveCheck[3];
    int enveCheckType[3];
    int enveAttack[3];
    int enveDecay[3];
    int enveRelease[3];
    int enveSustain[3];
    int enveExpCounter[3];
    int enveExpLength[3];
    int enveMode[3];
    uint32_t waveFreq[3];
    uint32_t wavePulse[3];
    uint32_t waveForm[3];
    uint32_t heldWave[3];       // the output kept while no waveform is selected
    uint32_t heldWaveAge[3];    // cycles it has been held
    EnvelopeRoutine enveRoutine[3];
    WaveRoutine waveRoutine[3];
    int sampleCycles;
    int sampleCyclesLong;
    uint16_t sampleFraction;
    uint16_t fractionSum;
    uint32_t cycle;
    Generator generator;
    FilterRoutine filterRoutine;
    const int16_t* volumeTable;
    uint32_t regs[25];
    int productionRate;
    int nextSampleCycles;
    int longPeriodPending;
    const int16_t* productTables[256];
    const int16_t* volumeTables[16];
    uint8_t waveLevels[32256];
    uint32_t noiseCounter[3];
    uint32_t noiseSeed[3];
    uint32_t noiseData[3];
    int outMode;
    int filtMode;
    int oversampling;
    double fgain, fbase, dgain, dbase;
    int clockHz;
    SampleRing sampleRing;
    uint32_t lastWriteData;
    uint32_t lastWriteCycle;
    int cyclesPerFrame;
    int takeLimit;
    int filterEnabled;
    int model;
    int volumeOnly;
    int cutoff;
    int vhp, vbp, vlp;
    int w0;
    int invQ;
    SidWriteLog writeLog;
    int tapeNoise;              // 0 or 0x10, toggled by the machine's tape event
    int writeLogOn;

private:
    // sid_registers.cpp
    // Logs a write to register 0-24 and stores it; the old value back.
    uint32_t storeRegister(int reg, int value);
    void controlChanged(int voice, uint32_t old, int value);
    void setCutoff(int cutoff);     // 0..2047, with the coefficient for it
    void recomputeRates();
    void resetVoices();
    void resetEnvelopes();
    void emptyRing();
    // sid_wave.cpp
    void rebuildWaveLevels();
    static void buildNoiseBitTables();
    static void buildWaveformRoutines();
    // sid_combined.cpp
    static void buildCombinedWaveforms();
    // sid_filter.cpp
    static void buildCutoffCurve();
    // sid_filter.cpp: the first sample of a clocking step in volume-only mode
    static int mixVolumeOnly(SID& s);
    static int generateVolumeOnly(SID& s, int cycles);
    // sid_clock.cpp
    void clockPiece(int cycles);

    int16_t* productStorage;    // 256 x 256
    int16_t* volumeStorage;     // 16 x 4096
};

// Visible to every caller, so a write to a register known at compile time
// (the machine's handler of each register) calls its operation directly.
inline constexpr SID::RegisterWrite SID::RegisterWriteTable[32] = {
    &SID::writeVoice1FreqLo,     &SID::writeVoice1FreqHi,      &SID::writeVoice1PulseLo,
    &SID::writeVoice1PulseHi,    &SID::writeVoice1Control,     &SID::writeVoice1AttackDecay,
    &SID::writeVoice1SustainRelease,
    &SID::writeVoice2FreqLo,     &SID::writeVoice2FreqHi,      &SID::writeVoice2PulseLo,
    &SID::writeVoice2PulseHi,    &SID::writeVoice2Control,     &SID::writeVoice2AttackDecay,
    &SID::writeVoice2SustainRelease,
    &SID::writeVoice3FreqLo,     &SID::writeVoice3FreqHi,      &SID::writeVoice3PulseLo,
    &SID::writeVoice3PulseHi,    &SID::writeVoice3Control,     &SID::writeVoice3AttackDecay,
    &SID::writeVoice3SustainRelease,
    &SID::writeCutoffLo,         &SID::writeCutoffHi,          &SID::writeResonanceRouting,
    &SID::writeModeVolume,
    &SID::writeUnusedRegister,   &SID::writeUnusedRegister,    &SID::writeUnusedRegister,
    &SID::writeUnusedRegister,   &SID::writeUnusedRegister,    &SID::writeUnusedRegister,
    &SID::writeUnusedRegister,
};

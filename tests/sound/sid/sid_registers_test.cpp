// SID registers, settings and reset.
#include <gtest/gtest.h>

#include "sid_fixture.h"

using sidtest::run;
using sidtest::setVoice;

// Drives the chip through its register writes and settings and checks the state they leave: stored
// bytes, derived steps and pointers, the fading bus value, sample timing, reset and the write log.
// A write goes through a table of one operation per register, which stores the byte, puts it on
// the bus and, when logging is on, records it with its cycle. Time passes only in clock(), and
// finished samples wait until takeSamples() fetches them. Most tests look at fields directly; the
// others compare rendered samples.
TEST(SidRegisters, EachRegistersOperationWritesThatRegisterAlone) {
    for (int reg = 0; reg < 32; reg++) {
        SID sid;
        sid.enableWriteLog(1);
        (sid.*SID::RegisterWriteTable[reg])(0x1A5);     // only the low byte is written
        EXPECT_EQ(sid.readWriteOnlyRegister(), 0xA5) << "register " << reg;
        for (int other = 0; other < 25; other++)
            EXPECT_EQ(sid.regs[other], other == reg ? 0xA5u : 0u) << "register " << reg;
        if (reg >= 25) {                                // unused: neither stored nor logged
            EXPECT_EQ(sid.writeLog.writeIndex, 0) << "register " << reg;
            continue;
        }
        ASSERT_EQ(sid.writeLog.writeIndex, 1) << "register " << reg;
        EXPECT_EQ(sid.writeLog.entries[0].reg, uint32_t(reg));
        EXPECT_EQ(sid.writeLog.entries[0].value, 0xA5u);
    }
    // The named operations are the table's entries: a few spot checks of
    // the register each one is.
    struct Case { SID::RegisterWrite write; int reg; };
    // Comparing member pointers ties each named operation to its table slot, which the loop above,
    // calling by index, cannot do.
    const Case cases[] = {{&SID::writeVoice1FreqLo, 0},          {&SID::writeVoice2FreqLo, 7},
                          {&SID::writeVoice2Control, 11},        {&SID::writeVoice3PulseHi, 17},
                          {&SID::writeVoice3SustainRelease, 20}, {&SID::writeCutoffLo, 21},
                          {&SID::writeModeVolume, 24}};
    for (const Case& c : cases)
        EXPECT_TRUE(SID::RegisterWriteTable[c.reg] == c.write) << "register " << c.reg;
}

TEST(SidRegisters, ReadsOfWriteOnlyRegistersFadeTheLastWrittenValueBitByBit) {
    struct Case { int cycles; int mask; };
    // Pairs such as 55 and 56 or 1511 and 1512 pin the exact cycle at which a bit drops out. The
    // bits go in the order 0, 4, 5, 6, 1, 7, 3, 2.
    const Case cases[] = {{0, 0xFF},    {55, 0xFF},   {56, 0xFE},   {1511, 0xFE}, {1512, 0xEE},
                          {2000, 0xEE}, {2058, 0xCE}, {2576, 0x8E}, {3346, 0x8C}, {3808, 0x0C},
                          {4143, 0x0C}, {4144, 0x04}, {4591, 0x04}, {4592, 0},    {5000, 0}};
    for (int value : {0xFF, 0x55, 0xA3}) {
        for (const Case& c : cases) {
            // Each case needs a new chip, since the fading is counted from the write.
            SID sid;
            sid.writeRegister(0, value);
            sid.clock(c.cycles);
            // For 0xA3 after 2000 cycles the mask 0xEE leaves 0xA2.
            EXPECT_EQ(sid.readWriteOnlyRegister(), value & c.mask)
                << "value " << value << " after " << c.cycles << " cycles";
        }
    }
}

TEST(SidRegisters, UnusedRegisterWritesAndOsc3Env3ReadsBecomeTheBusValue) {
    SID sid;
    sid.writeRegister(0x1D, 0x7C);
    EXPECT_EQ(sid.readWriteOnlyRegister(), 0x7C);
    EXPECT_EQ(sid.regs[0], 0u);
    setVoice(sid, 2, 0, 0x20);          // sawtooth at frequency 0
    // At frequency 0 the accumulator does not move, so both reads below see the same value.
    sid.waveCounter[2] = 0xAB1234;
    EXPECT_EQ(sid.readOsc3(), 0xAB);
    EXPECT_EQ(sid.readOsc3(), 0xAB);    // bits 16-23 every time
    EXPECT_EQ(sid.readWriteOnlyRegister(), 0xAB);
    sid.clock(2000);
    // The read renewed the bus value, so the fading starts again from there: after 2000 cycles
    // bits 0 and 4 are gone and 0xAB has become 0xAA.
    EXPECT_EQ(sid.readWriteOnlyRegister(), 0xAB & 0xEE);
    EXPECT_EQ(sid.readEnv3(), 0);
    // A read of 0 replaces the bus value too; it does not leave the faded 0xAA behind.
    EXPECT_EQ(sid.readWriteOnlyRegister(), 0);
}

TEST(SidRegisters, GateOnlyControlChangeKeepsTheWaveformAndStartsTheAttack) {
    SID sid;
    sid.writeRegister(4, 0x10);
    SID::WaveRoutine triangle = sid.waveRoutine[0];
    sid.writeRegister(4, 0x11);
    EXPECT_EQ(sid.waveRoutine[0], triangle);
    // waveForm holds the control value without the gate bit, so 0x10 and 0x11 select the same
    // waveform.
    EXPECT_EQ(sid.waveForm[0], 0x10u);
    EXPECT_EQ(sid.enveMode[0], SID::Attack);
}

TEST(SidRegisters, FrequencyAndPulseRegistersCombineTheirBytes) {
    SID sid;
    sid.writeRegister(7, 0x34);
    sid.writeRegister(8, 0x12);
    EXPECT_EQ(sid.waveFreq[1], 0x1234u);
    // The step covers one whole sample: 0x1234 * 22 = 102,520 accumulator counts.
    EXPECT_EQ(sid.waveStep[1], 0x1234u * uint32_t(sid.sampleCycles));
    sid.writeRegister(16, 0xCD);
    sid.writeRegister(17, 0xFB);
    // Only the low four bits of the high byte count: 0xFB supplies the B, and the F is dropped.
    EXPECT_EQ(sid.wavePulse[2], 0xBCDu);
}

TEST(SidRegisters, VolumeNibbleAloneLeavesRoutingAndFilterAlone) {
    SID sid;
    sid.writeRegister(23, 0x05);
    sid.writeRegister(24, 0x1F);
    int mode = sid.outMode;
    SID::FilterRoutine routine = sid.filterRoutine;
    // 0x1F and 0x13 differ only in the volume bits, so nothing but the volume table may change.
    sid.writeRegister(24, 0x13);
    EXPECT_EQ(sid.outMode, mode);
    EXPECT_EQ(sid.filterRoutine, routine);
    EXPECT_EQ(sid.volumeTable, sid.volumeTables[3]);
}

TEST(SidRegisters, Voice3OffKeepsFilteredVoicesAudible) {
    // Output modes 12-15 sound as 4-7: voice 3 routed through the filter is
    // heard even with the voice-3-off bit.
    auto render = [](int modeVolume) {
        SID sid;
        setVoice(sid, 2, 0x2000, 0x21);
        sid.writeRegister(22, 0x80);
        sid.writeRegister(23, 0x04);
        sid.writeRegister(24, modeVolume);
        return run(sid, 20000);
    };
    // The two values differ only in bit 7, the voice-3-off bit.
    std::vector<int16_t> on = render(0x1F), off = render(0x9F);
    EXPECT_EQ(on, off);
    // Without this check two silent renders would pass as equal.
    EXPECT_GT(sidtest::rms(on), 1000);
}

TEST(SidRegisters, CutoffWritesAreNotRememberedWhileTheFilterIsOff) {
    SID sid;
    sid.setFilterEnabled(0);
    sid.writeRegister(22, 0xFF);
    sid.writeRegister(21, 0x07);
    sid.setFilterEnabled(1);
    // Had the writes been kept, the cutoff would be 2047 here.
    EXPECT_EQ(sid.cutoff, 0);
    sid.writeRegister(22, 0x10);
    // 0x10 supplies the upper eight of eleven bits: 0x10 << 3 = 0x80.
    EXPECT_EQ(sid.cutoff, 0x80);
}

TEST(SidRegisters, SampleRateSettings) {
    SID sid;
    EXPECT_EQ(sid.sampleCycles, 22);
    // 985,248 / 44,100 is 22 cycles with 15,048 left over; the fraction is in 1/32768 of a cycle:
    // 15,048 * 32768 / 44,100 = 11,181, rounded down.
    EXPECT_EQ(sid.sampleFraction, 11181);
    EXPECT_EQ(sid.getTakeLimit(), 1759);

    EXPECT_EQ(sid.setSampleRate(44100, 3), 1);
    // An oversampling of 3 does not make the call fail; it is replaced by 1.
    EXPECT_EQ(sid.oversampling, 1);
    EXPECT_EQ(sid.setSampleRate(44100, 16), 1);
    EXPECT_EQ(sid.productionRate, 705600);
    // 985,248 / 705,600 is about 1.4, which leaves one whole cycle per sample.
    EXPECT_EQ(sid.sampleCycles, 1);

    // Rates that leave no cycle per sample are refused and change nothing.
    for (auto [rate, over] : {std::pair{0, 1}, {-44100, 1}, {985248, 1}, {100000, 16}}) {
        // The rate times the oversampling must stay below the clock: 985,248 x 1 equals it and is
        // refused, as is 100,000 x 16 = 1,600,000.
        EXPECT_EQ(sid.setSampleRate(rate, over), 0) << rate << " x " << over;
        EXPECT_EQ(sid.productionRate, 705600);
        EXPECT_EQ(sid.sampleCycles, 1);
    }
    sid.setClock(500000);               // below the production rate: refused
    EXPECT_EQ(sid.clockHz, 985248);
    sid.setClock(1022727);
    EXPECT_EQ(sid.clockHz, 1022727);
}

TEST(SidRegisters, AFrameOfPalCyclesGives879Or880Samples) {
    SID sid;
    std::vector<int16_t> buffer(static_cast<size_t>(sid.getTakeLimit()));
    int total = 0;
    for (int frame = 0; frame < 50; frame++) {
        sid.clock(19656);
        int n = sid.takeSamples(buffer.data());
        // A frame is worth about 879.8 samples; the part left over carries into the next frame, so
        // the count varies by one.
        EXPECT_TRUE(n == 879 || n == 880) << n;
        total += n;
    }
    // 50 PAL frames are 982,800 cycles: 43,990.5 samples at 44,100 Hz.
    EXPECT_NEAR(total, 982800.0 * 44100 / 985248, 1.0);
}

TEST(SidRegisters, SilenceLevelsAndResetOutput) {
    SID sid;
    std::vector<int16_t> x = run(sid, 5000);
    ASSERT_FALSE(x.empty());
    for (int16_t v : x) EXPECT_EQ(v, -16384);
    sid.writeRegister(24, 0x0F);
    x = run(sid, 5000);
    // With silent voices the level still follows the volume, from -16384 at 0 to -8191 at 15. The
    // new level is required from the second sample on.
    for (size_t i = 1; i < x.size(); i++) EXPECT_EQ(x[i], -8191);
    sid.writeRegister(24, 0x00);
    x = run(sid, 5000);
    for (size_t i = 1; i < x.size(); i++) EXPECT_EQ(x[i], -16384);
}

TEST(SidRegisters, ResetKeepsSettingsAndClearsTheChip) {
    SID sid;
    sid.setModel(1);
    sid.setSampleRate(22050, 2);
    sid.setFilterEnabled(0);
    setVoice(sid, 0, 0x1234, 0x41);
    sid.writeRegister(24, 0x1F);
    sid.tapeNoise = 16;
    sid.clock(10000);
    const uint32_t accumulator = sid.waveCounter[0];
    sid.reset();
    EXPECT_EQ(sid.getModel(), 1);
    // The production rate is the output rate times the oversampling: 22,050 * 2.
    EXPECT_EQ(sid.productionRate, 44100);
    EXPECT_EQ(sid.oversampling, 2);
    EXPECT_EQ(sid.isFilterEnabled(), 0);
    EXPECT_EQ(sid.waveFreq[0], 0u);
    EXPECT_EQ(sid.waveCounter[0], accumulator);   // only the test bit clears it
    EXPECT_EQ(sid.enveMode[0], SID::ReleaseEnded);
    EXPECT_EQ(sid.noiseSeed[0], 0xFFFFF8u);
    EXPECT_EQ(sid.tapeNoise, 0);
    EXPECT_EQ(sid.cycle, 0u);
    EXPECT_EQ(sid.volumeTable, sid.volumeTables[0]);
    std::vector<int16_t> buffer(4000);
    // The samples from the 10,000 cycles above were not taken before the reset, which discards
    // them.
    EXPECT_EQ(sid.takeSamples(buffer.data()), 0);
}

TEST(SidRegisters, ModelIsClampedAndSwitchesTheCombinedTables) {
    SID sid;
    sid.setModel(-3);
    EXPECT_EQ(sid.getModel(), 0);
    setVoice(sid, 0, 0, 0x30);
    // This is table position 4095, where the sawtooth and triangle mix reads 63 on model 0 and 255
    // on model 1.
    sid.waveCounter[0] = 0xFFF000;
    EXPECT_EQ(SID::WaveformRoutineTable[0x30](sid, 0), 63u);
    sid.setModel(7);
    EXPECT_EQ(sid.getModel(), 1);
    // No register is written after the model change, so the pointer the voice already holds must
    // lead to the new model's values.
    EXPECT_EQ(SID::WaveformRoutineTable[0x30](sid, 0), 255u);   // same pointer, new data
}

TEST(SidRegisters, WriteLogRecordsWritesUntilFull) {
    SID sid;
    // This write comes before logging is on and must not appear, so the first entry below is
    // register 24.
    sid.writeRegister(0, 1);
    sid.enableWriteLog(1);
    sid.clock(100);
    sid.writeRegister(24, 0x0F);
    sid.writeRegister(0x1E, 0x33);      // unused registers are not logged
    ASSERT_NE(sid.writeLog.entries, nullptr);
    EXPECT_EQ(sid.writeLog.writeIndex, 1);
    EXPECT_EQ(sid.writeLog.entries[0].cycle, 100u);
    EXPECT_EQ(sid.writeLog.entries[0].reg, 24u);
    EXPECT_EQ(sid.writeLog.entries[0].value, 0x0Fu);
    // Far more writes than the log can hold: the surplus is dropped, and the index stops instead
    // of wrapping round.
    for (int i = 0; i < 20000; i++) sid.writeRegister(1, i & 0xFF);
    EXPECT_EQ(sid.writeLog.writeIndex, SidWriteLog::logSize - 1);   // one slot stays free
    sid.reset();
    EXPECT_NE(sid.writeLog.entries, nullptr);                       // reset keeps the log
    sid.enableWriteLog(0);
    EXPECT_EQ(sid.writeLog.entries, nullptr);
}

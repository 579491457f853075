// The "SID" state section: round trip, version 1, damaged and hostile input.
#include <gtest/gtest.h>

#include <random>

#include "foundation/state_file.h"
#include "sid_fixture.h"
#include "tests/support/temp_folder.h"

using sidtest::run;
using sidtest::setVoice;

namespace {
// Control values add up from bits: 0x13 is triangle (0x10), sync (0x02) and gate (0x01), 0x41 is
// pulse with gate, 0x81 noise with gate. The voices thus run three different waveforms with their
// gates set, and 0x1F in register 24 is low-pass at volume 15.
void playChord(SID& sid) {
    setVoice(sid, 0, 0x1D45, 0x13, 0x22, 0xA4);     // triangle, synced
    setVoice(sid, 1, 0x2F13, 0x41, 0x09, 0x80, 0x600);
    setVoice(sid, 2, 0x0E18, 0x81, 0x00, 0xF0);
    sid.writeRegister(22, 0x60);
    sid.writeRegister(23, 0xF1);                    // resonance, voice 1 through the filter
    sid.writeRegister(24, 0x1F);
}

void expectSameChip(const SID& a, const SID& b) {
    for (int v = 0; v < 3; v++) {
        EXPECT_EQ(a.waveCounter[v], b.waveCounter[v]) << v;
        EXPECT_EQ(a.enveCounter[v], b.enveCounter[v]) << v;
        EXPECT_EQ(a.enveOut[v], b.enveOut[v]) << v;
        EXPECT_EQ(a.enveMode[v], b.enveMode[v]) << v;
        if (a.enveMode[v] != SID::Sustain) {   // a sustaining voice checks nothing
            EXPECT_EQ(a.enveCheck[v], b.enveCheck[v]) << v;
        }
        EXPECT_EQ(a.enveExpCounter[v], b.enveExpCounter[v]) << v;
        EXPECT_EQ(a.enveExpLength[v], b.enveExpLength[v]) << v;
        EXPECT_EQ(a.noiseSeed[v], b.noiseSeed[v]) << v;
        EXPECT_EQ(a.noiseCounter[v], b.noiseCounter[v]) << v;
        EXPECT_EQ(a.noiseData[v], b.noiseData[v]) << v;
        EXPECT_EQ(a.waveFreq[v], b.waveFreq[v]) << v;
        EXPECT_EQ(a.waveStep[v], b.waveStep[v]) << v;
        // A pointer into a table is compared as its distance from the start of that chip's own
        // table, because the addresses themselves may differ between two chips in the same state.
        EXPECT_EQ(a.waveTable[v] - a.waveLevels, b.waveTable[v] - b.waveLevels) << v;
        EXPECT_EQ(a.waveRoutine[v], b.waveRoutine[v]) << v;
    }
    for (int r = 0; r < 25; r++) EXPECT_EQ(a.regs[r], b.regs[r]) << r;
    EXPECT_EQ(a.cycle, b.cycle);
    EXPECT_EQ(a.outMode, b.outMode);
    EXPECT_EQ(a.filtMode, b.filtMode);
    EXPECT_EQ(a.nextSampleCycles, b.nextSampleCycles);
    EXPECT_EQ(a.lastWriteData, b.lastWriteData);
    EXPECT_EQ(a.lastWriteCycle, b.lastWriteCycle);
    EXPECT_EQ(a.volumeTable - a.volumeTables[0], b.volumeTable - b.volumeTables[0]);
}

// The snapshot file name inside the test's folder.
String stateFile(const TempFolder& folder, const char* name) {
    return String((folder / name).c_str());
}
} // namespace

// Loads a saved chip into one in a different state, then compares twice: right after the load, and
// again after both have run on. The second pass catches state that is missing from the section and
// shows only later.
TEST(SidState, SaveAndLoadContinueTheSameChipWithItsFilter) {
    TempFolder folder;
    SID original;
    playChord(original);
    run(original, 100000);
    original.clock(777);
    {
        StateWriter w(stateFile(folder, "s.c64"));
        EXPECT_EQ(original.saveState(w), 1);
        ASSERT_EQ(w.close(), 1);
    }
    SID loaded;
    setVoice(loaded, 0, 0x9999, 0x21);              // different state beforehand
    loaded.clock(5000);
    StateReader r(stateFile(folder, "s.c64"));
    ASSERT_EQ(loaded.loadState(r), 1);
    expectSameChip(original, loaded);
    // The filter's integrators and the cutoff and resonance its registers
    // give come back, and so does the sample clock's fraction.
    EXPECT_EQ(loaded.cutoff, original.cutoff);
    EXPECT_EQ(loaded.w0, original.w0);
    EXPECT_EQ(loaded.vlp, original.vlp);
    EXPECT_EQ(loaded.vbp, original.vbp);
    EXPECT_EQ(loaded.vhp, original.vhp);
    EXPECT_EQ(loaded.invQ, original.invQ);
    EXPECT_EQ(loaded.fractionSum, original.fractionSum);
    // Waiting samples are not part of the section, and those the loaded chip made in its own 5000
    // cycles must be gone as well, so there is nothing to take.
    std::vector<int16_t> buffer(4000);
    EXPECT_EQ(loaded.takeSamples(buffer.data()), 0);

    // Both continue sample for sample.
    original.takeSamples(buffer.data());
    // The take above empties the original first; otherwise its waiting samples would come ahead of
    // the new ones and shift the two runs against each other.
    EXPECT_EQ(run(original, 50000), run(loaded, 50000));
    expectSameChip(original, loaded);
}

// Walks the file record by record. A record is a 32-byte header, with the tag at its start as a
// zero-ended string and the payload length in bytes 28 to 31, followed by the payload. A 12-byte
// payload puts the next header 44 bytes further on.
TEST(SidState, SectionRecordsInOrder) {
    TempFolder folder;
    SID sid;
    {
        StateWriter w(stateFile(folder, "s.c64"));
        sid.saveState(w);
        w.close();
    }
    std::vector<uint8_t> bytes = fileBytes(folder / "s.c64");
    const char* tags[] = {"SID", "waveCounter", "enveCounter", "enveExpCounter", "enveExpLength",
                          "enveSustain", "enveCheck", "enveCheckType", "enveAttack", "enveDecay",
                          "enveRelease", "enveMode", "enveOut", "waveFreq", "wavePulse", "waveForm",
                          "cycle", "regs", "noiseCounter", "noiseSeed", "noiseData", "outMode",
                          "filtMode", "lastWriteData", "lastWriteCycle", "nextSampleCycles",
                          "heldWave", "heldWaveAge", "filterIntegrators", "fractionSum",
                          "longPeriodPending", "tapeNoise"};
    size_t pos = 0;
    int records = 0;
    for (const char* tag : tags) {
        ASSERT_LE(pos + 32, bytes.size());
        EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[pos]), tag);
        // The length is stored low byte first. The top byte is cast before its shift because a
        // uint8_t is promoted to int, where 0x80 << 24 would not fit.
        uint32_t length = bytes[pos + 28] | bytes[pos + 29] << 8 | bytes[pos + 30] << 16 | uint32_t(bytes[pos + 31]) << 24;
        if (records == 0) {
            EXPECT_EQ(bytes[pos + 32], 2);   // version 2
        }
        pos += 32 + length;
        records++;
    }
    // Ending exactly at the file size shows that no record follows the last tag.
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(records, 32);
}

// Builds the section by hand, since saveState writes version 2. Version 1 has records such as
// enveStep and enveShift that version 2 lacks, and no enveOut or nextSampleCycles, so the load
// must supply those itself.
TEST(SidState, VersionOneReleasesEveryEnvelope) {
    TempFolder folder;
    const int32_t three[3] = {5, 6, 7};
    const uint32_t counters[3] = {0x123456, 0x654321, 0x0ABCDE};
    const uint32_t freqs[3] = {0x1000, 0x2000, 0x3000};
    const uint32_t forms[3] = {0x10, 0x20, 0x40};
    uint32_t regs[25] = {};
    regs[4] = 0x11;                                 // voice 1 gated
    regs[5] = 0x4A;
    regs[6] = 0x97;
    regs[24] = 0x0F;
    {
        StateWriter w(stateFile(folder, "v1.c64"));
        w.writeInt("SID", 1);
        w.writeUIntArray("waveCounter", counters, 3);
        for (const char* tag : {"enveCounter", "enveSustain", "enveStep", "enveCheck", "enveAttackStep",
                                "enveDecayStep", "enveReleaseStep", "enveMode", "enveShift"})
            w.writeIntArray(tag, three, 3);
        w.writeUIntArray("waveFreq", freqs, 3);
        w.writeUIntArray("wavePulse", freqs, 3);
        w.writeUIntArray("waveForm", forms, 3);
        w.writeUInt("cycle", 4242);
        w.writeUIntArray("regs", regs, 25);
        w.writeUIntArray("noiseCounter", counters, 3);
        w.writeUIntArray("noiseSeed", counters, 3);
        w.writeUIntArray("noiseData", forms, 3);
        w.writeInt("outMode", 0);
        w.writeInt("filtMode", 0);
        w.writeUInt("lastWriteData", 0x97);
        w.writeUInt("lastWriteCycle", 4000);
        ASSERT_EQ(w.close(), 1);
    }
    SID sid;
    StateReader r(stateFile(folder, "v1.c64"));
    ASSERT_EQ(sid.loadState(r), 1);
    for (int v = 0; v < 3; v++) {
        EXPECT_EQ(sid.enveMode[v], SID::ReleaseEnded);
        EXPECT_EQ(sid.enveOut[v], 0);
        EXPECT_EQ(sid.waveCounter[v], counters[v]);
        EXPECT_EQ(sid.waveFreq[v], freqs[v]);
    }
    // Register 5 holds 0x4A, attack 4 and decay 10; register 6 holds 0x97, sustain 9 and release
    // 7. A sustain nibble is spread over 0 to 255 by a factor of 17, so 9 gives 153. The 5 in the
    // enveSustain record is not used.
    EXPECT_EQ(sid.enveAttack[0], SID::EnvelopeRateTable[4]);
    EXPECT_EQ(sid.enveDecay[0], SID::EnvelopeRateTable[10]);
    EXPECT_EQ(sid.enveSustain[0], 153);
    EXPECT_EQ(sid.enveRelease[0], SID::EnvelopeRateTable[7]);
    EXPECT_EQ(sid.cycle, 4242u);
    EXPECT_EQ(sid.nextSampleCycles, sid.sampleCycles);
    // The gated voice stays silent until its control register is written
    // again with the gate set.
    sid.clock(20000);
    EXPECT_EQ(sid.enveOut[0], 0);
    // This is the value the section's regs already had, so the attack begins on the write itself,
    // although the stored gate bit was set before.
    sid.writeRegister(4, 0x11);
    EXPECT_EQ(sid.enveMode[0], SID::Attack);
    // enveCounter keeps 15 bits, so a wrap can take up to 32,768 cycles, more than the 20,000
    // above; 50,000 leaves room for it and for attack steps after it.
    sid.clock(50000);                   // (past a rate-counter wrap, if one is due)
    EXPECT_GT(sid.enveOut[0], 0);
}

// Every loaded value is bounded to what the chip holds. The noise output once
// was not: a voice on the noise waveform then indexed the mixer's tables far
// outside them.
TEST(SidState, CorrectedValuesOfAVersionTwoSection) {
    // The fields are set directly on the source and saved without clocking it, so the out-of-range
    // numbers reach the file as they are and the load has to bound them.
    TempFolder folder;
    SID source;
    setVoice(source, 1, 0x1234, 0x81, 0x00, 0xF0);   // noise, gate
    source.noiseData[1] = 0xFFFF;
    source.waveFreq[0] = 0x123456;
    source.wavePulse[0] = 0xFFFF;
    source.waveCounter[2] = 0xFF123456;
    source.enveMode[0] = 7;
    source.enveMode[1] = 9;
    source.enveMode[2] = 4;
    source.enveExpLength[0] = 32;
    source.enveOut[1] = 0x1FF;
    source.enveCounter[2] = 0x18001;
    source.waveForm[0] = 0x1FF;
    source.outMode = 0x7FFF;
    source.filtMode = 99;
    source.nextSampleCycles = -3;
    {
        StateWriter w(stateFile(folder, "v2.c64"));
        source.saveState(w);
        ASSERT_EQ(w.close(), 1);
    }
    SID sid;
    StateReader r(stateFile(folder, "v2.c64"));
    ASSERT_EQ(sid.loadState(r), 1);
    EXPECT_EQ(sid.enveMode[0], SID::Attack);
    EXPECT_EQ(sid.enveMode[1], SID::AttackWrapped);
    EXPECT_EQ(sid.enveMode[2], SID::Sustain);
    // The exponential decay divides by 1, 2, 4, 8, 16 or 30; 32 is none of these and becomes 1.
    EXPECT_EQ(sid.enveExpLength[0], 1);
    EXPECT_EQ(sid.enveOut[1], 0xFF);
    EXPECT_EQ(sid.enveCounter[2], 0x0001);
    EXPECT_EQ(sid.waveForm[0], 0xFEu);
    EXPECT_EQ(sid.outMode, 15);
    EXPECT_EQ(sid.filtMode, 0);
    EXPECT_EQ(sid.nextSampleCycles, sid.sampleCycles);
    EXPECT_EQ(sid.noiseData[1], 0xFFu);
    EXPECT_EQ(sid.waveFreq[0], 0x3456u);
    EXPECT_EQ(sid.wavePulse[0], 0xFFFu);
    EXPECT_EQ(sid.waveCounter[2], 0xFF123456u);  // bits 24-31: the hard-sync overflow
    // No output is checked here; the run has to get through the mixer and the wave tables with the
    // corrected values.
    run(sid, 100000);
}

TEST(SidState, UnknownVersionLeavesTheChipAsReset) {
    TempFolder folder;
    SID source;
    playChord(source);
    source.clock(10000);
    const uint32_t accumulator = source.waveCounter[0];
    {
        StateWriter w(stateFile(folder, "v3.c64"));
        w.writeInt("SID", 3);
        const uint32_t counters[3] = {1, 2, 3};
        w.writeUIntArray("waveCounter", counters, 3);
        ASSERT_EQ(w.close(), 1);
    }
    StateReader r(stateFile(folder, "v3.c64"));
    // An unknown version counts as a successful load, unlike a missing header: the chip is reset
    // and the section's other records are ignored, so waveCounter does not become 1.
    EXPECT_EQ(source.loadState(r), 1);
    EXPECT_EQ(source.waveCounter[0], accumulator);   // a reset keeps the accumulators
    EXPECT_EQ(source.waveFreq[0], 0u);
    EXPECT_EQ(source.enveMode[0], SID::ReleaseEnded);
    EXPECT_EQ(source.cycle, 0u);
}

TEST(SidState, AMissingHeaderFailsTheLoadAndLeavesTheChipAlone) {
    // Records of the same names from another section must not be taken for
    // the SID's own.
    TempFolder folder;
    {
        StateWriter w(stateFile(folder, "other.c64"));
        w.writeInt("VIC", 1);
        // Elements 3 to 24 are zero, so a load that took this regs record would clear register 24,
        // which the last check would notice.
        const uint32_t values[25] = {0xDEAD, 0xBEEF, 0xCAFE};
        w.writeUIntArray("waveCounter", values, 3);
        w.writeUInt("cycle", 123456);
        w.writeUIntArray("regs", values, 25);
        ASSERT_EQ(w.close(), 1);
    }
    SID sid;
    playChord(sid);
    sid.clock(3333);
    uint32_t counter = sid.waveCounter[0], cycle = sid.cycle;
    StateReader r(stateFile(folder, "other.c64"));
    EXPECT_EQ(sid.loadState(r), 0);
    EXPECT_EQ(sid.waveCounter[0], counter);
    EXPECT_EQ(sid.cycle, cycle);
    EXPECT_EQ(sid.regs[24], 0x1Fu);
}

// Damages one good section in 300 rounds, 100 for each of three kinds. The fixed seed makes a
// failing round repeat with the same bytes.
TEST(SidState, DamagedAndRandomSectionsNeverCrash) {
    TempFolder folder;
    SID source;
    playChord(source);
    run(source, 30000);
    {
        StateWriter w(stateFile(folder, "good.c64"));
        source.saveState(w);
        ASSERT_EQ(w.close(), 1);
    }
    std::vector<uint8_t> good = fileBytes(folder / "good.c64");
    std::mt19937 random(99);
    std::vector<int16_t> buffer(4000);
    for (int round = 0; round < 300; round++) {
        std::vector<uint8_t> bytes = good;
        switch (round % 3) {
        // The new size runs from 0 to one byte short of the whole, so the file can be empty or end
        // inside a header.
        case 0: bytes.resize(random() % good.size()); break;                 // cut short
        case 1:                                                               // bytes flipped
            for (int k = 0; k < 20; k++) bytes[random() % bytes.size()] = uint8_t(random());
            break;
        default:                                                              // payloads random
            // Starting at 32 spares the first record's header, so its SID tag is still found;
            // later headers are hit along with the payloads.
            for (size_t k = 32; k < bytes.size(); k++)
                if (random() % 2) bytes[k] = uint8_t(random());
            break;
        }
        std::string path = folder / "bad.c64";
        writeFileBytes(path, bytes);
        SID sid;
        StateReader r(String(path.c_str()));
        // The result is ignored: a damaged section may load or fail, and in both cases the chip
        // must keep working.
        sid.loadState(r);
        for (int f = 0; f < 3; f++) {
            sid.clock(19656);
            ASSERT_LE(sid.takeSamples(buffer.data()), sid.getTakeLimit());
        }
        sid.readOsc3();
        ASSERT_LE(sid.readEnv3(), 255);
        ASSERT_LE(sid.readWriteOnlyRegister(), 255);
    }
}

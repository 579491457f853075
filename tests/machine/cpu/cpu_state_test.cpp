// The "CPU6510" state section: a saved and reloaded processor continues with
// the same registers, request word, mode, lines and memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "foundation/state_file.h"
#include "tests/support/cpu_bench.h"
#include "tests/support/temp_folder.h"

using namespace cputest;

TEST(CpuState, SavedProcessorContinuesAfterReload) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("vrn_cpu_state_" + std::to_string(::getpid()) + ".c64")).string();
    CpuBench saved;
    saved.poke(0x2000, {0xE8, 0xE8, 0xE8});        // INX x3
    // The registers all get different values, so two swapped in the file would show after loading.
    // The single INX that follows leaves X = $35 and PC = $2001.
    saved.start(0x2000, 0x12, 0x34, 0x56, 0xE5, 0xC0);
    saved.step();
    saved.c64->cpu.irq = 1;
    saved.c64->cpu.nmiArmed = 0;
    saved.c64->cpu.mode = ModeBreakpointHit;
    saved.c64->colorRamCells[5] = 0x0A;
    saved.c64->romCells[0xE000] = 0x85;
    {
        StateWriter w(path.c_str());
        ASSERT_TRUE(w.isOpen());
        EXPECT_EQ(saved.c64->cpu.saveState(w), 1);
        ASSERT_EQ(w.close(), 1);
    }
    // A second machine: the altered values checked below can reach it only through the file.
    CpuBench loaded;
    {
        StateReader r(path.c_str());
        ASSERT_TRUE(r.isOpen());
        EXPECT_EQ(loaded.c64->cpu.loadState(r), 1);
    }
    std::remove(path.c_str());
    CPU6510& a = saved.c64->cpu;
    CPU6510& b = loaded.c64->cpu;
    EXPECT_EQ(b.registers.PC, 0x2001);
    EXPECT_EQ(b.registers.X, 0x35);
    // Compared with the saved machine, not with the $E5 given to start, because INX has set N and
    // Z anew from $35.
    EXPECT_EQ(b.registers.SR, a.registers.SR);
    EXPECT_EQ(b.registers.SP, 0xC0);
    EXPECT_EQ(b.requests, a.requests);
    EXPECT_EQ(b.mode, uint32_t(ModeBreakpointHit));
    EXPECT_EQ(b.irq, 1u);
    EXPECT_EQ(b.nmiArmed, 0u);
    EXPECT_EQ(loaded.c64->colorRamCells[5], 0x0Au);
    EXPECT_EQ(loaded.c64->romCells[0xE000], 0x85u);
    EXPECT_EQ(loaded.peek(0x2001), 0xE8);
    // It goes on where it stopped.
    loaded.c64->cpu.irq = 0;
    // The second INX takes X from $35 to $36, which needs PC, X and the RAM byte at $2001 all
    // restored.
    loaded.step();
    EXPECT_EQ(loaded.regs().X, 0x36);
    EXPECT_EQ(loaded.regs().PC, 0x2002);
}

// A damaged section (cut anywhere, bytes changed) loads without reading out of
// bounds, and the machine still runs afterwards.
TEST(CpuState, DamagedSectionsLoadSafely) {
    std::string base = (std::filesystem::temp_directory_path() /
                        ("vrn_cpu_fuzz_" + std::to_string(::getpid()))).string();
    std::string good = base + "_good.c64";
    std::string bad = base + "_bad.c64";
    {
        CpuBench saved;
        StateWriter w(good.c_str());
        saved.c64->cpu.saveState(w);
        ASSERT_EQ(w.close(), 1);
    }
    std::vector<uint8_t> bytes;
    {
        FILE* f = std::fopen(good.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // An int, so that EOF stays distinct from a data byte of $FF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    // The fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    // One machine serves all 40 rounds, so each later load starts from whatever the previous
    // damaged one left.
    CpuBench loaded;
    for (int round = 0; round < 40; round++) {
        std::vector<uint8_t> damaged = bytes;
        // The + 1 lets the length run from 0, an empty file, to the full size, where nothing is
        // cut. An empty buffer skips the byte changes below, whose remainder would divide by zero.
        damaged.resize(random() % (bytes.size() + 1));
        for (int k = 0; k < 8 && !damaged.empty(); k++)
            damaged[random() % damaged.size()] = uint8_t(random());
        FILE* f = std::fopen(bad.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(damaged.data(), 1, damaged.size(), f);
        std::fclose(f);
        StateReader r(bad.c_str());
        EXPECT_EQ(loaded.c64->cpu.loadState(r), 1);
        // Whatever bytes were loaded, a colour RAM cell must hold 4 bits and a RAM cell 8.
        for (int n = 0; n < MemoryMap::colorRamSize; n++)
            ASSERT_LE(loaded.c64->colorRamCells[n], 0x0Fu);
        for (uint32_t a = 0; a < 0x10000; a++)
            ASSERT_LE(loaded.c64->ramCells[a], 0xFFu);
        loaded.c64->runUntil(0);
    }
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

// The section's records in the order and sizes a state file holds them: the
// version, RAM with colour RAM, ROM, the registers, then the request, mode and
// line words. A round trip alone would pass after any consistent reordering.
TEST(CpuState, SectionRecordsInOrder) {
    TempFolder folder;
    CpuBench saved;
    saved.start(0xBEEF, 0x12, 0x34, 0x56, 0xE5, 0xC0);
    saved.c64->ramCells[0x1234] = 0xA5;
    saved.c64->colorRamCells[0x3FF] = 0x0C;
    saved.c64->romCells[0xFFFF] = 0x5A;
    {
        StateWriter w((folder / "cpu.c64").c_str());
        ASSERT_EQ(saved.c64->cpu.saveState(w), 1);
        ASSERT_EQ(w.close(), 1);
    }
    std::vector<uint8_t> bytes = fileBytes(folder / "cpu.c64");
    // c64Ram is $10000 bytes of RAM plus $400 of colour RAM. A row's index is also its index in
    // payloadAt, so a row inserted here shifts the numbers used in the checks below.
    const struct {
        const char* tag;
        uint32_t length;
    } records[] = {
        {"CPU6510", 4}, {"c64Ram", 0x10400}, {"c64Rom", 0x10000},
        {"PC", 2}, {"A", 1}, {"X", 1}, {"Y", 1}, {"SP", 1}, {"SR", 1},
        {"exception", 4}, {"mode", 4}, {"irq", 4}, {"nmi", 4}, {"irqenable", 4},
        {"nmienable", 4}, {"reg", 4}, {"addr", 4}, {"cyleft", 4}, {"lastReadData", 4},
        {"interruptDeferred", 4}, {"irqReleasedAt", 4},
    };
    std::vector<size_t> payloadAt;
    size_t pos = 0;
    for (const auto& record : records) {
        // A record is a 32-byte header, holding a zero-terminated tag and the length in bytes 28
        // to 31, low byte first, then the payload. A length of $10400 is stored as 00 04 01 00.
        // The bounds check must precede the header reads, and a wrong length ends the test because
        // the next position depends on it.
        ASSERT_LE(pos + 32, bytes.size()) << record.tag;
        EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[pos]), record.tag);
        uint32_t length = bytes[pos + 28] | bytes[pos + 29] << 8 | bytes[pos + 30] << 16 |
                          uint32_t(bytes[pos + 31]) << 24;
        ASSERT_EQ(length, record.length) << record.tag;
        payloadAt.push_back(pos + 32);
        pos += 32 + length;
    }
    // Nothing may follow the last record.
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(bytes[payloadAt[0]], 1);                      // version 1
    EXPECT_EQ(bytes[payloadAt[1] + 0x1234], 0xA5);
    EXPECT_EQ(bytes[payloadAt[1] + 0x10000 + 0x3FF], 0x0C); // colour RAM behind RAM
    EXPECT_EQ(bytes[payloadAt[2] + 0xFFFF], 0x5A);
    EXPECT_EQ(bytes[payloadAt[3]] | bytes[payloadAt[3] + 1] << 8, 0xBEEF);
    // The file holds SP before SR, while start takes SR first, hence $C0 ahead of $E5 here.
    const uint8_t registerBytes[] = {0x12, 0x34, 0x56, 0xC0, 0xE5};   // A X Y SP SR
    for (int n = 0; n < 5; n++)
        EXPECT_EQ(bytes[payloadAt[4 + n]], registerBytes[n]) << records[4 + n].tag;
    EXPECT_EQ(bytes[payloadAt[14]], 1) << "nmienable after reset";
}

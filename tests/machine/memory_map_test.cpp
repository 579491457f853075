// The 20 tag maps and their choice by memory mode and port, the processor
// port with the tape lines, colour RAM, and the host memory services.
#include <gtest/gtest.h>

#include "tests/support/cpu_bench.h"

using namespace cputest;

namespace {

// What a map holds at an area's first address: 'R' RAM, 'O' ROM, 'I' I/O,
// 'C' cartridge, 'W' RAM through the cartridge.
char areaKind(const TagMap& map, uint32_t address) {
    uint8_t t = map.tags[address];
    if (t == TagRam)
        return 'R';
    if (t == TagRom)
        return 'O';
    if (t == TagCartridgeRom)
        return 'C';
    if (t == TagCartridgeRam)
        return 'W';
    return t >= 0x80 ? 'I' : '?';
}

}  // namespace

TEST(MemoryMap, EachMapsAreas) {
    // $1000, $8000, $A000, $C000, $D000, $E000.
    const char* layouts[tagMapCount] = {
        "RRRRRR", "RRRROR", "RRRROO", "RROROO", "RRRRIR", "RRRRIO", "RRORIO", "RCORIO",
        "RCOROO", "RRCRIO", "RRCROO", "RCCRIO", "RCCROO", "CCCCIC", "CCCCOC", "RWRRRR",
        "RWRROR", "RWRROO", "RWRRIR", "RWRRIO"};
    const uint32_t starts[6] = {0x1000, 0x8000, 0xA000, 0xC000, 0xD000, 0xE000};
    CpuBench b;
    for (int m = 0; m < tagMapCount; m++) {
        std::string want = layouts[m];
        std::string got;
        for (uint32_t s : starts)
            got += areaKind(b.c64->tagMaps[m], s + 0x100);
        EXPECT_EQ(got, want) << "map " << m;
        const TagMap& map = b.c64->tagMaps[m];
        EXPECT_EQ(map.tags[0], TagPortDdr);
        EXPECT_EQ(map.tags[1], TagPortData);
        EXPECT_EQ(map.tags[0x10000], TagWrap);
        EXPECT_EQ(map.tags[0x100FF], TagWrap);
    }
}

TEST(MemoryMap, IoAreaAndIdleMarks) {
    CpuBench b;
    const TagMap& io = b.c64->tagMaps[6];
    EXPECT_EQ(io.tags[0xD011], TagVicRegister + 0x11);
    EXPECT_EQ(io.tags[0xD051], TagVicRegister + 0x11);     // every 64 bytes
    EXPECT_EQ(io.tags[0xD030], TagVicUnused);
    EXPECT_EQ(io.tags[0xD418], TagSidRegister + 0x18);
    EXPECT_EQ(io.tags[0xD7FF], TagSidUnused);
    EXPECT_EQ(io.tags[0xD800], TagColorRam);
    EXPECT_EQ(io.tags[0xDC1D], TagCia1Register + 13);
    EXPECT_EQ(io.tags[0xDDFF], TagCia2Register + 15);
    EXPECT_EQ(io.tags[0xDE00], TagIo1);
    EXPECT_EQ(io.tags[0xDFFF], TagIo2);
    // Idle-byte addresses: 0xF3 over RAM, 0xF4 over ROM; none in maps 7-14.
    EXPECT_EQ(io.tags[0x3FFF], TagIdleRam);
    EXPECT_EQ(io.tags[0xBFFF], TagIdleRom);
    EXPECT_EQ(io.tags[0xFFFF], TagIdleRom);
    EXPECT_EQ(b.c64->tagMaps[0].tags[0xFFFF], TagIdleRam);
    EXPECT_EQ(b.c64->tagMaps[7].tags[0x3FFF], TagRam);
}

TEST(MemoryMap, ConfigurationTableByModeAndPort) {
    const uint8_t want[4][8] = {
        {0, 1, 10, 12, 0, 4, 9, 11},
        {14, 14, 14, 14, 13, 13, 13, 13},
        {15, 16, 17, 8, 15, 18, 19, 7},
        {0, 1, 2, 3, 0, 4, 5, 6},
    };
    CpuBench b;
    for (int mode = 0; mode < 4; mode++) {
        for (int port = 0; port < 256; port++) {
            ASSERT_EQ(b.c64->MapIndexTable[mode][port], want[mode][port & 7]);
            ASSERT_EQ(b.c64->MemoryConfigTable[mode][port], &b.c64->tagMaps[want[mode][port & 7]]);
        }
    }
    b.c64->setMemoryMode(1 | 4);
    EXPECT_EQ(b.c64->mmuBank, 1);
    EXPECT_EQ(b.c64->memory.currentMap, b.c64->MemoryConfigTable[1][0x17]);
}

TEST(ProcessorPort, WritesSwitchTheMapAndTheTapeMotor) {
    CpuBench b;
    // LDA #$2F; STA $00; LDA #$37; STA $01; LDA #$00; STA $01; LDA #$37; STA $01
    b.poke(0x2000, {0xA9, 0x2F, 0x85, 0x00, 0xA9, 0x37, 0x85, 0x01,
                    0xA9, 0x00, 0x85, 0x01, 0xA9, 0x37, 0x85, 0x01});
    b.start(0x2000);
    for (int i = 0; i < 4; i++)
        b.step();
    EXPECT_EQ(b.c64->memory.currentMap, &b.c64->tagMaps[6]);
    EXPECT_FALSE(b.c64->c2n.isMotorOn());
    b.step();
    b.step();
    EXPECT_EQ(b.c64->memory.currentMap, &b.c64->tagMaps[0]);
    EXPECT_TRUE(b.c64->c2n.isMotorOn());
    b.step();
    b.step();
    EXPECT_EQ(b.c64->memory.currentMap, &b.c64->tagMaps[6]);
    EXPECT_FALSE(b.c64->c2n.isMotorOn());
    // The cells under the port keep the VIC-II's bus byte, not the value.
    EXPECT_NE(b.c64->ramCells[1], 0x37u);
    EXPECT_LE(b.c64->ramCells[1], 0xFFu);
}

TEST(ProcessorPort, InputsReadPullUpsAndKeepFloatingBits) {
    CpuBench b;
    b.c64->mos6510ddr = 0xFF;
    b.c64->mos6510out = 0xC8;
    b.c64->updateCassetteSense();
    EXPECT_EQ(b.c64->getProcessorPort(), 0xC8);
    // All inputs: bits 0-2 and 4 from the pins, 3, 6 and 7 as they were, 5 low.
    b.c64->mos6510ddr = 0;
    b.c64->updateCassetteSense();
    EXPECT_EQ(b.c64->getProcessorPort(), 0x17 | 0xC8);
    b.c64->c2n.playPressed = 1;
    b.c64->updateCassetteSense();
    EXPECT_EQ(b.c64->getProcessorPort() & 0x10, 0);
}

TEST(ColourRam, KeepsFourBitsAndReadsTheBusInTheHighNibble) {
    CpuBench b;
    b.poke(0x2000, {0xA9, 0xFF, 0x8D, 0x00, 0xD8, 0xAD, 0x00, 0xD8});  // LDA #$FF; STA $D800; LDA $D800
    b.start(0x2000);
    b.step();
    b.step();
    EXPECT_EQ(b.c64->colorRamCells[0], 0x0Fu);
    b.step();
    EXPECT_EQ(b.regs().A & 0x0F, 0x0F);
    // After a hard reset the cell's low nibble shows, never a whole $FF cell.
    b.c64->setResetMemoryPattern(0);
    b.c64->hardReset();
    EXPECT_EQ(b.c64->colorRamCells[0], 0x0Fu);
    b.c64->setResetMemoryPattern(3);
    b.c64->hardReset();
    b.start(0x2005);
    b.step();
    EXPECT_EQ(b.regs().A & 0x0F, 0x00);
}

TEST(ColourRam, BusByteIndexStaysInsideTheLine) {
    CpuBench b;
    C64& m = *b.c64;
    for (uint32_t start : {0u, 50u, 19600u}) {
        m.vic.vicRasterCycle = start;
        for (uint32_t now = 0; now < 400; now++)
            EXPECT_LE(m.vicBusByte(start + now - 200), 0xFFu);
    }
}

TEST(MemoryServices, LoadAndCopyClipAtTheTopOfMemory) {
    CpuBench b;
    C64& m = *b.c64;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    m.colorRamCells[0] = 5;
    m.colorRamCells[1] = 6;
    m.writeRam(0xFFFE, 4, bytes);
    EXPECT_EQ(m.ramCells[0xFFFE], 1u);
    EXPECT_EQ(m.ramCells[0xFFFF], 2u);
    EXPECT_EQ(m.colorRamCells[0], 5u);
    EXPECT_EQ(m.colorRamCells[1], 6u);
    m.loadRom(0xFFFF, 4, bytes);
    EXPECT_EQ(m.romCells[0xFFFF], 1u);
    uint8_t out[4] = {9, 9, 9, 9};
    m.readRam(0xFFFE, 4, out);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 9);
    m.writeRam(0x12345, 4, bytes);      // entirely outside: nothing
    uint8_t none[1] = {9};
    m.readRam(0x10000, 1, none);
    EXPECT_EQ(none[0], 9);
}

TEST(MemoryServices, PokeWritesAsTheProcessorSeesMemory) {
    CpuBench b;
    C64& m = *b.c64;
    b.watch(0xD020);
    const uint8_t one[1] = {0x07};
    m.pokeMemory(0xD020, 1, one, 7);            // I/O: through the handler
    ASSERT_EQ(b.log.size(), 1u);
    EXPECT_EQ(b.log[0].kind, 'W');
    EXPECT_EQ(b.log[0].value, 7u);
    m.pokeMemory(0xE000, 1, one, 7);            // ROM: the RAM beneath
    EXPECT_EQ(m.ramCells[0xE000], 7u);
    m.pokeMemory(0xD021, 1, one, 3);            // character ROM there: RAM beneath
    EXPECT_EQ(m.ramCells[0xD021], 7u);
    const uint8_t three[3] = {0x11, 0x2F, 0x35};
    m.pokeMemory(0xFFFF, 3, three, 7);          // wraps: $FFFF, the DDR, the port
    EXPECT_EQ(m.ramCells[0xFFFF], 0x11u);
    EXPECT_EQ(m.mos6510ddr, 0x2Fu);
    EXPECT_EQ(m.mos6510out, 0x35u);
    m.pokeMemory(0x1000, 1, one, 9);            // no second drive: nothing
    m.pokeMemory(0x1000, 1, one, 12);
}

TEST(MemoryServices, VicRegistersAndVicView) {
    CpuBench b;
    C64& m = *b.c64;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    m.writeVicRegisters(0xCFFE, 4, bytes);
    EXPECT_EQ(m.vic.regs[0], 3u);
    EXPECT_EQ(m.vic.regs[1], 4u);
    m.romCells[0xD000] = 0xAA;
    m.ramCells[0x9000] = 0x55;
    m.ramCells[0xD000] = 0x66;
    m.ramCells[0x5000] = 0x77;
    EXPECT_EQ(*m.vicViewPointer(0x9000, 1), 0xAAu);
    EXPECT_EQ(*m.vicViewPointer(0x1000, 1), 0xAAu);
    EXPECT_EQ(*m.vicViewPointer(0xD000, 1), 0x66u);
    EXPECT_EQ(*m.vicViewPointer(0x5000, 1), 0x77u);
    uint32_t out[2];
    m.copyVicView(out, 0x4FFF, 2);
    EXPECT_EQ(out[1], 0x77u);
}

TEST(MemoryMap, IdleByteWritesAreLoggedWhereTheMapMarksThem) {
    CpuBench b;
    C64& m = *b.c64;
    m.vic.vicIdleGfxAddr = 0x3FFF;
    m.c2n.stateChanged = 0;             // keep the map chosen below
    b.poke(0x2000, {0xA9, 0x5A, 0x8D, 0xFF, 0x3F});     // LDA #$5A; STA $3FFF
    struct Case {
        int map;
        bool logged;
    };
    for (const Case& c : {Case{0, true}, Case{6, true}, Case{7, false}}) {
        m.memory.currentMap = &m.tagMaps[c.map];
        uint32_t before = m.vic.changeLogEnd;
        b.start(0x2000);
        b.step();
        b.step();
        EXPECT_EQ(m.ramCells[0x3FFF], 0x5Au) << "map " << c.map;
        EXPECT_EQ(m.vic.changeLogEnd != before, c.logged) << "map " << c.map;
        if (c.logged) {
            const VicChangeEntry& e = m.screenRecord.half[m.vic.recordingHalf].changeLog[before];
            EXPECT_EQ(e.kind, uint32_t(changeIdleByte));
            EXPECT_EQ(e.value, 0x5Au);
            EXPECT_EQ(e.cycle, m.cycle + 1);     // the write was the last cycle
        }
    }
}

// VIC-II fetches and counters: sprite start and end lines, crunching, the
// Ultimax sprite fetch inside the bank, the bus byte per cycle, a row fetch
// forced in the middle of a line, and C64 code that writes more changes or
// rows than a recording half holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "machine/c64.h"

namespace {

struct Machine {
    std::unique_ptr<C64> c64 = std::make_unique<C64>();
    VicII& vic = c64->vic;
    Machine() {
        const uint8_t reset[2] = {0x00, 0x09};
        c64->loadRom(0xFFFC, 2, reset);
        loop(0x0900);
        c64->runUntil(0);
        runTo(5, 0);  // past the frame's first cycles, which still belong to the last line
    }
    void loop(uint32_t at) {
        const uint8_t jmp[3] = {0x4C, uint8_t(at), uint8_t(at >> 8)};
        c64->writeRam(at, 3, jmp);
    }
    uint32_t left() const { return c64->eventcy - c64->cycle; }
    void write(uint32_t reg, uint32_t v) { vicWriteHandlers[reg](*c64, v, left()); }
    void runTo(uint32_t line, uint32_t lineCycle) { c64->runUntil(line * c64->cyclesLine + lineCycle); }
    void renderFrame() {
        for (uint32_t l = 0; l < c64->screenRecord.linesFrame; l++) c64->renderScreenLine();
    }
};

TEST(VicSprites, SpriteAtY50FetchesFromLine50AndShowsOnLines51To71) {
    Machine m;
    m.write(0x01, 50);
    m.write(0x15, 0x01);
    m.runTo(50, 40);
    EXPECT_EQ(m.vic.spritedma, 0u);
    m.runTo(50, 58);
    EXPECT_EQ(m.vic.spritedma, 1u) << "on from line cycle 54";
    m.runTo(71, 8);
    EXPECT_EQ(m.vic.spritedma, 1u);
    // The counter steps are applied lazily at line cycle 54: the end at cycle 15
    // of line 71 is seen from then on.
    m.runTo(71, 58);
    EXPECT_EQ(m.vic.spritedma, 0u) << "off in line 71";
    m.runTo(73, 0);
    const ScreenRecord::Half& h = m.c64->screenRecord.half[m.vic.recordingHalf];
    for (uint32_t l = 45; l <= 72; l++)
        EXPECT_EQ(h.lineSprites[l], l >= 51 && l <= 71 ? 1u : 0u) << "line " << l;
}

TEST(VicSprites, LowYValueStartsAgainAtLine266OnPal) {
    Machine m;
    m.write(0x01, 10);
    m.write(0x15, 0x01);
    m.c64->runUntil(0);
    m.runTo(266, 40);
    EXPECT_EQ(m.vic.spritedma, 0u);
    m.runTo(266, 60);
    EXPECT_EQ(m.vic.spritedma, 1u);
}

TEST(VicSprites, YExpansionShowsEachDataLineTwiceAndCrunchesWhenCleared) {
    // Expanded: 42 lines of fetches.
    Machine m;
    m.write(0x17, 0x01);
    m.write(0x01, 60);
    m.write(0x15, 0x01);
    m.runTo(60 + 42, 8);
    EXPECT_EQ(m.vic.spritedma, 1u);
    m.runTo(60 + 42, 58);
    EXPECT_EQ(m.vic.spritedma, 0u);

    // Crunch: every counter value with its flip-flop clear at cycle 14 and set
    // before cycle 15 takes its table value (pinned here from its rule).
    Machine c;
    VicII& v = c.vic;
    for (uint32_t mc = 0; mc < 63; mc++) {
        v.spritedma = 1;
        v.spriteindex[0] = mc;
        v.spriteIndexNext = 0;
        v.vicSpriteIndexX = 0;
        v.updateSpriteCounters(14);
        v.spriteIndexNext |= 1;
        v.updateSpriteCounters(15);
        const uint32_t mp = (mc + 3) & 63;
        uint32_t want = (0x2A & (mc & mp)) | (0x15 & (mc | mp));
        if (mc == 2) want = 0;
        if (want == 63) {
            EXPECT_EQ(v.spritedma, 0u) << mc;
        } else {
            EXPECT_EQ(v.spriteindex[0], want) << "counter " << mc;
        }
    }
}

TEST(VicSprites, CounterAt62TakesTheThirdByteFromTheBlockStart) {
    Machine m;
    uint32_t* ram = m.c64->ramCells;
    m.vic.setBank(0xC000, m.c64->cycle);
    ram[0xC3F8] = 255;  // sprite 0's pointer: block at bank offset $3FC0
    ram[0xFFFE] = 0x11;
    ram[0xFFFF] = 0x22;
    ram[0xFFC0] = 0x55;
    ram[0xC000] = 0x33;
    ram[0x0000] = 0x44;
    m.vic.spritedma = 1;
    m.vic.spriteindex[0] = 62;
    const uint32_t* word =
        &m.c64->screenRecord.half[m.vic.recordingHalf].spriteData[m.vic.spriteDmaDataLine];
    m.vic.fetchSpriteData();
    EXPECT_EQ(word[0], 0x112255u);
    // Ultimax: no block wrap, but the third byte stays inside the 16 KB bank.
    m.c64->mmuBank = 1;
    m.vic.fetchSpriteData();
    EXPECT_EQ(word[0], 0x112233u);
    m.c64->mmuBank = 3;
}

TEST(VicBus, OpenBusByteFollowsTheFetchOfTheCycle) {
    Machine m;
    uint32_t* ram = m.c64->ramCells;
    m.write(0x18, 0x14);  // matrix at $0400
    for (int n = 0; n < 8; n++) ram[0x07F8 + n] = uint32_t(0xA0 + n);
    ram[0x3FFF] = 0x3C;
    EXPECT_EQ(m.vic.busByte(57), 0xA0u) << "sprite 0 pointer at line cycle 57 on PAL";
    EXPECT_EQ(m.vic.busByte(59), 0xA1u);
    EXPECT_EQ(m.vic.busByte(61), 0xA2u);
    for (int n = 3; n < 8; n++) EXPECT_EQ(m.vic.busByte(uint32_t(2 * (n - 3))), uint32_t(0xA0 + n));
    EXPECT_EQ(m.vic.busByte(1), 0x3Cu) << "idle byte";
    EXPECT_EQ(m.vic.busByte(55), 0x3Cu);
    EXPECT_EQ(m.vic.busByte(30), 0x3Cu) << "idle state: the idle byte in display cycles";
    m.write(0x11, 0x5B);  // extended colour: idle fetch at $39FF
    ram[0x39FF] = 0x77;
    EXPECT_EQ(m.vic.busByte(30), 0x77u);
    // Through the handler of I/O 1.
    m.write(0x11, 0x1B);
    m.runTo(200, 20);
    ram[0x3F00 + ((0xFF - 5 * 200 - 2) & 0xFF)] = 0x99;
    EXPECT_EQ(m.vic.busByte(12), 0x99u) << "refresh read 2";
}

TEST(VicFetch, YScrollMatchAtLineCycle29FetchesAPartialRow) {
    Machine m;
    uint32_t* ram = m.c64->ramCells;
    for (int i = 0; i < 1000; i++) {
        ram[0x0400 + i] = uint32_t(i & 0xFF);
        m.c64->colorRamCells[i] = uint32_t(i % 7);
    }
    m.write(0x18, 0x14);
    m.write(0x11, 0x1B);
    m.c64->runUntil(0);
    // Line $40 is in the second character row (VCBASE 40), no bad line with
    // YSCROLL 3. Make it one at line cycle 29.
    m.runTo(0x40, 18);
    ASSERT_LT(m.c64->cycle, 0x40 * 63 + 29);
    const uint32_t now = 0x40 * 63 + 29;
    uint32_t previous[80];
    for (int i = 0; i < 80; i++) previous[i] = m.vic.currentRow()[i];
    vicWriteHandlers[0x11](*m.c64, 0x18, m.c64->eventcy - now);
    m.runTo(0x40, 62);
    const uint32_t* row = m.vic.currentRow();
    const uint32_t vcbase = m.vic.viccharindex;
    for (int c = 0; c < 16; c++) {
        EXPECT_EQ(row[c], previous[c]) << c;
        EXPECT_EQ(row[40 + c], previous[40 + c]) << c;
    }
    for (int c = 16; c < 19; c++) {
        EXPECT_EQ(row[c], 0xFFu) << c;
        EXPECT_EQ(row[40 + c], m.c64->cpu.lastReadData & 15) << c;
    }
    for (int c = 19; c < 40; c++) {
        EXPECT_EQ(row[c], (vcbase + uint32_t(c)) & 0xFF) << c;
        EXPECT_EQ(row[40 + c], (vcbase + uint32_t(c)) % 7) << c;
    }
}

TEST(VicRecordBounds, UnrolledIncD016OverfillsTheLogWithoutHarm) {
    Machine m;
    uint32_t at = 0x1000;
    for (; at + 6 < 0x9000; at += 3) {
        const uint8_t inc[3] = {0xEE, 0x16, 0xD0};  // INC $D016: two writes in three cycles
        m.c64->writeRam(at, 3, inc);
    }
    const uint8_t jmp[3] = {0x4C, 0x00, 0x10};
    m.c64->writeRam(at, 3, jmp);
    m.c64->writeRam(0x0900, 3, jmp);  // the running loop jumps into the code
    for (int f = 0; f < 4; f++) {
        m.c64->runUntil(0);
        m.renderFrame();
    }
    EXPECT_GT(m.c64->screenRecord.droppedChanges, 0u);
    EXPECT_LE(m.vic.changeLogEnd, uint32_t(ScreenRecord::changeLogEntries - 1));
}

TEST(VicRecordBounds, ColourWritesOverfillTheSpriteItemsWithoutHarm) {
    Machine m;
    uint32_t at = 0x1000;
    for (; at + 6 < 0x9000; at += 3) {
        const uint8_t inc[3] = {0xEE, 0x27, 0xD0};  // INC $D027
        m.c64->writeRam(at, 3, inc);
    }
    const uint8_t jmp[3] = {0x4C, 0x00, 0x10};
    m.c64->writeRam(at, 3, jmp);
    m.c64->writeRam(0x0900, 3, jmp);
    m.write(0x01, 60);
    m.write(0x15, 0x01);
    for (int f = 0; f < 4; f++) {
        m.c64->runUntil(0);
        m.renderFrame();
    }
    EXPECT_GT(m.c64->screenRecord.droppedItems, 0u);
    EXPECT_LE(m.vic.nextSpriteItem, uint32_t(ScreenRecord::spriteItems));
}

TEST(VicRecordBounds, RowsBeyondTheHalfAreDroppedAndTheRendererStaysInside) {
    Machine m;
    for (int i = 0; i < 260; i++) m.vic.charDma(11);
    EXPECT_GT(m.c64->screenRecord.droppedRows, 0u);
    EXPECT_LE(m.vic.nextRowIndex, uint32_t(ScreenRecord::charValues));
    m.c64->runUntil(0);
    m.renderFrame();
    m.c64->runUntil(0);
    m.renderFrame();
}

TEST(VicRecordBounds, FliOnEveryLineFitsTheHalf) {
    Machine m;
    // Each line: set YSCROLL to the line's low bits early in the line.
    const uint8_t fli[] = {
        0xA9, 0x1B, 0x8D, 0x11, 0xD0,        // LDA #$1B STA $D011
        0xAE, 0x12, 0xD0,                    // w: LDX $D012
        0xEC, 0x12, 0xD0, 0xF0, 0xFB,        // x: CPX $D012 BEQ x
        0xAD, 0x12, 0xD0, 0x29, 0x07,        // LDA $D012 AND #7
        0x09, 0x18, 0x8D, 0x11, 0xD0,        // ORA #$18 STA $D011
        0x4C, 0x05, 0x0A,                    // JMP w
    };
    m.c64->writeRam(0x0A00, sizeof fli, fli);
    const uint8_t jmp[3] = {0x4C, 0x00, 0x0A};
    m.c64->writeRam(0x0900, 3, jmp);
    uint32_t rows = 0;
    for (int f = 0; f < 4; f++) {
        m.runTo(0x100, 0);
        rows = std::max(rows, m.vic.nextRowIndex / ScreenRecord::rowValues);
        m.c64->runUntil(0);
        m.renderFrame();
    }
    EXPECT_GT(rows, 190u) << "a row fetch on nearly every display line";
    EXPECT_EQ(m.c64->screenRecord.droppedRows, 0u);
}

}  // namespace

namespace {

TEST(VicFetch, BadLineForcedInTheIdleStateAtCycle20FetchesThirtyThreeCharacters) {
    Machine m;
    uint32_t* ram = m.c64->ramCells;
    for (int i = 0; i < 1000; i++) {
        ram[0x0400 + i] = uint32_t((i * 3) & 0xFF);
        m.c64->colorRamCells[i] = uint32_t(i % 11);
    }
    m.write(0x18, 0x14);
    m.write(0x11, 0x1B);
    m.c64->runUntil(0);
    auto writeAt = [&](uint32_t line, uint32_t lc, uint32_t value) {
        m.runTo(line, lc - 8);
        const uint32_t now = line * 63 + lc;
        ASSERT_LT(m.c64->cycle, now);
        vicWriteHandlers[0x11](*m.c64, value, m.c64->eventcy - now);
    };
    // YSCROLL 0 in line $3A: no bad line at $3B, the idle state from $3A's cycle 57.
    writeAt(0x3A, 20, 0x18);
    m.runTo(0x3C, 5);
    ASSERT_EQ(m.vic.vicgfxenable, 0u);
    uint32_t previous[80];
    for (int i = 0; i < 80; i++) previous[i] = m.vic.currentRow()[i];
    uint32_t* gfx = &m.c64->screenRecord.half[m.vic.recordingHalf].gfxData[m.vic.gfxDmaDataLine];
    for (int c = 0; c < 40; c++) gfx[c] = 0x1234;
    const uint32_t vcbase = m.vic.viccharindex;
    writeAt(0x3C, 20, 0x1C);  // YSCROLL 4 matches line $3C
    EXPECT_EQ(m.vic.viccharindexadd, 33u);
    m.runTo(0x3C, 56);
    const uint32_t* row = m.vic.currentRow();
    for (int c = 0; c < 3; c++) EXPECT_EQ(row[c], 0xFFu) << c;
    for (int c = 3; c < 33; c++) {
        EXPECT_EQ(row[c], ((vcbase + uint32_t(c)) * 3) & 0xFF) << c;
        EXPECT_EQ(row[40 + c], (vcbase + uint32_t(c)) % 11) << c;
    }
    for (int c = 33; c < 40; c++) EXPECT_EQ(row[c], previous[c]) << c;
    m.runTo(0x3C, 60);
    for (int c = 0; c < 7; c++) EXPECT_EQ(gfx[c], 0x1234u) << "column " << c << " not recorded";
    for (int c = 7; c < 40; c++) EXPECT_NE(gfx[c], 0x1234u) << "column " << c << " recorded";
    EXPECT_EQ(m.vic.viccharindex, (vcbase + 33) & 0x3FF);
}

}  // namespace

// VIC-II registers through the machine's handlers: read masks, ignored
// writes, the raster registers, the clear-on-read collision registers and
// the interrupt latch and mask with CIA1 holding the line too.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "machine/c64.h"

namespace {

struct Vic {
    std::unique_ptr<C64> c64;
    // The seed sets the random start, and with it the cycle in which the
    // first frame start is reached: in the wrap step or after it.
    explicit Vic(uint32_t seed = uint32_t(std::time(nullptr))) : c64(std::make_unique<C64>(seed)) {
        const uint8_t reset[2] = {0x00, 0x09};
        c64->loadRom(0xFFFC, 2, reset);
        const uint8_t loop[3] = {0x4C, 0x00, 0x09};  // JMP *
        c64->writeRam(0x0900, 3, loop);
        c64->runUntil(0);
    }
    uint32_t left() const { return c64->eventcy - c64->cycle; }
    void write(uint32_t reg, uint32_t v) { vicWriteHandlers[reg < 0x2F ? reg : 47](*c64, v, left()); }
    // A read in the machine's current cycle, as the processor's would be.
    uint32_t read(uint32_t reg) {
        c64->cpu.parkedCountdown = left();
        return vicReadHandlers[reg < 0x2F ? reg : 47](*c64, 0xD000 + reg);
    }
    void runToLine(uint32_t line, uint32_t lineCycle = 20) {
        c64->runUntil(line * c64->cyclesLine + lineCycle);
    }
};

TEST(VicRegisters, ReadMasksAndIgnoredWrites) {
    for (uint32_t value : {0x00u, 0xFFu, 0x5Au}) {
        Vic v;
        v.runToLine(100);
        for (uint32_t reg = 0; reg < 0x40; reg++) {
            if (reg == 0x11 || reg == 0x12 || reg == 0x19) continue;  // raster and latch: below
            const uint32_t before = v.read(reg);
            v.write(reg, value);
            const uint32_t got = v.read(reg);
            uint32_t want = value;
            if (reg == 0x13 || reg == 0x14) want = before;      // light pen: read only
            else if (reg == 0x1E || reg == 0x1F) want = 0;      // collisions: read only
            else if (reg == 0x16) want = value | 0xC0;
            else if (reg == 0x18) want = value | 0x01;
            else if (reg == 0x1A) want = (value & 0x0F) | 0xF0;
            else if (reg >= 0x20 && reg <= 0x2E) want = value | 0xF0;
            else if (reg >= 0x2F) want = 0xFF;
            EXPECT_EQ(got, want) << "register $D0" << std::hex << reg << " value " << value;
        }
        EXPECT_EQ(v.read(0x19) & 0x70, 0x70u);
    }
}

TEST(VicRegisters, RasterRegistersOnLine300) {
    Vic v;
    v.runToLine(300);
    EXPECT_EQ(v.c64->vic.vicRaster, 300u);
    EXPECT_EQ(v.read(0x11) & 0x80, 0x80u);
    EXPECT_EQ(v.read(0x12), 44u);
    v.runToLine(200);
    EXPECT_EQ(v.read(0x11) & 0x80, 0u);
    EXPECT_EQ(v.read(0x12), 200u);
}

TEST(VicRegisters, CompareWrittenToTheCurrentLineLatchesAtOnceButOnlyWhenChanged) {
    Vic v;
    v.runToLine(0x90);
    v.write(0x19, 0xFF);
    v.write(0x12, 0x90);
    EXPECT_EQ(v.c64->vic.regs[0x19] & 1, 1u);
    v.write(0x19, 0x01);
    EXPECT_EQ(v.c64->vic.regs[0x19] & 1, 0u);
    v.write(0x12, 0x90);  // unchanged value: nothing
    EXPECT_EQ(v.c64->vic.regs[0x19] & 1, 0u);
}

TEST(VicRegisters, LatchAndMaskWithCia1HoldingTheLine) {
    Vic v;
    v.runToLine(0x50);
    v.write(0x12, 0x50);  // latch bit 0 now
    ASSERT_EQ(v.c64->vic.regs[0x19] & 1, 1u);
    EXPECT_EQ(v.c64->vic.interruptLine, 0u) << "masked";
    v.write(0x1A, 0x01);  // unmasking raises the line
    EXPECT_EQ(v.read(0x19), 0xF1u);
    EXPECT_EQ(v.c64->vic.interruptLine, 1u);
    EXPECT_EQ(v.c64->cpu.irq, 1u);

    v.c64->cia1.interruptLine = 1;  // CIA1 requests too
    v.write(0x19, 0xFF);
    EXPECT_EQ(v.read(0x19), 0x70u);
    EXPECT_EQ(v.c64->vic.interruptLine, 0u);
    EXPECT_EQ(v.c64->cpu.irq, 1u) << "the line stays asserted for CIA1";
    v.c64->cia1.interruptLine = 0;

    v.write(0x12, 0x51);
    v.write(0x12, 0x50);
    v.write(0x19, 0xFF);
    EXPECT_EQ(v.c64->cpu.irq, 0u);
    // Masking a pending latch bit releases the line, unmasking raises it again.
    v.write(0x1A, 0x00);
    v.write(0x12, 0x52);
    v.write(0x12, 0x50);
    EXPECT_EQ(v.c64->vic.interruptLine, 0u);
    v.write(0x1A, 0x01);
    EXPECT_EQ(v.c64->vic.interruptLine, 1u);
    v.write(0x1A, 0x00);
    EXPECT_EQ(v.c64->vic.interruptLine, 0u);
    EXPECT_EQ(v.read(0x19) & 0x80, 0u);
}

// Two sprites at the same place over a text screen.
struct Sprites : Vic {
    explicit Sprites(uint32_t seed = uint32_t(std::time(nullptr))) : Vic(seed) {
        uint32_t* ram = c64->ramCells;
        for (int i = 0; i < 64; i++) ram[0x2000 + i] = 0xFF;   // block $80: solid
        for (int i = 0; i < 64; i++) ram[0x2040 + i] = 0x00;   // block $81: empty
        ram[0x07F8] = 0x80;
        ram[0x07F9] = 0x80;
        write(0x18, 0x14);        // screen $0400, characters $1000 (ROM image, zero here)
        write(0x11, 0x1B);
        write(0x00, 100);
        write(0x01, 100);
        write(0x02, 100);
        write(0x03, 100);
        write(0x15, 0x03);
    }
    // What collision register reg latches in a frame of its own: one frame to
    // settle, the read that clears it, one frame more.
    uint32_t collisionsOfNextFrame(uint32_t reg) {
        c64->runUntil(0);
        read(reg);
        c64->runUntil(0);
        return read(reg);
    }
};

TEST(VicRegisters, SpriteSpriteCollisionClearsOnReadAndLatchesOncePerRead) {
    Sprites s;
    s.c64->runUntil(0);
    s.c64->runUntil(0);
    EXPECT_EQ(s.c64->vic.regs[0x19] & 4, 4u);
    EXPECT_EQ(s.read(0x1E), 0x03u);
    EXPECT_EQ(s.read(0x1E), 0x00u) << "cleared by the read";
    s.write(0x19, 0x04);
    s.c64->runUntil(0);
    EXPECT_EQ(s.c64->vic.regs[0x19] & 4, 4u) << "raised again after the read";
    s.write(0x19, 0x04);
    s.c64->runUntil(0);
    EXPECT_EQ(s.c64->vic.regs[0x19] & 4, 0u) << "no second latch without a read";
    EXPECT_EQ(s.read(0x1E), 0x03u);
}

TEST(VicRegisters, NoCollisionBetweenSpritesApartOrEmpty) {
    Sprites s;
    s.write(0x02, 200);
    s.c64->runUntil(0);
    s.c64->runUntil(0);
    EXPECT_EQ(s.read(0x1E), 0u);
    s.c64->ramCells[0x07F9] = 0x81;  // sprite 1 transparent, back at the same x
    s.write(0x02, 100);
    s.c64->runUntil(0);
    s.c64->runUntil(0);
    EXPECT_EQ(s.read(0x1E), 0u);
}

TEST(VicRegisters, ExpandedSpritesCollideAcrossTheirSecondWord) {
    Sprites s;
    // Sprite 0 x-expanded and sprite 1 40 pixels to its right: only the
    // expanded sprite's pixels 40-47 can meet sprite 1.
    s.write(0x1D, 0x01);
    s.write(0x02, 140);
    s.c64->runUntil(0);
    s.c64->runUntil(0);
    EXPECT_EQ(s.read(0x1E), 0x03u);
    s.write(0x02, 148);
    EXPECT_EQ(s.collisionsOfNextFrame(0x1E), 0u);
}

TEST(VicRegisters, SpriteBackgroundCollisionNeedsForegroundPixels) {
    Sprites s;
    s.write(0x15, 0x01);
    uint32_t* ram = s.c64->ramCells;
    s.write(0x18, 0x18);  // characters at $2000: code $20 empty, $21 solid
    for (int i = 0; i < 8; i++) {
        ram[0x2100 + i] = 0x00;
        ram[0x2108 + i] = 0xFF;
    }
    for (int i = 0; i < 1000; i++) ram[0x0400 + i] = 0x20;
    s.c64->runUntil(0);
    s.c64->runUntil(0);
    EXPECT_EQ(s.read(0x1F), 0u);
    for (int i = 0; i < 1000; i++) ram[0x0400 + i] = 0x21;
    s.c64->runUntil(0);
    s.c64->runUntil(0);
    EXPECT_EQ(s.read(0x1F), 0x01u);
    EXPECT_EQ(s.c64->vic.regs[0x19] & 2, 2u);
    // Over the border (x 0: pixel 104) nothing collides.
    s.write(0x00, 0);
    EXPECT_EQ(s.collisionsOfNextFrame(0x1F), 0u);
}

}  // namespace

namespace {

TEST(VicRegisters, FetchSlotPixelsCountAsOpaqueForCollisions) {
    Sprites s;
    uint32_t* ram = s.c64->ramCells;
    for (int i = 0; i < 64; i++) ram[0x2040 + i] = 0x00;  // block $81: empty
    ram[0x07FB] = 0x81;                                   // sprite 3: empty data
    ram[0x07FC] = 0x80;                                   // sprite 4: solid
    s.write(0x15, 0x18);
    // Both at x 400 + 4: line pixels 4-27; sprite 3's fetch slot is pixels 0-15.
    s.write(0x10, 0x18);
    s.write(0x06, 144);
    s.write(0x07, 100);
    s.write(0x08, 144);
    s.write(0x09, 100);
    s.c64->runUntil(0);
    s.c64->runUntil(0);
    EXPECT_EQ(s.read(0x1E), 0x18u);
    // Away from the slot (x 100) the empty sprite collides with nothing.
    s.write(0x10, 0x00);
    s.write(0x06, 100);
    s.write(0x08, 100);
    EXPECT_EQ(s.collisionsOfNextFrame(0x1E), 0u);
}

TEST(VicRegisters, IdleLinesGiveNoBackgroundCollisions) {
    Sprites s;
    s.write(0x15, 0x01);
    s.write(0x11, 0x0B);  // display disabled: idle state all frame
    s.c64->ramCells[0x3FFF] = 0xFF;  // the idle graphics are all foreground bits
    s.c64->runUntil(0);
    EXPECT_EQ(s.collisionsOfNextFrame(0x1F), 0u);
}

}  // namespace

namespace {

void collidesAtTheFirstOverlappingPixel(Sprites& s) {
    s.write(0x1A, 0x04);
    s.runToLine(100);
    s.read(0x1E);
    s.write(0x19, 0xFF);
    const uint32_t line = 101 * s.c64->cyclesLine;
    s.c64->runUntil(line + 5);
    EXPECT_EQ(s.c64->vic.collisionCy, line + 26);
    EXPECT_EQ(s.c64->vic.interruptLine, 0u);
    EXPECT_EQ(s.c64->vic.regs[0x19] & 4, 0u);
    s.c64->runUntil(line + 30);
    EXPECT_EQ(s.c64->vic.interruptLine, 1u);
    EXPECT_EQ(s.c64->vic.regs[0x19] & 0x84, 0x84u);
    EXPECT_EQ(s.c64->vic.regs[0x1E], 0x03u);
    // A read in the middle of the overlap: the rest of it sets the bits
    // again and raises the latch once more.
    s.write(0x19, 0xFF);
    s.c64->runUntil(line + 63 + 26);  // at most two cycles on: before pixel 224
    EXPECT_EQ(s.read(0x1E), 0x03u);
    s.c64->runUntil(line + 63 + 40);
    EXPECT_EQ(s.c64->vic.regs[0x1E], 0x03u);
    EXPECT_EQ(s.c64->vic.regs[0x19] & 4, 4u);
}

// The latch bit and the interrupt come with the first overlapping pixel,
// not at the line's end: sprites 0 and 1 at x 100 meet from line pixel 204,
// the group seen from line cycle 26 on. The sprites are switched on in the
// frame's first cycle; from some seeds that is still the wrap step, when the
// last line is counted but the new frame's sprite starts are what a write
// can reach.
TEST(VicRegisters, SpriteCollisionRaisesItsInterruptAtTheFirstOverlappingPixel) {
    bool wrapStepSeen = false;
    for (uint32_t seed = 1; seed <= 64; seed++) {
        SCOPED_TRACE(seed);
        Sprites s(seed);
        wrapStepSeen |= s.c64->vic.inWrapStep();
        collidesAtTheFirstOverlappingPixel(s);
    }
    EXPECT_TRUE(wrapStepSeen) << "no seed wrote in the wrap step";
}

}  // namespace

namespace {

// The invalid modes show black but still fetch (with ECM, address bits 9
// and 10 read 0) and collide like the mode without ECM: bitmap bytes of
// $FF everywhere give a sprite-background collision in ECM+BMM (and ECM +
// BMM + MCM); in ECM+MCM text, characters 0-63 of $2000 do.
TEST(VicRegisters, InvalidModesStillCollideWithTheirFetchedGraphics) {
    struct Case {
        uint32_t d011, d016, expected;
    };
    for (const Case& k : {Case{0x7B, 0x08, 1}, Case{0x7B, 0x18, 1}, Case{0x5B, 0x18, 1}}) {
        Sprites s;
        s.write(0x15, 0x01);
        s.write(0x18, 0x18);  // characters or bitmap at $2000
        uint32_t* ram = s.c64->ramCells;
        for (int i = 0; i < 0x2000; i++) ram[0x2000 + i] = 0x00;
        // What the ECM fetch reads: bitmap offsets with bits 9-10 clear, or
        // characters 0-63; code $C1 in text reads character 1.
        for (int i = 0; i < 0x2000; i++)
            if (!(i & 0x600)) ram[0x2000 + i] = 0xFF;
        for (int i = 0; i < 1000; i++) {
            ram[0x0400 + i] = 0xC1;
            s.c64->colorRamCells[i] = 9;
        }
        s.write(0x16, k.d016);
        s.write(0x11, k.d011);
        EXPECT_EQ(s.collisionsOfNextFrame(0x1F), k.expected) << std::hex << k.d011 << " " << k.d016;
    }
}

}  // namespace

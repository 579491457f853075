// The drive's memory as its processor and the monitor see it: the power-on
// RAM pattern, the mirror, unmapped areas, ROM and the extra areas of the
// ROM set (clipped to 64 KB), the side-effect-free peek, the RAM-only poke,
// and the register block.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/drive_clock.h"

using drivetest::DriveClock;

namespace {

TEST(DriveMemory, PowerOnFillsRamInRunsOf64AndResetKeepsIt) {
    DriveClock c;
    for (uint32_t a = 0; a < 0x800; a++)
        ASSERT_EQ(c.d.cpu.memory[a], (a / 64) % 2 ? 0x00 : 0xFF) << a;
    // Cell $0123 is in run 291 / 64 = 4, an even one filled with $FF. $5A is neither fill value,
    // so the two checks tell a kept cell from a refilled one.
    c.d.cpu.memory[0x0123] = 0x5A;
    c.d.reset();
    EXPECT_EQ(c.d.cpu.memory[0x0123], 0x5A);
    c.d.powerOn();
    EXPECT_EQ(c.d.cpu.memory[0x0123], 0xFF);
}

TEST(DriveMemory, ProcessorStartsAtTheRomsResetVector) {
    DriveClock c;
    const uint8_t vector[] = {0x34, 0xEA};
    // The vector is stored low byte first, so $34 at $FFFC and $EA at $FFFD give $EA34.
    c.d.loadRom(0xFFFC, 2, vector);
    c.d.reset();
    CpuRegisters r = c.regs();
    EXPECT_EQ(r.PC, 0xEA34);
    EXPECT_EQ(r.SP, 0xFF);
    // $34 is the interrupt disable flag (bit 2) plus bits 4 and 5.
    EXPECT_EQ(r.SR, 0x34);
    EXPECT_EQ(r.A | r.X | r.Y, 0);
}

TEST(DriveMemory, MirrorUnmappedAndRom) {
    DriveClock c;
    c.write(0x0800, 0x42, 10);
    EXPECT_EQ(c.d.cpu.memory[0x0000], 0x42) << "$0800 is $0000";
    EXPECT_EQ(c.read(0x0FFF, 11), c.d.cpu.memory[0x07FF]);
    // The first and last address of each unmapped area: a write must leave the cell behind it
    // alone, and a read gives 0.
    for (uint32_t a : {0x1000u, 0x17FFu, 0x2000u, 0xBFFFu}) {
        c.write(a, 0x99, 12);
        EXPECT_EQ(c.read(a, 13), 0u) << a;
        EXPECT_EQ(c.d.cpu.memory[a], 0u) << a;
    }
    const uint8_t rom[] = {0x11};
    c.d.loadRom(0xC000, 1, rom);
    c.write(0xC000, 0x22, 14);
    EXPECT_EQ(c.read(0xC000, 15), 0x11u);
}

TEST(DriveMemory, RomOf24KbAndAreasOfTheRomSet) {
    DriveClock c;
    std::vector<uint8_t> rom(0x6000, 0xA5);
    c.d.loadRom(0x10000 - 0x6000, 0x6000, rom.data());
    EXPECT_EQ(c.read(0xA000, 10), 0u) << "below $C000 unmapped until a record says ROM";
    // Each record is a kind (1 ROM, 0 RAM), a start and a length. The third covers $1800-$1FFF and
    // so both VIAs. The first only retags $A000: the bytes loaded above become readable without
    // loading them again.
    const MemoryExpansionRecord areas[] = {
        {1, 0xA000, 0x2000}, {0, 0x8000, 0x2000}, {0, 0x1800, 0x0800}, {7, 0x0000, 0x100}};
    c.d.setMemoryExpansion(areas, 4);
    c.d.reset();
    EXPECT_EQ(c.read(0xA000, 10), 0xA5u);
    c.write(0x8000, 0x31, 11);
    EXPECT_EQ(c.read(0x8000, 12), 0x31u) << "a RAM area";
    c.write(0x1800, 0x77, 13);
    EXPECT_EQ(c.read(0x1800, 14), 0x77u) << "the VIAs replaced by RAM";
    EXPECT_EQ(c.d.tagMap[0x1C0D], DriveTagRam);
    EXPECT_EQ(c.d.tagMap[0x0000], DriveTagRam) << "an unknown kind is ignored";
}

// Oversized or misplaced input never writes outside the 64 KB of cells or
// the 65,792 tags.
TEST(DriveMemory, OversizedRomAndAreasAreClipped) {
    DriveClock c;
    std::vector<uint8_t> rom(0x10000 + 0x4000);
    // Each byte holds bits 8-15 of its offset, so a cell shows which part of the image it came
    // from. The image starts at -$4000: cell $0000 gets offset $4000 ($40), and cell $FFFF gets
    // offset $13FFF ($3F).
    for (size_t i = 0; i < rom.size(); i++)
        rom[i] = uint8_t(i >> 8);
    c.d.loadRom(0x10000 - int(rom.size()), int(rom.size()), rom.data());
    EXPECT_EQ(c.d.cpu.memory[0x0000], 0x40) << "the last 64 KB";
    EXPECT_EQ(c.d.cpu.memory[0xFFFF], 0x3F);
    // Only 16 of the 256 bytes fit. Offset $0F lands on $FFFF and replaces the $3F there with $00.
    c.d.loadRom(0xFFF0, 0x100, rom.data());
    EXPECT_EQ(c.d.cpu.memory[0xFFFF], 0x00);
    // One area runs past the end, one starts below 0 so that only its upper half, $0000-$00FF,
    // counts, and one lies wholly outside.
    const MemoryExpansionRecord areas[] = {{0, 0xF000, 0x20000}, {1, -0x100, 0x200}, {0, 0x20000, 5}};
    c.d.setMemoryExpansion(areas, 3);
    c.d.reset();
    EXPECT_EQ(c.d.tagMap[0xFFFF], DriveTagRam);
    EXPECT_EQ(c.d.tagMap[0x10000], DriveTagWrap) << "the area past $FFFF stays the wrap";
    EXPECT_EQ(c.d.tagMap[0x00FF], DriveTagRom);
    EXPECT_EQ(c.d.tagMap[0x0100], DriveTagRam);
}

TEST(DriveMemory, PeekHasNoSideEffectsAndPokeWritesOnlyRam) {
    DriveClock c;
    // The write to $1805 at cycle 21 starts timer 1 from 10, so it has underflowed and set its
    // flag well before cycle 40.
    c.write(0x1804, 10, 20);
    c.write(0x1805, 0, 21);
    c.advanceTo(40);
    ASSERT_TRUE(c.d.vias[0].regs[ViaIfr] & ViaFlagTimer1);
    c.d.cpu.memory[0x0000] = 0x12;
    c.d.cpu.memory[0xFFFF] = 0x34;
    uint8_t out[2];
    c.d.peekMemory(0x0800, 1, out);
    EXPECT_EQ(out[0], 0x12);
    // The peeked counter follows the drive's current cycle: set back to 25, it gives 21 + 10 + 1 -
    // 25 = 7. A processor read of $1804 would also clear the timer 1 flag, which the peek must
    // leave set.
    c.d.cycle = 25;
    c.d.peekMemory(0x1804, 1, out);
    EXPECT_EQ(out[0], 21 + 10 + 1 - 25);
    EXPECT_TRUE(c.d.vias[0].regs[ViaIfr] & ViaFlagTimer1) << "the peek cleared nothing";
    c.d.peekMemory(0x1000, 1, out);
    EXPECT_EQ(out[0], 0);
    // A peek of two bytes from $FFFF wraps round to $0000 for the second.
    c.d.peekMemory(0xFFFF, 2, out);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
    const uint8_t v = 0x66;
    // ROM, the RAM mirror and a VIA register all ignore a poke. The mirror can be peeked, but RAM
    // is poked only at its own addresses.
    for (int a : {0xC000, 0x0800, 0x1800}) {
        uint8_t before[1];
        c.d.peekMemory(a, 1, before);
        c.d.pokeMemory(a, 1, &v);
        uint8_t after[1];
        c.d.peekMemory(a, 1, after);
        EXPECT_EQ(after[0], before[0]) << a;
    }
    c.d.pokeMemory(0x0010, 1, &v);
    EXPECT_EQ(c.d.cpu.memory[0x0010], 0x66);
}

TEST(DriveMemory, RegistersAndSwitches) {
    DriveClock c;
    CpuRegisters in;
    in.PC = 0x1234;
    in.A = 1;
    in.X = 2;
    in.Y = 3;
    in.SP = 0x80;
    in.SR = 0x00;
    c.d.setRegisters(in);
    CpuRegisters out;
    EXPECT_EQ(c.d.getRegisters(&out), &out);
    // Bits 4 and 5 read back as set even though SR was written as 0.
    EXPECT_EQ(out.SR, 0x30);
    EXPECT_EQ(out.PC, 0x1234);
    EXPECT_EQ(out.SP, 0x80);
    // SR was written with the interrupt disable flag clear, so interrupts are let through.
    EXPECT_EQ(c.d.cpu.irqUnmasked, 1u);
    c.d.setWriteProtect(1);
    EXPECT_EQ(c.d.isWriteProtected(), 1);
    c.d.seekDirectoryTrack();
    // In the drive's job queue, $04 is the job byte of buffer 4, and that buffer's track and
    // sector are at $06 + 2 * 4 = $0E and $0F.
    EXPECT_EQ(c.d.cpu.memory[0x0004], 0xB0);
    EXPECT_EQ(c.d.cpu.memory[0x000E], 18);
    EXPECT_EQ(c.d.cpu.memory[0x000F], 0);
}

}  // namespace

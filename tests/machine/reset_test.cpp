// System modes, the two resets, the RAM patterns, the random start cycle and
// the drive count.
#include <gtest/gtest.h>

#include <memory>

#include "machine/c64.h"

namespace {

// Sets up whole C64 machines through their setters and resets, then reads the outcome straight
// from their fields. Each test builds its own machine on the heap, but most loops reuse one for
// all their cases, so a case starts from what the one before left behind. A RAM pattern is only
// chosen by its setter and takes effect at the next hardReset(). A reset leaves a request for the
// processor, so a test that runs its own code withdraws that request first.
std::unique_ptr<C64> machine() {
    return std::make_unique<C64>();
}

}  // namespace

TEST(SystemModes, TimingOfEachMode) {
    struct Case {
        SystemMode mode;
        uint32_t line, lines, frame, freq, drive;
    };
    // A frame is line times lines, 63 * 312 = 19656. The last column is how many cycles the 1 MHz
    // drive makes in that time, fraction dropped: 19656 * 1000000 / 985248 = 19950.
    const Case cases[] = {
        {0, 63, 312, 19656, 985248, 19950},
        {1, 65, 263, 17095, 1022727, 16715},
        {2, 64, 262, 16768, 1022727, 16395},
    };
    auto c64 = machine();
    for (const Case& c : cases) {
        c64->setSystemMode(c.mode);
        EXPECT_EQ(c64->getSystemMode(), c.mode);
        EXPECT_EQ(c64->cyclesLine, c.line);
        EXPECT_EQ(c64->linesFrame, c.lines);
        EXPECT_EQ(uint32_t(c64->getCyclesPerFrame()), c.frame);
        EXPECT_EQ(uint32_t(c64->getSystemFrequency()), c.freq);
        EXPECT_EQ(c64->cycles1541, c.drive);
        EXPECT_EQ(c.frame, c.line * c.lines);
        EXPECT_EQ(c64->sid.clockHz, int(c.freq));
    }
}

TEST(SystemModes, UnknownModeIsStoredAsPal) {
    auto c64 = machine();
    // Starting from another mode shows that the first bad value really switches to PAL instead of
    // leaving the mode alone.
    c64->setSystemMode(1);
    for (SystemMode bad : {3, 7, -1, 255}) {
        c64->setSystemMode(bad);
        EXPECT_EQ(c64->getSystemMode(), SystemModePal) << bad;
        EXPECT_EQ(c64->getCyclesPerFrame(), 19656);
    }
}

TEST(SystemModes, FramesRunInEveryMode) {
    for (SystemMode mode : {0, 1, 2}) {
        auto c64 = machine();
        c64->setSystemMode(mode);
        c64->hardReset();
        // The reset just raised this request; left pending, it would take the processor away from
        // the program placed below.
        c64->cpu.requests &= ~uint32_t(RequestReset);
        for (uint32_t a = 0x2000; a < 0x2003; a++)
            c64->ramCells[a] = (uint8_t[]){0x4C, 0x00, 0x20}[a - 0x2000];   // JMP $2000
        c64->cpu.setRegisters(0, 0, 0, 0x24, 0xFF, 0x2000);
        uint32_t frames = c64->frameCounter;
        for (int f = 0; f < 5; f++) {
            // Cycle 0 has already passed, so the run goes on into the next frame. The first round
            // may be short, as hardReset() starts at a random cycle, yet it counts as a frame.
            uint32_t at = c64->runUntil(0);
            // The run may go a few cycles past its target, hence a bound instead of an exact 0.
            EXPECT_LT(at, 8u) << "mode " << mode;     // the frame's first cycles
        }
        EXPECT_EQ(c64->frameCounter, frames + 5) << "mode " << mode;
        // Half a frame, then the rest.
        c64->runUntil(c64->cyclesFrame / 2);
        // The target lies ahead in the current frame (9828 in PAL), so no frame boundary is
        // crossed and the counter stands still.
        EXPECT_EQ(c64->frameCounter, frames + 5);
        EXPECT_GE(c64->cycle, c64->cyclesFrame / 2);
    }
}

TEST(Resets, RamPatterns) {
    struct Probe {
        uint32_t address;
        uint32_t value;
    };
    struct Case {
        int pattern;
        Probe probes[6];
    };
    // Pattern 0 alternates 64-byte blocks: $003F is still 0xFF, $0040 is 0x00. Pattern 1
    // alternates single bytes. In pattern 2 the order flips between $0100 and $0110. Pattern 3 is
    // all zero.
    const Case cases[] = {
        {0, {{0x0002, 0xFF}, {0x003F, 0xFF}, {0x0040, 0x00}, {0x007F, 0x00}, {0x0080, 0xFF}, {0xFFC0, 0x00}}},
        {1, {{0x0002, 0x00}, {0x0003, 0xFF}, {0x1000, 0x00}, {0x1001, 0xFF}, {0xFFFE, 0x00}, {0xFFFF, 0xFF}}},
        {2, {{0x0010, 0xFF}, {0x0011, 0x00}, {0x0100, 0xFF}, {0x0101, 0x00}, {0x0110, 0x00}, {0x0111, 0xFF}}},
        {3, {{0x0002, 0x00}, {0x0080, 0x00}, {0x8000, 0x00}, {0xFFFF, 0x00}, {0x1234, 0x00}, {0x0003, 0x00}}},
    };
    auto c64 = machine();
    for (const Case& c : cases) {
        c64->setResetMemoryPattern(c.pattern);
        c64->hardReset();
        for (const Probe& p : c.probes)
            EXPECT_EQ(c64->ramCells[p.address], p.value)
                << "pattern " << c.pattern << " at $" << std::hex << p.address;
        // The two cells under the processor port are cleared whatever the pattern; pattern 0 would
        // otherwise put 0xFF there. The probes therefore start at $0002.
        EXPECT_EQ(c64->ramCells[0], 0u);
        EXPECT_EQ(c64->ramCells[1], 0u);
    }
    // Any other pattern leaves RAM as it is.
    c64->ramCells[0x4000] = 0x5A;
    // The cell is set after the last patterned reset, so only the reset with pattern 9 could
    // change it.
    c64->setResetMemoryPattern(9);
    c64->hardReset();
    EXPECT_EQ(c64->ramCells[0x4000], 0x5Au);
}

TEST(Resets, ColourRamHoldsFourBitsAfterEveryPattern) {
    auto c64 = machine();
    for (int pattern = 0; pattern < 4; pattern++) {
        c64->setResetMemoryPattern(pattern);
        c64->hardReset();
        // Patterns that fill with 0xFF must be cut to the low nibble, since a colour cell has four
        // bits.
        for (int n = 0; n < MemoryMap::colorRamSize; n++)
            ASSERT_LE(c64->colorRamCells[n], 0x0Fu) << "pattern " << pattern << " cell " << n;
    }
}

TEST(Resets, StartAtARandomCycleThatTheSeedRepeats) {
    auto c64 = machine();
    c64->seedRandom(RandomSource::networkSeed);
    c64->hardReset();
    uint32_t first = c64->cycle;
    // Seeding again rewinds the random sequence, so the next reset draws the same start cycle.
    c64->seedRandom(RandomSource::networkSeed);
    c64->hardReset();
    EXPECT_EQ(c64->cycle, first);
    uint32_t differ = 0;
    for (int i = 0; i < 8; i++) {
        c64->hardReset();
        EXPECT_LT(c64->cycle, c64->cyclesFrame);
        // Adds 1 for each start cycle unlike the first. A single draw may repeat by chance, so one
        // difference in eight is enough.
        differ += c64->cycle != first;
    }
    EXPECT_GT(differ, 0u);
}

TEST(Resets, LeaveTheProcessorAndPortInTheirStartState) {
    auto c64 = machine();
    // Spoils the state beforehand, so that the values checked after the hard reset must come from
    // the reset itself.
    c64->cpu.mode = ModeJammed;
    c64->cpu.irq = 1;
    c64->processorPort = 0x30;
    for (bool hard : {true, false}) {
        if (hard)
            c64->hardReset();
        else
            c64->softReset();
        // The reset only asks for the processor's reset sequence, which is still outstanding
        // because nothing has run yet.
        EXPECT_EQ(c64->cpu.requests & RequestReset, uint32_t(RequestReset));
        EXPECT_EQ(c64->cpu.mode, 0u);
        EXPECT_EQ(c64->cpu.irq, 0u);
        EXPECT_EQ(c64->cpu.nmiArmed, 1u);
        // With every port line an input, bits 0-2 and 4 read high through their pull-ups: 0x07 |
        // 0x10 = 0x17. The same value picks the map in row 3 of the table.
        EXPECT_EQ(c64->getProcessorPort(), 0x17);
        EXPECT_EQ(c64->mos6510ddr, 0u);
        EXPECT_EQ(c64->memory.currentMap, c64->MemoryConfigTable[3][0x17]);
        // Both resets restart the frame count at 1, so the second round sees 1 again.
        EXPECT_EQ(c64->frameCounter, 1u);
    }
}

TEST(Resets, SoftResetKeepsRam) {
    auto c64 = machine();
    c64->ramCells[0x1234] = 0x42;
    c64->softReset();
    EXPECT_EQ(c64->ramCells[0x1234], 0x42u);
    // Pattern 3 fills with zero, so the 0x42 that outlived the soft reset must now be gone.
    c64->setResetMemoryPattern(3);
    c64->hardReset();
    EXPECT_EQ(c64->ramCells[0x1234], 0u);
}

TEST(Drives, CountIsClampedToOneToFour) {
    struct Case {
        int asked, kept;
    };
    // The counts rise and fall on the same machine, so drives are added as well as removed: 4
    // after -5 adds three, 2 after 9 drops two.
    const Case cases[] = {{3, 3}, {1, 1}, {0, 1}, {-5, 1}, {4, 4}, {9, 4}, {2, 2}};
    auto c64 = machine();
    for (const Case& c : cases) {
        c64->setDriveCount(c.asked);
        EXPECT_EQ(c64->getDriveCount(), c.kept) << c.asked;
        // Drives fill the array from the front without gaps, and a slot from the count upwards is
        // null.
        for (int i = 0; i < C64::maxDrives; i++)
            EXPECT_EQ(c64->drive[i] != nullptr, i < c.kept) << c.asked << " drive " << i;
    }
}

TEST(Drives, StartWithOneDriveAndReleasedLines) {
    auto c64 = machine();
    EXPECT_EQ(c64->getDriveCount(), 1);
    EXPECT_EQ(c64->getDriveEmulation(), 1);
    EXPECT_EQ(c64->getParallelCable(), 1);
    // A released line reads as 1, so 0xFF means that nobody pulls the bus low.
    EXPECT_EQ(c64->serialBus.serC64In, 0xFFu);
    for (uint32_t line : c64->serialBus.serC1541Out)
        EXPECT_EQ(line, 0xFFu);
    EXPECT_EQ(c64->parallelCable.parC64In, 0xFFu);
    // Switching the link swaps CIA2's port handlers; a frame still runs.
    c64->setDriveEmulation(0);
    // Both links are off for one frame and on again for the next, then with a second drive
    // attached.
    c64->setParallelCable(0);
    c64->runUntil(0);
    c64->setDriveEmulation(1);
    c64->setParallelCable(1);
    c64->setDriveCount(2);
    c64->runUntil(0);
    // Holds only if no bit above the low eight is set after the switching.
    EXPECT_EQ(c64->serialBus.serC64In & 0xFF, c64->serialBus.serC64In);
}

// The RAM expansion unit: the four transfer types with their cycle costs,
// length 0, the $FF00 start, autoload, status, sizes, DMA into I/O, and the
// checked state restore.
#include <gtest/gtest.h>

#include <vector>

#include "machine/reu/reu.h"
#include "tests/support/machine_clock.h"

namespace {

// Drives the RAM expansion unit through its registers at $DF00-$DF0A on a clocked machine and
// compares memory, status and cycle numbers afterwards. A transfer test calls setup for addresses
// and length, then run, which writes the command, works off the earlier events and executes the
// transfer's own event; the long and the $FF00 transfers step the clock themselves. Their times
// count from B, so expected cycles read as offsets from it. The other tests resize, switch off,
// restore or load the unit, starting from the enabled one the fixture provides.
constexpr uint32_t B = 300;

struct ReuTest : ::testing::Test {
    MachineClock clock;
    // Members are initialised in declaration order, so clock has to stay above the two references
    // that are bound through it.
    C64& m = *clock.m;
    Reu& reu = m.reu;
    void SetUp() override {
        m.reuSetEnabled(1);
        m.hardReset();                   // the cartridge's reset signal resets the REU
        clock.startFrame();
        // The low three bits set make the I/O area visible; with it banked out the writes to $DF00
        // and up would land in RAM.
        m.processorPort = 0x17;
    }
    // Sets up a transfer; returns the cycle after the command write.
    void setup(uint32_t t, uint32_t c64, uint32_t reuAddr, uint32_t len, uint32_t control = 0) {
        // The eight writes share cycle t because none of them is the command register $DF01, so
        // nothing starts here. A control of 0 lets both addresses advance.
        clock.write(t, 0xDF02, c64 & 0xFF);
        clock.write(t, 0xDF03, c64 >> 8);
        clock.write(t, 0xDF04, reuAddr & 0xFF);
        clock.write(t, 0xDF05, (reuAddr >> 8) & 0xFF);
        clock.write(t, 0xDF06, reuAddr >> 16);
        clock.write(t, 0xDF07, len & 0xFF);
        clock.write(t, 0xDF08, len >> 8);
        clock.write(t, 0xDF0A, control);
    }
    // Writes the command at cycle t and runs the transfer; returns the cycle
    // at which the processor resumes.
    uint32_t run(uint32_t t, uint32_t command) {
        // The transfer is due one cycle after the command. Events before that cycle are executed
        // first by hand, so that the next handler called is the one at t + 1.
        clock.write(t, 0xDF01, command);
        EXPECT_EQ(reu.cy, t + 1);
        clock.runTo(t);
        m.nextEvent();
        for (int n = 0; m.eventcy < t + 1; n++) {
            // A bound against an endless loop; the check of eventcy below then reports the
            // failure.
            if (n > 100000) break;
            m.cycle = m.eventcy;
            m.currentEventHandler(m);
        }
        EXPECT_EQ(m.eventcy, t + 1);
        m.cycle = t + 1;
        uint32_t d = m.currentEventHandler(m);
        EXPECT_EQ(reu.state, 0);
        // The handler returns the cycles left until the next event, so the processor's resume
        // cycle is that event's time minus d.
        return m.eventcy - d;
    }
};

TEST_F(ReuTest, TransfersTakeOneCyclePerByteAndTwoForASwap) {
    for (uint32_t i = 0; i < 10; i++) {
        m.ramCells[0x4000 + i] = 0x40 + i;
        reu.ram[0x100 + i] = 0x80 + i;
    }
    setup(B, 0x4000, 0x100, 10);
    // 0x92 is execute (bit 7), start without waiting for $FF00 (bit 4) and type 2, swap. Ten bytes
    // at two cycles each from B + 11 end at B + 31.
    EXPECT_EQ(run(B + 10, 0x92), B + 11 + 20) << "swap";
    for (uint32_t i = 0; i < 10; i++) {
        EXPECT_EQ(m.ramCells[0x4000 + i], 0x80 + i);
        EXPECT_EQ(reu.ram[0x100 + i], 0x40 + i);
    }
    setup(B + 100, 0x4000, 0x200, 10);
    EXPECT_EQ(run(B + 110, 0x90), B + 111 + 10) << "stash";
    EXPECT_EQ(reu.ram[0x200], 0x80);
    // Cleared first, so that the 0x89 expected in $5009 (0x80 + 9, the last byte) can only come
    // from the fetch.
    for (uint32_t i = 0; i < 10; i++) m.ramCells[0x5000 + i] = 0;
    setup(B + 200, 0x5000, 0x200, 10);
    EXPECT_EQ(run(B + 210, 0x91), B + 211 + 10) << "fetch";
    EXPECT_EQ(m.ramCells[0x5009], 0x89u);
    EXPECT_EQ(clock.read(B + 230, 0xDF00) & 0x40, 0x40u) << "end of block";
    EXPECT_EQ(clock.read(B + 231, 0xDF00) & 0x40, 0u) << "cleared by the read";
    EXPECT_EQ(clock.read(B + 232, 0xDF07), 1u) << "the length reads 1 at the end";
}

TEST_F(ReuTest, VerifyStopsAtTheFirstDifference) {
    for (uint32_t i = 0; i < 8; i++) m.ramCells[0x6000 + i] = reu.ram[0x300 + i] = i;
    m.ramCells[0x6005] = 0xEE;
    setup(B, 0x6000, 0x300, 8);
    // Bytes 0 to 5 are compared and byte 5 differs, so six cycles pass instead of eight.
    EXPECT_EQ(run(B + 10, 0x93), B + 11 + 6);
    // 0x60 is end of block (bit 6) together with verify error (bit 5).
    EXPECT_EQ(clock.read(B + 30, 0xDF00) & 0x60, 0x60u);
    EXPECT_EQ(clock.read(B + 31, 0xDF02), 0x06u) << "one past the differing byte";
    EXPECT_EQ(clock.read(B + 32, 0xDF04), 0x06u);
}

TEST_F(ReuTest, LengthZeroMovesAWholeBankAndWrapsTheC64Address) {
    // Length 0 stands for 65536 bytes. The last one comes from $8000 + $FFFF, which wraps to
    // $7FFF, and the bank is cleared so that both marks must have been moved.
    for (uint32_t a = 0; a < 0x10000; a++) reu.ram[a] = 0;
    m.ramCells[0x8000] = 0x5A;
    m.ramCells[0x7FFF] = 0xA5;
    setup(B, 0x8000, 0x0000, 0);
    clock.write(B + 10, 0xDF01, 0x90);
    // The map is changed only after the command, because $DF01 needs visible I/O. The field is set
    // directly here, so the current map has to be replaced along with it.
    m.processorPort = 0x14;                   // all RAM, no I/O in the way
    m.memory.currentMap = m.MemoryConfigTable[3][0x14];
    for (int n = 0; reu.state != 0; n++) {
        ASSERT_LT(n, 1000);
        // 65536 byte cycles span several frames, which is why run is not used: event times beyond
        // the frame need a new frame first.
        if (m.eventcy >= m.cyclesFrame) clock.startFrame();
        clock.runTo(m.eventcy);
    }
    EXPECT_EQ(reu.ram[0x0000], 0x5A);
    EXPECT_EQ(reu.ram[0xFFFF], 0xA5) << "C64 $7FFF after the wrap";
}

TEST_F(ReuTest, FF00TriggerStartsOneCycleAfterTheWriteWhichLandsInRam) {
    m.ramCells[0x4000] = 0x77;
    setup(B, 0x4000, 0x10, 1);
    // Without bit 4 the command only arms the unit, so its state stays 0 until $FF00 is written.
    clock.write(B + 5, 0xDF01, 0x80);                // execute on $FF00
    EXPECT_EQ(reu.state, 0);
    clock.write(B + 10, 0xFF00, 0x42);
    EXPECT_EQ(m.ramCells[0xFF00], 0x42u);
    EXPECT_EQ(reu.cy, B + 11);
    clock.runTo(B + 15);
    EXPECT_EQ(reu.ram[0x10], 0x77);
}

TEST_F(ReuTest, AutoloadRestoresTheRegistersAfterTheTransfer) {
    setup(B, 0x4000, 0x20010, 4);
    // 0xB0 adds the autoload bit 5 to a stash. Without it the four bytes would leave the addresses
    // at $4004 and $20014 and the length at 1.
    run(B + 10, 0xB0);
    EXPECT_EQ(clock.read(B + 20, 0xDF02), 0x00u);
    EXPECT_EQ(clock.read(B + 21, 0xDF03), 0x40u);
    EXPECT_EQ(clock.read(B + 22, 0xDF04), 0x10u);
    EXPECT_EQ(clock.read(B + 23, 0xDF06), 0x02u);
    EXPECT_EQ(clock.read(B + 24, 0xDF07), 0x04u);
}

TEST_F(ReuTest, FetchIntoColourRamAndVicRegistersGoesThroughTheirHandlers) {
    reu.ram[0x400] = 0xF7;
    setup(B, 0xD800, 0x400, 1);
    run(B + 10, 0x91);
    EXPECT_EQ(m.colorRamCells[0], 0x07u) << "colour RAM keeps the low nibble";
    reu.ram[0x500] = 0x05;
    setup(B + 50, 0xD020, 0x500, 1);
    run(B + 60, 0x91);
    // The border colour has four bits, so the upper half of the register is masked off.
    EXPECT_EQ(m.vic.regs[0x20] & 0x0F, 0x05u);
    reu.ram[0x600] = 0x21;
    setup(B + 100, 0xD400, 0x600, 1);
    run(B + 110, 0x91);
    EXPECT_EQ(m.sidCy, B + 111) << "the SID write happened at the step's cycle";
}

TEST_F(ReuTest, TransferFromIo2ReadsTheBusNotTheRegisters) {
    setup(B, 0xDF00, 0x700, 1, 0x80);
    // B + 11 is the cycle in which the single byte is read, one after the command at B + 10.
    uint32_t bus = m.vicBusByte(B + 11);
    run(B + 10, 0x90);
    EXPECT_EQ(reu.ram[0x700], bus);
}

TEST_F(ReuTest, SizeIsClampedAndSetsTheStatusBit) {
    // Sizes count 64 KB banks and are clamped to 2 to 256. Status bit 4 is clear for 2 and 4 banks
    // and set from 8 on; for 2 banks the mask is 0x1FFFF.
    struct Case { int asked, size; uint32_t bit4; } cases[] = {{1, 2, 0}, {8, 8, 0x10}, {300, 256, 0x10}, {4, 4, 0}};
    for (const Case& c : cases) {
        m.reuSetSize(c.asked);
        EXPECT_EQ(m.reuGetSize(), c.size);
        EXPECT_EQ(reu.mask, uint32_t(c.size) * 65536u - 1);
        EXPECT_EQ(reu.regs[0] & 0x10, c.bit4);
        EXPECT_TRUE(m.reuGetEnabled());
        reu.ram[uint32_t(c.size) * 65536u - 1] = 1;  // the whole memory exists
    }
}

TEST_F(ReuTest, SwitchingOffRestoresFF00AndI02) {
    // While the unit is on, $FF00 carries the I/O 2 tag even where the KERNAL is mapped, so that a
    // write there can start an armed transfer.
    EXPECT_EQ(m.tagMaps[6].tags[0xFF00], TagIo2);
    m.reuSetEnabled(0);
    EXPECT_EQ(m.tagMaps[6].tags[0xFF00], TagRom);
    EXPECT_EQ(m.tagMaps[0].tags[0xFF00], TagRam);
    EXPECT_EQ(reu.ram, nullptr);
}

TEST_F(ReuTest, RestoreChecksSizeStateAndImage) {
    uint8_t regs[32] = {};
    std::vector<uint8_t> image(4 * 65536, 0x33);
    // Three refusals, each with one bad value: 300 banks, transfer state 6 and an image of 1000
    // bytes for four banks. The first also shows that a refusal switches the unit off.
    EXPECT_EQ(reu.restoreState(1, 300, 0, regs, 0, 0, 0, 0xFFFF, image.data(), image.size()), 0);
    EXPECT_FALSE(m.reuGetEnabled());
    EXPECT_EQ(reu.restoreState(1, 4, 6, regs, 0, 0, 0, 0xFFFF, image.data(), image.size()), 0);
    EXPECT_EQ(reu.restoreState(1, 4, 0, regs, 0, 0, 0, 0xFFFF, image.data(), 1000), 0);
    EXPECT_EQ(reu.restoreState(1, 4, 0, regs, 0, 0, 0, 0xFFFF, image.data(), image.size()), 1);
    EXPECT_TRUE(m.reuGetEnabled());
    EXPECT_EQ(m.reuGetSize(), 4);
    EXPECT_EQ(reu.mask, 4u * 65536 - 1);
    EXPECT_EQ(reu.ram[4 * 65536 - 1], 0x33);
}

}  // namespace

namespace {

// Stored REU state comes from snapshot files: random values never crash,
// never leave memory of another size than the size taken.
TEST_F(ReuTest, RestoreOfRandomStateIsCheckedOrRefused) {
    // A fixed seed makes the sequence repeat, so a failing round can be reproduced.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    std::vector<uint8_t> image(3 * 65536, 0x11);
    for (int round = 0; round < 200; round++) {
        uint8_t regs[32];
        for (uint8_t& r : regs) r = uint8_t(next());
        // Sizes run from -100 to 499 and states from -3 to 8, so both sides of the accepted ranges
        // 2 to 256 and 0 to 5 are hit.
        int size = int(next() % 600) - 100;
        int32_t state = int32_t(next() % 12) - 3;
        size_t bytes = next() % 2 ? image.size() : size_t(next() % image.size());
        int ok = reu.restoreState(int(next() & 1), size, state, regs, next(), next(), next(),
                                  next() % 2 ? 0xFFFF : next() % 30000, image.data(), bytes);
        if (!ok) {
            EXPECT_FALSE(m.reuGetEnabled());
            continue;
        }
        EXPECT_GE(m.reuGetSize(), 2);
        EXPECT_LE(m.reuGetSize(), 256);
        EXPECT_EQ(reu.mask, uint32_t(m.reuGetSize()) * 65536u - 1);
        EXPECT_GE(reu.state, 0);
        EXPECT_LE(reu.state, 5);
        // Touches the last byte the mask can reach, which must lie inside the allocation. A
        // restore may also succeed with the unit off, and then there is no memory to touch.
        if (m.reuGetEnabled()) reu.ram[reu.mask] = 0;
    }
}

}  // namespace

namespace {

TEST_F(ReuTest, ImageLoadAndSaveMoveTheWholeMemoryAndAShortFileLeavesTheRest) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    for (uint32_t a = 0; a <= reu.mask; a++) reu.ram[a] = uint8_t(a * 7);
    m.saveReuImage(f);
    EXPECT_EQ(std::ftell(f), long(reu.mask) + 1);
    // Saving leaves the file position at its end, so loading needs the rewind.
    std::rewind(f);
    for (uint32_t a = 0; a <= reu.mask; a++) reu.ram[a] = 0;
    m.loadReuImage(f);
    EXPECT_EQ(reu.ram[12345], uint8_t(12345 * 7));
    FILE* shortFile = std::tmpfile();
    const uint8_t few[3] = {1, 2, 3};
    std::fwrite(few, 1, 3, shortFile);
    std::rewind(shortFile);
    m.loadReuImage(shortFile);
    EXPECT_EQ(reu.ram[2], 3);
    // Byte 3 still holds 21 from the first load, since the three-byte file ends before it.
    EXPECT_EQ(reu.ram[3], uint8_t(3 * 7)) << "the rest as it was";
    m.reuSetEnabled(0);
    m.loadReuImage(f);                               // off: nothing happens
    m.loadReuImage(nullptr);
    std::fclose(shortFile);
    std::fclose(f);
}

}  // namespace

// The processor's bus accesses as I/O handlers see them: the write-back of
// read-modify-write instructions, the dummy reads of indexed addressing and
// the SH-family's address rule on the C64's and the drive's bus; the
// zero-page and wrap-around paths through the 6510's port.
#include <gtest/gtest.h>

#include "tests/support/cpu_bench.h"

using namespace cputest;

namespace {

using Log = std::vector<Access>;

Access R(uint32_t a, uint32_t v) { return {'R', a, v, 0}; }
Access W(uint32_t a, uint32_t v) { return {'W', a, v, 0}; }

// Runs one instruction at $2000 and returns what the watched addresses saw.
template <class Bench>
Log accessesOf(Bench& b, std::initializer_list<uint8_t> code, uint8_t a = 0, uint8_t x = 0,
               uint8_t y = 0, uint8_t sr = 0x24) {
    b.poke(0x2000, code);
    b.start(0x2000, a, x, y, sr);
    b.clearLog();
    b.step();
    return b.accesses();
}

template <class Bench>
class BusCycles : public ::testing::Test {};
TYPED_TEST_SUITE(BusCycles, ProcessorBenches, BenchName);

}  // namespace

TYPED_TEST(BusCycles, ReadModifyWriteWritesOldThenNewValue) {
    TypeParam b;
    b.watch(0xD019, 0x81);
    Log log = accessesOf(b, {0xEE, 0x19, 0xD0});    // INC $D019
    EXPECT_EQ(log, (Log{R(0xD019, 0x81), W(0xD019, 0x81), W(0xD019, 0x82)})) << describe(log);
    // In cycles 4, 5 and 6 of the instruction.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].cycle, log[0].cycle + 1);
    EXPECT_EQ(log[2].cycle, log[0].cycle + 2);
}

TYPED_TEST(BusCycles, IndexedReadModifyWriteDummyReadsTheUnfixedAddress) {
    TypeParam b;
    b.watch(0xD0F0, 0x11);
    b.watch(0xD110, 0x40);
    // ASL $D0F0,X with X = $20: unfixed $D010 is RAM here, so only base + X
    // is seen; with the unfixed address watched too it is read first.
    b.watch(0xD010, 0x99);
    Log log = accessesOf(b, {0x1E, 0xF0, 0xD0}, 0, 0x20);
    EXPECT_EQ(log, (Log{R(0xD010, 0x99), R(0xD110, 0x40), W(0xD110, 0x40), W(0xD110, 0x80)}))
        << describe(log);
}

TYPED_TEST(BusCycles, PageCrossingReadTouchesTheUnfixedAddressFirst) {
    TypeParam b;
    b.watch(0xDC00, 0x12);
    b.watch(0xDD00, 0x34);
    Log log = accessesOf(b, {0xBD, 0x0C, 0xDC}, 0, 0xF4);    // LDA $DC0C,X
    EXPECT_EQ(log, (Log{R(0xDC00, 0x12), R(0xDD00, 0x34)})) << describe(log);
    EXPECT_EQ(b.regs().A, 0x34);
    // Without a crossing the operand read is the only one.
    log = accessesOf(b, {0xBD, 0x00, 0xDC}, 0, 0x00);
    EXPECT_EQ(log, (Log{R(0xDC00, 0x12)})) << describe(log);
}

TEST(BusAccess, IndexedStoreDummyReadsOnlyIo) {
    CpuBench b;
    b.watch(0xD000, 0x55);
    b.watch(0xD0FF);
    Log log = accessesOf(b, {0x99, 0xF0, 0xD0}, 0x77, 0, 0x0F);   // STA $D0F0,Y
    // Without a crossing the unfixed address is the target: read, then written.
    EXPECT_EQ(log, (Log{R(0xD0FF, 0), W(0xD0FF, 0x77)})) << describe(log);
    // Colour RAM ($DBFF + Y): the dummy read is omitted, the cell keeps 4 bits.
    b.clearLog();
    log = accessesOf(b, {0x99, 0xFF, 0xDB}, 0xA7, 0, 0x01);       // STA $DBFF,Y -> $DC00
    EXPECT_TRUE(log.empty()) << describe(log);
    log = accessesOf(b, {0x99, 0xF0, 0xDB}, 0xA7, 0, 0x05);       // STA $DBF0,Y
    EXPECT_EQ(b.c64->colorRamCells[0x3F5], 0x07u);
}

TEST(BusAccess, ZeroPagePortGetsBothWritesOfIncrement) {
    CpuBench b;
    b.watch(0x0001, 0x37);
    Log log = accessesOf(b, {0xE6, 0x01});     // INC $01
    EXPECT_EQ(log, (Log{R(0x0001, 0x37), W(0x0001, 0x37), W(0x0001, 0x38)})) << describe(log);
    b.poke(0x0002, 0x41);
    accessesOf(b, {0xE6, 0x02});               // INC $02: RAM
    EXPECT_EQ(b.peek(0x0002), 0x42);
}

TEST(BusAccess, IndirectPointersWrapInZeroPage) {
    CpuBench b;
    b.watch(0x0000, 0x30);                     // the pointer's high byte
    b.poke(0x00FF, 0x20);
    b.poke(0x3025, 0x5A);
    Log log = accessesOf(b, {0xB1, 0xFF}, 0, 0, 0x05);     // LDA ($FF),Y
    EXPECT_EQ(log, (Log{R(0x0000, 0x30)})) << describe(log);
    EXPECT_EQ(b.regs().A, 0x5A);
}

TYPED_TEST(BusCycles, IndirectJumpTakesItsHighByteFromTheSamePage) {
    TypeParam b;
    b.poke(0x10FF, 0x34);
    b.poke(0x1000, 0x12);
    b.poke(0x1100, 0x56);
    accessesOf(b, {0x6C, 0xFF, 0x10});         // JMP ($10FF)
    EXPECT_EQ(b.regs().PC, 0x1234);
}

TEST(BusAccess, IndexingPastTheTopOfMemoryWrapsThroughThePortAndRam) {
    CpuBench b;
    b.poke(0x0010, 0x66);
    accessesOf(b, {0xBD, 0xF0, 0xFF}, 0, 0x20);    // LDA $FFF0,X -> $0010
    EXPECT_EQ(b.regs().A, 0x66);
    b.c64->mos6510ddr = 0x2F;
    accessesOf(b, {0xBD, 0xFF, 0xFF}, 0, 0x01);    // LDA $FFFF,X -> $0000: the DDR
    EXPECT_EQ(b.regs().A, 0x2F);
    accessesOf(b, {0xBD, 0xFF, 0xFF}, 0, 0x02);    // -> $0001: the port
    EXPECT_EQ(b.regs().A, b.c64->processorPort);
    accessesOf(b, {0x9D, 0xF0, 0xFF}, 0x99, 0x30); // STA $FFF0,X -> $0020
    EXPECT_EQ(b.peek(0x0020), 0x99);
}

TEST(BusAccess, ProgramCounterRunningPastTheTopIsReducedAfterTheInstruction) {
    CpuBench b;
    // LDA #imm at $FFFF (RAM under the KERNAL, port value 5): the operand
    // comes from $10000, the port's DDR.
    b.c64->mos6510ddr = 0x2F;
    b.c64->mos6510out = 0x35;
    b.c64->updateCassetteSense();
    ASSERT_EQ(b.c64->getProcessorPort() & 7, 5);
    b.poke(0xFFFF, 0xA9);
    b.start(0xFFFF);
    b.step();
    EXPECT_EQ(b.regs().A, 0x2F);
    EXPECT_EQ(b.regs().PC, 0x0001);
}

TYPED_TEST(BusCycles, ShFamilyStoresHighByteAnd) {
    struct Case {
        uint8_t opcode;
        uint16_t base;
        uint8_t a, x, y;
        uint16_t target;
        uint8_t value;
    };
    const Case cases[] = {
        {0x9F, 0x12F0, 0xF0, 0xF0, 0x20, 0x1010, 0x10},     // SHA abs,Y crossing
        {0x9F, 0x12F0, 0xF0, 0xF0, 0x05, 0x12F5, 0x10},     // SHA abs,Y
        {0x9E, 0x12F0, 0x00, 0xF0, 0x20, 0x1010, 0x10},     // SHX abs,Y
        {0x9C, 0x12F0, 0x00, 0x20, 0xF0, 0x1010, 0x10},     // SHY abs,X (X indexes)
        {0x9B, 0xFFF0, 0xFF, 0xFF, 0x20, 0x0010, 0x00},     // SHS: across $FFFF, v = 0
    };
    for (const Case& c : cases) {
        TypeParam b;
        b.poke(c.target, 0xEE);
        uint32_t unfixed = (c.base & 0xFF00) | ((c.base + (c.opcode == 0x9C ? c.x : c.y)) & 0xFF);
        bool crossed = unfixed != c.target;
        if (crossed)
            b.watch(unfixed);
        b.poke(0x2000, {c.opcode, uint8_t(c.base), uint8_t(c.base >> 8)});
        b.start(0x2000, c.a, c.x, c.y);
        EXPECT_EQ(b.step(), 5u);
        EXPECT_EQ(b.peek(c.target), c.value) << "opcode $" << std::hex << int(c.opcode);
        // The unfixed address is read before the write.
        if (crossed) {
            EXPECT_EQ(b.log, (Log{R(unfixed, 0)})) << describe(b.log);
        }
        if (c.opcode == 0x9B) {
            EXPECT_EQ(b.regs().SP, 0xFF);
        }
    }
}

TYPED_TEST(BusCycles, ShaIndirectUsesThePointersHighByte) {
    TypeParam b;
    b.poke(0x0040, {0xF0, 0x12});
    b.poke(0x2000, {0x93, 0x40});      // SHA ($40),Y
    b.start(0x2000, 0xF0, 0xF0, 0x20);
    EXPECT_EQ(b.step(), 6u);
    EXPECT_EQ(b.peek(0x1010), 0x10);
}

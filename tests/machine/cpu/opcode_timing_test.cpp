// Cycles of all 256 opcodes, as the NMOS 6502 core takes them on the C64's
// and on the drive's bus: without a page crossing, with one (X = Y = $FF),
// and the three lengths of a branch.
#include <gtest/gtest.h>

#include "machine/nmos6502/opcode_table.h"
#include "tests/support/cpu_bench.h"

using namespace cputest;

namespace {

// Row = high digit. JAM opcodes take their one fetch cycle.
const uint8_t BaseCycles[256] = {
    7, 6, 1, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,
    2, 5, 1, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    6, 6, 1, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,
    2, 5, 1, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    6, 6, 1, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,
    2, 5, 1, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    6, 6, 1, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,
    2, 5, 1, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    2, 6, 1, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    2, 5, 1, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    2, 5, 1, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    2, 5, 1, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
};

// The reads that take one more cycle when indexing crosses a page.
const uint8_t CrossingPenalty[] = {
    0x11, 0x19, 0x1D, 0x31, 0x39, 0x3D, 0x51, 0x59, 0x5D, 0x71, 0x79, 0x7D,
    0xB1, 0xB3, 0xB9, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xD1, 0xD9, 0xDD, 0xF1, 0xF9, 0xFD,
    0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC,
};

bool pays(int opcode) {
    for (uint8_t o : CrossingPenalty)
        if (o == opcode)
            return true;
    return false;
}

// A status byte for which the branch opcode is not taken (or taken).
uint8_t branchStatus(int opcode, bool taken) {
    static const uint8_t flag[4] = {0x80, 0x40, 0x01, 0x02};    // N, V, C, Z
    uint8_t f = flag[opcode >> 6];
    bool setTakes = (opcode & 0x20) != 0;
    return uint8_t(0x20 | ((setTakes == taken) ? f : 0));
}

template <class Bench>
uint32_t timeOpcode(Bench& b, int opcode, uint8_t index, uint8_t sr) {
    b.poke(0x1000, {uint8_t(opcode), 0x20, 0x30});
    b.poke(0x0020, {0x20, 0x30});
    b.poke(0x001F, {0x20});
    b.start(0x1000, 0x11, index, index, sr, 0xF0);
    b.clearJam();
    return b.step();
}

template <class Bench>
class OpcodeCycles : public ::testing::Test {};
TYPED_TEST_SUITE(OpcodeCycles, ProcessorBenches, BenchName);

}  // namespace

TYPED_TEST(OpcodeCycles, EveryOpcodeWithoutPageCrossing) {
    TypeParam b;
    for (int op = 0; op < 256; op++) {
        bool branch = (op & 0x1F) == 0x10;
        uint8_t sr = branch ? branchStatus(op, false) : 0x24;
        EXPECT_EQ(timeOpcode(b, op, 0, sr), BaseCycles[op]) << "opcode $" << std::hex << op;
    }
}

TYPED_TEST(OpcodeCycles, PageCrossingCostsOneCycleOnlyForIndexedReads) {
    TypeParam b;
    for (int op = 0; op < 256; op++) {
        bool branch = (op & 0x1F) == 0x10;
        uint8_t sr = branch ? branchStatus(op, false) : 0x24;
        uint32_t expected = BaseCycles[op] + (pays(op) ? 1 : 0);
        EXPECT_EQ(timeOpcode(b, op, 0xFF, sr), expected) << "opcode $" << std::hex << op;
    }
}

TYPED_TEST(OpcodeCycles, TakenBranchesWithinAndAcrossPages) {
    struct Case {
        uint16_t at;
        uint8_t offset;
        uint32_t cycles;
        uint16_t target;
    };
    const Case cases[] = {
        {0x10F0, 0x08, 3, 0x10FA},      // same page
        {0x10F0, 0x20, 4, 0x1112},      // forward into the next page
        {0x1000, 0xF0, 4, 0x0FF2},      // backward into the previous page
        {0x10FE, 0x00, 3, 0x1100},      // the page of the next instruction counts
        {0x10FE, 0xFE, 4, 0x10FE},      // back from there to the branch's page
    };
    for (int op = 0x10; op < 0x100; op += 0x20) {
        for (const Case& c : cases) {
            TypeParam b;
            b.poke(c.at, {uint8_t(op), c.offset});
            b.start(c.at, 0, 0, 0, branchStatus(op, true));
            EXPECT_EQ(b.step(), c.cycles) << "opcode $" << std::hex << op << " at $" << c.at;
            EXPECT_EQ(b.regs().PC, c.target) << "opcode $" << std::hex << op;
        }
    }
}

TEST(OpcodeTiming, TableNamesTheDocumentedModes) {
    using namespace nmos6502;
    EXPECT_EQ(OpcodeTable[0xBB].op, LAS);
    EXPECT_EQ(OpcodeTable[0x9B].op, SHS);
    EXPECT_EQ(OpcodeTable[0xEB].op, SBC);
    EXPECT_EQ(OpcodeTable[0x6C].op, JMPI);
    int jams = 0;
    for (const Opcode& o : OpcodeTable)
        jams += o.op == JAM;
    EXPECT_EQ(jams, 12);
}

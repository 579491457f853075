// Results and flags of the arithmetic, on the C64's and the drive's bus:
// decimal ADC/SBC with their NMOS flag rules, and the undocumented
// immediate operations.
#include <gtest/gtest.h>

#include "machine/nmos6502/decimal.h"
#include "tests/support/cpu_bench.h"

using namespace cputest;

namespace {

enum : uint8_t { C = 0x01, Z = 0x02, D = 0x08, V = 0x40, N = 0x80 };

struct ImmediateCase {
    const char* what;
    uint8_t opcode, operand;
    uint8_t a, x, sr;           // sr: the flags going in (bits 4 and 5 added)
    uint8_t wantA, wantX;
    uint8_t flagsMask, wantFlags;
};

template <class Bench>
class ArithmeticOnBus : public ::testing::Test {};
TYPED_TEST_SUITE(ArithmeticOnBus, ProcessorBenches, BenchName);

}  // namespace

TYPED_TEST(ArithmeticOnBus, ImmediateOperationsTable) {
    // Decimal ADC takes N and V after the low digit is adjusted but before the high one: $50 + $50
    // gives $A0 there, so both are set although the result is $00. Decimal SBC takes its flags
    // from the binary difference, $00 - $01 = $FF. ARR decimal rotates $FF with carry to $FF, then
    // adjusts both digits to $55. SBX ignores D: ($FF & $0F) - $10 = $FF with a borrow, so C is
    // clear.
    const ImmediateCase cases[] = {
        {"ADC decimal 99+01", 0x69, 0x01, 0x99, 0, D, 0x00, 0, N | Z | C, N | C},
        {"ADC decimal 09+01", 0x69, 0x01, 0x09, 0, D, 0x10, 0, C, 0},
        {"ADC decimal 50+50", 0x69, 0x50, 0x50, 0, D, 0x00, 0, N | V | C, N | V | C},
        {"ADC decimal 99+99+1", 0x69, 0x99, 0x99, 0, D | C, 0x99, 0, C, C},
        {"SBC decimal 10-01", 0xE9, 0x01, 0x10, 0, D | C, 0x09, 0, C, C},
        {"SBC decimal 00-01", 0xE9, 0x01, 0x00, 0, D | C, 0x99, 0, N | C, N},
        {"SBC decimal 00-99", 0xE9, 0x99, 0x00, 0, D | C, 0x01, 0, C, 0},
        {"SBC $EB binary", 0xEB, 0x01, 0x00, 0, C, 0xFF, 0, N | Z | C, N},
        {"ADC binary overflow", 0x69, 0x50, 0x50, 0, 0, 0xA0, 0, N | V | C, N | V},
        {"ARR decimal", 0x6B, 0xFF, 0xFF, 0, D | C, 0x55, 0, N | C, N | C},
        {"ARR binary", 0x6B, 0xFF, 0xFF, 0, C, 0xFF, 0, N | V | C, N | C},
        {"ANE", 0x8B, 0xFF, 0x00, 0xFF, 0, 0xEE, 0xFF, N | Z, N},
        {"LXA", 0xAB, 0xFF, 0x00, 0x00, 0, 0xEE, 0xEE, N | Z, N},
        {"SBX binary in decimal mode", 0xCB, 0x10, 0xFF, 0x0F, D, 0xFF, 0xFF, N | C, N},
        {"ANC", 0x0B, 0x80, 0xFF, 0, 0, 0x80, 0, N | C, N | C},
        {"ASR", 0x4B, 0x03, 0xFF, 0, 0, 0x01, 0, N | C, C},
    };
    for (const ImmediateCase& c : cases) {
        TypeParam b;
        b.poke(0x2000, {c.opcode, c.operand});
        b.start(0x2000, c.a, c.x, 0, uint8_t(c.sr | 0x24));
        EXPECT_EQ(b.step(), 2u) << c.what;
        CpuRegisters r = b.regs();
        EXPECT_EQ(r.A, c.wantA) << c.what;
        // X is compared only for ANE, LXA and SBX; in the other rows wantX is a filler 0.
        if (c.opcode == 0x8B || c.opcode == 0xAB || c.opcode == 0xCB) {
            EXPECT_EQ(r.X, c.wantX) << c.what;
        }
        EXPECT_EQ(r.SR & c.flagsMask, c.wantFlags) << c.what;
    }
}

TEST(Arithmetic, DecimalOperationsGiveTheirFlagsInTheResultWords) {
    // $99 + $01: Z comes from the binary sum ($9A), so it stays clear.
    nmos6502::DecimalResult sum = nmos6502::adcDecimal(0x99, 0x01, 0);
    EXPECT_EQ(sum.result, 0x00u);
    // A zero low byte would mean Z. N is looked for in bit 15 here and in bit 7 for the
    // subtraction below.
    EXPECT_NE(sum.nzWord & 0xFF, 0u);
    EXPECT_TRUE(sum.nzWord & 0x8000);
    EXPECT_EQ(sum.carryWord & 0x100, 0x100u);
    // $00 - $01: N, no carry.
    nmos6502::DecimalResult difference = nmos6502::sbcDecimal(0x00, 0x01, 1);
    // The carry argument 1 means no borrow going in, so $00 - $01 wraps to $99 and leaves bit 8
    // clear.
    EXPECT_EQ(difference.result, 0x99u);
    EXPECT_EQ(difference.carryWord & 0x100, 0u);
    EXPECT_TRUE(difference.nzWord & 0x80);
}

TYPED_TEST(ArithmeticOnBus, LasAndsMemoryWithTheStackPointer) {
    TypeParam b;
    b.poke(0x3000, 0xF3);
    b.poke(0x2000, {0xBB, 0x00, 0x30});    // LAS $3000,Y
    // SP starts at $3F, so $F3 & $3F = $33 differs from both inputs. Y is 0, which keeps the
    // address at $3000.
    b.start(0x2000, 0, 0, 0, 0x24, 0x3F);
    b.step();
    CpuRegisters r = b.regs();
    EXPECT_EQ(r.A, 0x33);
    EXPECT_EQ(r.X, 0x33);
    EXPECT_EQ(r.SP, 0x33);
}

TYPED_TEST(ArithmeticOnBus, ReadModifyWriteCombinations) {
    struct Case {
        const char* what;
        uint8_t opcode;
        uint8_t memory, a, sr;
        uint8_t wantMemory, wantA, flagsMask, wantFlags;
    };
    // RRA passes its carry on: $02 rotated right with C set gives $81 and clears C, so the
    // addition is $10 + $81 + 0 = $91. ISB decimal increments in binary, $09 to $0A, and only the
    // subtraction is decimal: $20 - $0A gives $10 without a borrow.
    const Case cases[] = {
        {"SLO", 0x07, 0x81, 0x01, 0, 0x02, 0x03, C, C},
        {"RLA", 0x27, 0x81, 0xFF, C, 0x03, 0x03, C, C},
        {"SRE", 0x47, 0x03, 0xFF, 0, 0x01, 0xFE, C | N, C | N},
        {"RRA", 0x67, 0x02, 0x10, C, 0x81, 0x91, C, 0},
        {"DCP", 0xC7, 0x11, 0x10, 0, 0x10, 0x10, Z | C, Z | C},
        {"ISB", 0xE7, 0x0F, 0x20, C, 0x10, 0x10, C, C},
        {"ISB decimal", 0xE7, 0x09, 0x20, C | D, 0x0A, 0x10, C, C},
    };
    for (const Case& c : cases) {
        TypeParam b;
        b.poke(0x0040, c.memory);
        b.poke(0x2000, {c.opcode, 0x40});
        b.start(0x2000, c.a, 0, 0, uint8_t(c.sr | 0x24));
        EXPECT_EQ(b.step(), 5u) << c.what;
        EXPECT_EQ(b.peek(0x0040), c.wantMemory) << c.what;
        EXPECT_EQ(b.regs().A, c.wantA) << c.what;
        EXPECT_EQ(b.regs().SR & c.flagsMask, c.wantFlags) << c.what;
    }
}

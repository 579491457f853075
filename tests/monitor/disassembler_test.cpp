// The disassembler's view of the processor's opcode table: the special
// entries (stack, jumps, JAM), the accumulator shifts, the undocumented
// names and modes, and which opcodes count as documented.
#include "tests/monitor/monitor_fixture.h"

namespace {

using montest::MonitorTest;

// A table drives the first test: the bytes of a case are poked at $1000, a D command is typed
// through the fixture's key script, and row 4 of the text screen is compared with the expected
// text, then the colour of the mnemonic with the flag. The second test needs no machine and counts
// over all 256 opcode values through a static function of the monitor.
struct Listed {
    std::vector<uint8_t> bytes;
    const char* text;  // the listing line of D at $1000
    int undocumented;
};

TEST_F(MonitorTest, ListsEveryKindOfOpcode) {
    // Branch targets count from the byte after the instruction: $10 $FE gives $1002 - 2 = $1000,
    // and $B0 $7F gives $1002 + $7F = $1081.
    const Listed cases[] = {
        {{0x00}, ",1000 00       BRK", 0},
        {{0x20, 0x00, 0xC0}, ",1000 20 00 C0 JSR $C000", 0},
        {{0x4C, 0x34, 0x12}, ",1000 4C 34 12 JMP $1234", 0},
        {{0x6C, 0xFC, 0xFF}, ",1000 6C FC FF JMP ($FFFC)", 0},
        {{0x48}, ",1000 48       PHA", 0},
        {{0x60}, ",1000 60       RTS", 0},
        {{0x0A}, ",1000 0A       ASL", 0},
        {{0x6A}, ",1000 6A       ROR", 0},
        {{0xEA}, ",1000 EA       NOP", 0},
        {{0x10, 0xFE}, ",1000 10 FE    BPL $1000", 0},
        {{0xB0, 0x7F}, ",1000 B0 7F    BCS $1081", 0},
        {{0x96, 0x10}, ",1000 96 10    STX $10,Y", 0},
        {{0xBE, 0x00, 0x20}, ",1000 BE 00 20 LDX $2000,Y", 0},
        {{0xA1, 0x10}, ",1000 A1 10    LDA ($10,X)", 0},
        {{0xB1, 0x10}, ",1000 B1 10    LDA ($10),Y", 0},
        {{0xE9, 0x01}, ",1000 E9 01    SBC #$01", 0},
        {{0x02}, ",1000 02       JAM", 1},
        {{0x1A}, ",1000 1A       NOP", 1},
        {{0x80, 0x12}, ",1000 80 12    NOP #$12", 1},
        {{0x1C, 0x00, 0x20}, ",1000 1C 00 20 NOP $2000,X", 1},
        {{0x03, 0x10}, ",1000 03 10    SLO ($10,X)", 1},
        {{0x97, 0x10}, ",1000 97 10    SAX $10,Y", 1},
        {{0xB7, 0x10}, ",1000 B7 10    LAX $10,Y", 1},
        {{0xEB, 0x01}, ",1000 EB 01    SBC #$01", 1},
        {{0x8B, 0x01}, ",1000 8B 01    ANE #$01", 1},
        {{0xAB, 0x01}, ",1000 AB 01    LXA #$01", 1},
        {{0xCB, 0x01}, ",1000 CB 01    SBX #$01", 1},
        {{0x4B, 0x01}, ",1000 4B 01    ASR #$01", 1},
        {{0xBB, 0x00, 0x20}, ",1000 BB 00 20 LAS $2000,Y", 1},
        {{0x9B, 0x00, 0x20}, ",1000 9B 00 20 SHS $2000,Y", 1},
        {{0x9C, 0x00, 0x20}, ",1000 9C 00 20 SHY $2000,X", 1},
        {{0x9E, 0x00, 0x20}, ",1000 9E 00 20 SHX $2000,Y", 1},
        {{0x93, 0x10}, ",1000 93 10    SHA ($10),Y", 1},
        {{0xFF, 0x00, 0x20}, ",1000 FF 00 20 ISB $2000,X", 1},
    };
    const VideoSettings colours;
    for (const Listed& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        // Pads to three bytes, the longest instruction, so zeros follow a short opcode instead of
        // operands left by the case before.
        bytes.resize(3, 0);
        poke(0x1000, bytes);
        run({"D 1000"});
        EXPECT_EQ(row(4), c.text);
        // Column 15 is the first letter of the mnemonic, after the address and three byte columns.
        EXPECT_EQ(foregroundAt(15, 4), c.undocumented ? colours.MENUCOLOR4 : colours.MENUCOLOR1) << c.text;
    }
}

TEST(Disassembler, KnowsTheDocumentedOpcodes) {
    int documented = 0;
    // The sum is a count only if isDocumented returns exactly 0 or 1.
    for (int op = 0; op < 256; op++) documented += McMonitor::isDocumented(op);
    EXPECT_EQ(documented, 151);
}

}  // namespace

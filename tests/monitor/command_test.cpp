// Commands as a table: the lines typed, the machine before, the screen rows
// and the memory after.
#include <cstdio>
#include <functional>

#include "tests/monitor/monitor_fixture.h"

namespace {

using montest::MonitorTest;

// One row of the table. The setup runs first, then the lines are typed in order, then rows from
// firstRow down are compared, and last the memory. A setup may be nullptr when the machine needs
// no preparation.
struct CommandCase {
    const char* name;
    std::function<void(MonitorTest&)> setUp;
    std::vector<std::string> lines;
    int firstRow;                        // the screen row of expected[0]
    // An empty string is not a free pass: it demands an empty row, which is how a case shows that
    // the output ends there.
    std::vector<std::string> expected;   // rows compared up to their own length
    uint32_t address = 0;                // memory after, when bytes is not empty
    // Left empty, the memory is not looked at and address has no meaning.
    std::vector<uint8_t> bytes = {};
};

void ramFill(MonitorTest& t, uint32_t from, uint32_t count, uint8_t value) {
    t.poke(from, std::vector<uint8_t>(count, value));
}

// The register header is on row 0, the values on row 1, and the first typed line on row 3, so its
// output starts on row 4. A BANK line prints nothing below itself and moves the rest down by one.
// The assembler rewrites the typed line in place, so its cases start on row 3.
const CommandCase commandCases[] = {
    {"RegisterHeader", nullptr, {}, 0, {" PC   CY  SR AC XR YR SP IRQ  NMI  BANK"}},
    {"MemoryWithoutBlank", [](MonitorTest& t) { t.poke(0x1000, {1, 2, 3, 4, 5, 6, 7, 8}); }, {"M1000"}, 4,
     {":1000 01 02 03 04 05 06 07 08"}},
    {"MemoryWrapsPastFFFF",
     [](MonitorTest& t) {
         // The line shows eight bytes, so four come from the top of memory and four from 0000 on.
         // Addresses 0000 and 0001 are the processor port and are left alone here; the compared
         // text ends before them.
         t.poke(0xFFFC, {0x01, 0x02, 0x41, 0x5A});
         t.poke(0x0002, {0x20, 0x31});
     },
     {"BANK 0", "M FFFC"}, 5, {":FFFC 01 02 41 5A"}},
    {"Disassembly", [](MonitorTest& t) { t.poke(0xC000, {0x20, 0xD2, 0xFF}); }, {"D C000"}, 4,
     {",C000 20 D2 FF JSR $FFD2"}},
    {"DisassemblyWithoutArgumentsListsOneAtZero", nullptr, {"D"}, 4, {",0000 ", ""}},
    {"DisassemblyOfOneAddressListsOne", [](MonitorTest& t) { t.poke(0xC000, {0xEA, 0xEA}); }, {"D C000 C000"}, 4,
     {",C000 EA       NOP", ""}},
    {"AssembleZeroPage", nullptr, {"A 1000 LDA $10"}, 3, {"A1000 A5 10    LDA $10", "A1002"}, 0x1000, {0xA5, 0x10}},
    {"AssembleAbsoluteByDigits", nullptr, {"A 1000 LDA $0010"}, 3, {"A1000 AD 10 00 LDA $0010", "A1003"}, 0x1000,
     {0xAD, 0x10, 0x00}},
    {"AssembleDocumentedSbc", nullptr, {"A 1000 SBC #$01"}, 3, {"A1000 E9 01    SBC #$01"}, 0x1000, {0xE9, 0x01}},
    {"AssembleOperandNop", nullptr, {"A 1000 NOP $12"}, 3, {"A1000 04 12    NOP $12"}, 0x1000, {0x04, 0x12}},
    {"AssembleIndirectJump", nullptr, {"A 1000 JMP ($1000)"}, 3, {"A1000 6C 00 10 JMP ($1000)"}, 0x1000,
     {0x6C, 0x00, 0x10}},
    {"AssembleUndocumentedAbsoluteY", nullptr, {"A C000 LAX $1234,Y"}, 3, {"AC000 BF 34 12 LAX $1234,Y"}, 0xC000,
     {0xBF, 0x34, 0x12}},
    {"AssembleAccumulatorShift", nullptr, {"A 1000 ASL A"}, 3, {"A1000 0A       ASL", "A1001"}, 0x1000, {0x0A}},
    {"AssembleLoneAIsANumberForLoads", nullptr, {"A 1000 LDA A"}, 3, {"A1000 A5 0A    LDA $0A"}, 0x1000,
     {0xA5, 0x0A}},
    {"AssembleBranchForward", nullptr, {"A 1000 BNE $1005"}, 3, {"A1000 D0 03    BNE $1005"}, 0x1000, {0xD0, 0x03}},
    {"AssembleBranchBack", nullptr, {"A 1000 BNE $0FF0"}, 3, {"A1000 D0 EE    BNE $0FF0"}, 0x1000, {0xD0, 0xEE}},
    {"AssembleBranchOutOfReachIsRefused", [](MonitorTest& t) { ramFill(t, 0x1000, 2, 0x55); },
     {"A 1000 BNE $2000"}, 3, {"A 1000 BNE $2000", ""}, 0x1000, {0x55, 0x55}},
    {"AssembleBranchAcrossZero", nullptr, {"BANK 0", "A FFF0 BEQ $0010"}, 4, {"AFFF0 F0 1E    BEQ $0010"}, 0xFFF0,
     {0xF0, 0x1E}},
    {"AssembleWritesTheRamUnderRom", nullptr, {"A E000 NOP"}, 3, {"AE000 "}, 0xE000, {0xEA}},
    {"AssembleUnknownMnemonicDoesNothing", [](MonitorTest& t) { ramFill(t, 0x1000, 1, 0x55); }, {"A 1000 XYZ"}, 3,
     {"A 1000 XYZ", ""}, 0x1000, {0x55}},
    {"TransferUpDoesNotSmear",
     [](MonitorTest& t) {
         // Each byte equals its offset, so a wrong copy is visible. The target is one byte above
         // the source: copying upward byte by byte would spread the first 00 over everything,
         // where 00 00 01 02 03 is expected.
         std::vector<uint8_t> block(256);
         for (int i = 0; i < 256; i++) block[size_t(i)] = uint8_t(i);
         t.poke(0x1000, block);
     },
     {"T 1000 1100 1001"}, 4, {""}, 0x1000, {0x00, 0x00, 0x01, 0x02, 0x03}},
    {"TransferDownDoesNotSmear", [](MonitorTest& t) { t.poke(0x1000, {1, 2, 3, 4, 5}); }, {"T 1001 1005 1000"}, 4, {""},
     0x1000, {2, 3, 4, 5, 5}},
    {"HuntWithWildcard",
     [](MonitorTest& t) {
         // Clears 0800 to 9FFF, the whole hunted range, so no leftover bytes can add a match.
         ramFill(t, 0x0800, 0x9800, 0);
         t.poke(0x2000, {0xA9, 0x05, 0x8D});
         t.poke(0x3000, {0xA9, 0x07, 0x8D});
         // Differs from the pattern in the last byte, 8E for 8D, so the wildcard may stand for the
         // middle byte and nothing else.
         t.poke(0x4000, {0xA9, 0x01, 0x8E});
     },
     {"H 0800 9FFF A9 XX 8D"}, 4, {"2000 3000", ""}},
    {"HuntRetriesAfterAPartialMatch",
     [](MonitorTest& t) {
         ramFill(t, 0x1000, 0x20, 0xFF);
         // At 1000 the first 00 fits and the second byte does not. The hunt must go on at 1001,
         // inside the failed attempt; resuming at 1002 would miss the match.
         t.poke(0x1000, {0x00, 0x00, 0x01});
     },
     {"H 1000 1020 00 01"}, 4, {"1001", ""}},
    {"HuntMatchesInsideTheRangeOnly",
     [](MonitorTest& t) {
         ramFill(t, 0x1000, 0x20, 0xFF);
         // The 34 lies at 1010, the end address, which is itself outside the range. A match has to
         // fit in completely, so nothing is found.
         t.poke(0x100F, {0x12, 0x34});
     },
     {"H 1000 1010 12 34"}, 4, {""}},
    {"HuntQuotedText", [](MonitorTest& t) {
         ramFill(t, 0x1000, 0x20, 0);
         t.poke(0x1008, {'A', 'B'});
     },
     {"H 1000 1020 \"AB\""}, 4, {"1008"}},
    {"HuntListsEightAddressesARow", [](MonitorTest& t) { ramFill(t, 0x1000, 9, 0x77); }, {"H 1000 1009 77"}, 4,
     {"1000 1001 1002 1003 1004 1005 1006 1007", "1008", ""}},
    {"CompareListsDifferences",
     [](MonitorTest& t) {
         t.poke(0x1000, {1, 2, 3, 4});
         // Differs from the first block in the second and fourth byte, which gives 1001 and 1003;
         // the addresses listed are those of the first range.
         t.poke(0x2000, {1, 9, 3, 9});
     },
     {"C 1000 1004 2000"}, 4, {"1001 1003", ""}},
    {"FillRepeatsTextAndBytes", [](MonitorTest& t) { ramFill(t, 0x1000, 8, 0x55); }, {"F 1000 1003 \"AB\" 00"}, 4, {""},
     0x1000, {0x41, 0x42, 0x00, 0x55}},
    {"FillCutsThePatternAtTheEnd", [](MonitorTest& t) { ramFill(t, 0x1000, 8, 0x55); }, {"F 1000 1005 01 02"}, 4, {""},
     0x1000, {1, 2, 1, 2, 1, 0x55}},
    {"InterpretShowsCharacters", [](MonitorTest& t) { t.poke(0x1000, {'H', 'I', 0x20, '1'}); }, {"I 1000"}, 4,
     {"'1000 HI 1"}},
    {"BankWithOneDriveStopsAtEight", nullptr, {"BANK 9"}, 0, {" PC   CY  SR AC XR YR SP IRQ  1541-8"}},
    {"StarIsBank", nullptr, {"* 8"}, 0, {" PC   CY  SR AC XR YR SP IRQ  1541-8"}},
    {"BankXIsTheNextBank", nullptr, {"BANK 7", "BANKX"}, 0, {" PC   CY  SR AC XR YR SP IRQ  1541-8"}},
    {"NegativeBankIsTheHighest", nullptr, {"BANK -1"}, 0, {" PC   CY  SR AC XR YR SP IRQ  1541-8"}},
    {"BreakpointRangeListsUpto", nullptr, {"BA 1000-1000 X", "B"}, 5, {" NR ADDR UPTO RWX RANGE", " 00 1000 1001   X", ""}},
    {"BreakpointValueRange", nullptr, {"BA 1000 W 05-07", "B"}, 5, {" NR ADDR UPTO RWX RANGE", " 00 1000       W  05-07"}},
    {"BreakpointAllKindsByDefault", nullptr, {"BA C000", "B"}, 5, {" NR ADDR UPTO RWX RANGE", " 00 C000      RWX"}},
    {"BreakpointWithoutAddressListsThem", nullptr, {"BA C000", "BA", "BR"}, 5,
     {" NR ADDR UPTO RWX RANGE", " 00 C000      RWX", "BR", " NR ADDR UPTO RWX RANGE", " 00 C000      RWX"}},
    {"BreakpointRemoved", nullptr, {"BA C000", "BA C100", "BR 0", "BR 5", "B"}, 8,
     {" NR ADDR UPTO RWX RANGE", " 00 C100      RWX", ""}},
    {"ExpressionLeftToRight", nullptr, {"?2+3*4"}, 4, {"#20 $14"}},
    {"ExpressionNegative", nullptr, {"?-1"}, 4, {"#-1 $FFFFFFFF"}},
    {"ExpressionUnclosedGroup", nullptr, {"?(1+2"}, 4, {"#3 $3"}},
    {"ExpressionUnquotedIsOneWord", nullptr, {"? 1 + 2"}, 4, {"#1 $1"}},
    {"ExpressionQuoted", nullptr, {"? \"1 + 2\""}, 4, {"#3 $3"}},
    {"NoCommandNoMessage", nullptr, {"ZZZ 1000", " M 1000", "T 1000", "L", "?"}, 3,
     {"ZZZ 1000", " M 1000", "T 1000", "L", "?", ""}},
    {"HuntDisassemblyFallsBackToHunt",
     [](MonitorTest& t) {
         // As a disassembly hunt this line has no pattern, so it is read as H with D as the start:
         // from 000D to 1000 for the byte 00, the low byte of 2000. The fill covers exactly that
         // range, which leaves the 00 at 0100 as the one match.
         ramFill(t, 0x000D, 0x1000 - 0x0D, 0xFF);
         t.poke(0x0100, {0x00});
     },
     {"HD 1000 2000"}, 4, {"0100", ""}},
    {"HuntDisassemblyBacktracks",
     [](MonitorTest& t) {
         ramFill(t, 0x1000, 0x10, 0xEA);
         // The text is LDA $1212. After the star the first 12 fits but is not the end of the line,
         // so the matcher has to go back and try the second one.
         t.poke(0x1004, {0xAD, 0x12, 0x12});
     },
     {"HD 1000 1010 *12"}, 4, {",1004 AD 12 12 LDA $1212", ""}},
    {"HuntDisassemblyEmptyPatternFindsNothing", [](MonitorTest& t) { ramFill(t, 0x1000, 0x10, 0xEA); },
     {"HD 1000 1010 \"\""}, 4, {""}},
    {"HuntDisassemblyWildcardOperand",
     [](MonitorTest& t) {
         ramFill(t, 0x1000, 0x10, 0xEA);
         t.poke(0x1002, {0x8D, 0x20, 0xD0});
         // The same operand under another mnemonic, to show that the star does not loosen the STA
         // before it.
         t.poke(0x1008, {0xAD, 0x20, 0xD0});
     },
     {"HD 1000 1010 STA*"}, 4, {",1002 8D 20 D0 STA $D020", ""}},
};

// Joins the monitor fixture with the table, so every case starts on a fixture of its own and
// leaves nothing behind for the next.
class Commands : public MonitorTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, ShowAndStoreWhatTheyShould) {
    const CommandCase& c = GetParam();
    // Calling an empty std::function throws, so cases without a setup are skipped here.
    if (c.setUp) c.setUp(*this);
    run(c.lines);
    for (size_t i = 0; i < c.expected.size(); i++) {
        const std::string shown = row(c.firstRow + int(i));
        // Empty rows need their own branch: a comparison cut to length 0 would match whatever is
        // on the screen.
        if (c.expected[i].empty()) {
            EXPECT_EQ(shown, "") << "row " << c.firstRow + int(i);
        } else {
            EXPECT_EQ(shown.substr(0, c.expected[i].size()), c.expected[i]) << "row " << c.firstRow + int(i);
        }
    }
    if (!c.bytes.empty()) {
        EXPECT_EQ(ram(c.address, int(c.bytes.size())), c.bytes);
    }
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Monitor, Commands, ::testing::ValuesIn(commandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST_F(MonitorTest, MemoryLineWrapsToZeroWithCharacters) {
    poke(0xFFFC, {0x01, 0x02, 0x41, 0x5A});
    poke(0x0002, {0x20, 0x31});
    run({"BANK 0", "M FFFC"});
    uint8_t low[2];
    // The first two addresses hold what the machine has there, so they are read and put into the
    // expected text instead of being written down as constants.
    machine->peekMemory(0, 2, low, 0);
    char expected[40];
    std::snprintf(expected, sizeof expected, ":FFFC 01 02 41 5A %.2X %.2X 20 31", low[0], low[1]);
    // Five characters of address and eight times three for the bytes make 29; the characters to
    // the right are checked by their screen codes.
    EXPECT_EQ(row(5).substr(0, 29), expected);
    EXPECT_EQ(screen().code[5 * 40 + 32], 0x01) << "$41 as the glyph A";
    EXPECT_EQ(screen().code[5 * 40 + 36], 0x20);
    EXPECT_EQ(screen().code[5 * 40 + 38], 0x20) << "nothing past column 37";
}

TEST_F(MonitorTest, BankStepsThroughTheDrivesAndBackToZero) {
    run({"BANK 7", "BANK"});
    EXPECT_EQ(monitor->bank, 8);
    // Starts from 7 again so that the count is clear: 7, then drive 8, then 0, because with one
    // drive 8 is the highest bank.
    run({"BANK 7", "BANK", "BANK"});
    EXPECT_EQ(monitor->bank, 0);
    EXPECT_EQ(row(0), " PC   CY  SR AC XR YR SP IRQ  NMI  BANK");
    EXPECT_EQ(row(1).substr(35), "00");
}

// The next address is written on the following line and the cursor stands one blank behind it, so
// the next instruction can be typed straight away.
TEST_F(MonitorTest, AssemblyLeavesAPromptWithTheCursorInColumnSix) {
    run({"A 1000 LDA $10"});
    EXPECT_EQ(row(4), "A1002");
    EXPECT_EQ(screen().cursor.row, 4);
    EXPECT_EQ(screen().cursor.column, 6);
}

TEST_F(MonitorTest, UndocumentedMnemonicsShowInTheirOwnColour) {
    poke(0x1000, {0x04, 0x12, 0xA5, 0x12});
    run({"D 1000 1003"});
    // A default object supplies the colours to compare with, so the monitor under test must be
    // running on the defaults too.
    const VideoSettings colours;
    EXPECT_EQ(foregroundAt(15, 4), colours.MENUCOLOR4) << "NOP $12";
    EXPECT_EQ(foregroundAt(15, 5), colours.MENUCOLOR1) << "LDA $12";
    // The mnemonic takes columns 15 to 17; the special colour must have ended by column 18.
    EXPECT_EQ(foregroundAt(18, 4), colours.MENUCOLOR1) << "the operand";
}

TEST_F(MonitorTest, MemoryLineShowsTheBytesAsCharactersInColumns30To37) {
    poke(0x1000, {0x01, 0x41, 0x20, 0x30, 0xC1, 0x81, 0x5F, 0xFF});
    run({"M 1000"});
    // Codes 41 and 5F drop by 40 hex to 01 and 1F, 01 gains the reverse bit and becomes 81, and 81
    // becomes 41. The other four stay as they are.
    const int expected[8] = {0x81, 0x01, 0x20, 0x30, 0xC1, 0x41, 0x1F, 0xFF};
    for (int i = 0; i < 8; i++) EXPECT_EQ(screen().code[4 * 40 + 30 + i], expected[i]) << i;
}

TEST_F(MonitorTest, DriveBankReadsAndSetsTheDrivesRegisters) {
    machine->setDriveCount(2);
    // Bank 9 is the second drive, so R sets that drive's processor and not the C64's. Values may
    // follow a name after a blank or an equals sign.
    run({"BANK 9", "R PC C000 A 12 XR 34 SP=F0"});
    CpuRegisters r;
    machine->drive[1]->getRegisters(&r);
    EXPECT_EQ(r.PC, 0xC000);
    EXPECT_EQ(r.A, 0x12);
    EXPECT_EQ(r.X, 0x34);
    EXPECT_EQ(r.SP, 0xF0);
    CpuRegisters first;
    machine->drive[0]->getRegisters(&first);
    // The first drive must not have received the write meant for the second.
    EXPECT_NE(first.PC, 0xC000);
    EXPECT_EQ(row(0), " PC   CY  SR AC XR YR SP IRQ  1541-9");
    EXPECT_EQ(row(1).substr(0, 4), "C000");
}

TEST_F(MonitorTest, RegistersOfTheC64) {
    // Here the values are glued to the register names, and all of them are hexadecimal: SR30 sets
    // 30 hex.
    run({"R PC1000 AC01 XR02 YR03 SR30"});
    CpuRegisters r;
    machine->getCpuRegisters(&r);
    EXPECT_EQ(r.PC, 0x1000);
    EXPECT_EQ(r.A, 1);
    EXPECT_EQ(r.X, 2);
    EXPECT_EQ(r.Y, 3);
    EXPECT_EQ(r.SR, 0x30);
    EXPECT_EQ(row(1).substr(0, 4), "1000");
}

// The IRQ and NMI fields come from different places. In bank 2 they are the RAM vectors at 0314
// and 0318, in bank 0 the processor's own at FFFE and FFFA. Each is stored low byte first, so 31
// EA reads as EA31.
TEST_F(MonitorTest, RegisterLineVectorsFollowTheBank) {
    poke(0x0314, {0x31, 0xEA});
    poke(0x0318, {0x47, 0xFE});
    poke(0xFFFA, {0x43, 0xFE});
    poke(0xFFFE, {0x48, 0xFF});
    run({"BANK 2"});
    EXPECT_EQ(row(1).substr(25), "EA31 FE47 02");
    run({"BANK 0"});
    EXPECT_EQ(row(1).substr(25), "FF48 FE43 00");
}

TEST_F(MonitorTest, BreakpointWithAHugeEndIsClampedToTheTopOfMemory) {
    run({"BA F000-FFFFFFFF R"});
    ASSERT_EQ(machine->breakpoints.count(), 1);
    EXPECT_EQ(machine->breakpoints.at(0)->start, 0xF000);
    // The span is the distance from the first to the last address: FFFF minus F000 is 0FFF.
    EXPECT_EQ(machine->breakpoints.at(0)->span, 0x0FFF);
}

TEST_F(MonitorTest, ReadBreakpointsOnZeroPageAreRefusedByTheMachine) {
    run({"BA 00FB R", "BA 01FF W", "BA 0200 R"});
    // One of three remains. The read on 00FB and the write on 01FF both leave nothing behind, and
    // 0200 is accepted. The count is asserted first because at(0) needs an entry.
    ASSERT_EQ(machine->breakpoints.count(), 1);
    EXPECT_EQ(machine->breakpoints.at(0)->start, 0x0200);
}

TEST_F(MonitorTest, ListingStopsOnEscapeBeforeALine) {
    links.line("M 1000 2000");
    // The listing asks for a key before each line. Two empty answers let two lines through and
    // Escape comes before the third, so row 6 stays blank.
    links.keyAtOnce(montest::None);
    links.keyAtOnce(montest::None);
    links.keyAtOnce(montest::Escape);
    monitor->enter(0);
    EXPECT_EQ(row(4).substr(0, 5), ":1000");
    EXPECT_EQ(row(5).substr(0, 5), ":1008");
    EXPECT_EQ(row(6), "");
}

TEST_F(MonitorTest, ExitCommandLeavesTheLoopBeforeLaterKeys) {
    links.line("X");
    links.line("M 1000");
    monitor->enter(0);
    // A blank with the reverse bit set is the cursor, here in the first column of the row below
    // the X.
    EXPECT_EQ(screen().code[4 * 40], 32 | 0x80) << "the cursor stays shown";
    EXPECT_EQ(row(5), "");
    // Six characters and RETURN make the 7 events left in the queue, so the loop ended without
    // taking a single key of the second line.
    EXPECT_EQ(links.events.size(), 7u) << "M 1000 and RETURN were not read";
}

}  // namespace

// The screen editor: typing, editing listed lines, RETURN in column 0, the
// continuation of listings at the screen's edges, key repeat, the eight
// screens and their banks.
#include "tests/monitor/monitor_fixture.h"

namespace {

using namespace montest;

// These tests queue key events in links, let one call of enter consume them until the script runs
// dry, and then compare screen rows, the cursor and RAM. Typing starts on row 3, so the output of
// a first command begins on row 4. Rows 0 to 2 stay put when a listing scrolls, which leaves 22
// rows, 3 to 24, for text. A test that calls enter again must first reset idleFrames, which run
// does itself, or the quit request is still standing.
TEST_F(MonitorTest, EditedMemoryLineStoresItsBytesAndPromptsTheNextLine) {
    poke(0x1000, {1, 2, 3, 4, 5, 6, 7, 8});
    links.line("M 1000");  // the cursor stays on the listed line
    // From column 0, nine steps reach the second byte: the address takes columns 1 to 4 and the
    // first byte 6 and 7. The typed "AA BB" then covers columns 9 to 13, the gap included.
    for (int i = 0; i < 9; i++) links.key(Right);
    links.type("AA BB");
    links.key(Return);
    monitor->enter(0);
    EXPECT_EQ(ram(0x1000, 4), (std::vector<uint8_t>{1, 0xAA, 0xBB, 4}));
    EXPECT_EQ(row(4).substr(0, 29), ":1000 01 AA BB 04 05 06 07 08");
    // The prompt is the next line's address, $1000 + 8, and the cursor waits in column 6, where
    // its first byte goes.
    EXPECT_EQ(row(5), ":1008");
    EXPECT_EQ(screen().cursor.column, 6);
    EXPECT_EQ(screen().cursor.row, 5);
}

TEST_F(MonitorTest, EditedDisassemblyLineStoresOnlyTheBytesInTheirColumns) {
    poke(0x1000, {0x69, 0x01, 0x55});
    links.line("D 1000");
    for (int i = 0; i < 9; i++) links.key(Right);
    // Replaces the operand in columns 9 and 10. The third byte's columns stay blank, so $55 at
    // $1002 must survive although the mnemonic consists of hex digits.
    links.type("02");
    links.key(Return);
    monitor->enter(0);
    EXPECT_EQ(row(4), ",1000 69 02    ADC #$02");
    EXPECT_EQ(ram(0x1000, 3), (std::vector<uint8_t>{0x69, 0x02, 0x55})) << "ADC read as $ADC is no third byte";
    EXPECT_EQ(row(5), ",1002");
    EXPECT_EQ(screen().cursor.column, 6);
}

TEST_F(MonitorTest, ReturnInColumnZeroOnlyMovesDown) {
    poke(0x1000, {1});
    links.type("M 1000");
    // Six steps undo the six typed characters and put the cursor in column 0, where RETURN must
    // not run the command.
    for (int i = 0; i < 6; i++) links.key(Left);
    links.key(Return);
    monitor->enter(0);
    EXPECT_EQ(row(3), "M 1000");
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(screen().cursor.row, 4);
}

TEST_F(MonitorTest, BackspaceAndTheRightEdge) {
    // In column 0 there is nothing to delete, and the cursor stays on row 3.
    links.key(Backspace);
    // The row holds 40 characters, so the last Qs all land in column 39. Backspace then blanks
    // column 38 and leaves the Q to its right.
    for (int i = 0; i < 45; i++) links.type("Q");
    links.key(Backspace);
    monitor->enter(0);
    EXPECT_EQ(row(3), std::string(38, 'Q') + " Q");
    EXPECT_EQ(screen().cursor.column, 38);
}

TEST_F(MonitorTest, TypedCharactersTakeTheirGlyphs) {
    links.type("A1\"?:,");
    links.events.push_back({TypedKey, ':', 0, 1});
    monitor->enter(0);
    // These are screen codes, not ASCII: A is 1, digits and marks keep their values, and the colon
    // with Shift becomes 27, the left bracket.
    const int expected[7] = {1, '1', '"', '?', ':', ',', 27};
    for (int i = 0; i < 7; i++) EXPECT_EQ(screen().code[3 * 40 + i], expected[i]) << i;
}

TEST_F(MonitorTest, DownAtTheBottomContinuesAMemoryListing) {
    // The end address is exclusive: $1000 to $10A0 are 21 lines, which fill rows 4 to 24. The two
    // Downs therefore scroll and add $10A8 and $10B0.
    links.line("M 1000 10A8");
    links.key(Down);
    links.key(Down);
    monitor->enter(0);
    EXPECT_EQ(screen().cursor.row, 24);
    EXPECT_EQ(row(22).substr(0, 5), ":10A0");
    EXPECT_EQ(row(23).substr(0, 5), ":10A8");
    EXPECT_EQ(row(24).substr(0, 5), ":10B0");
}

TEST_F(MonitorTest, UpAtTheTopContinuesADisassemblyBackwards) {
    // NOPs, a JSR ending right before $1000: the walk from $0FE0 lands on it.
    poke(0x0FE0, std::vector<uint8_t>(0x20, 0xEA));
    poke(0x0FFD, {0x20, 0xD2, 0xFF});
    poke(0x1000, {0xEA});
    links.line("D 1000");
    links.key(Up);   // row 4 -> 3: no scroll
    links.key(Up);   // row 3: scrolls and lists the instruction before
    monitor->enter(0);
    EXPECT_EQ(row(3), ",0FFD 20 D2 FF JSR $FFD2");
    EXPECT_EQ(row(4).substr(0, 10), "D 1000");
    EXPECT_EQ(row(5), ",1000 EA       NOP");
}

TEST_F(MonitorTest, HeldDownRepeatsTheContinuation) {
    poke(0x1000, std::vector<uint8_t>(0x100, 0xEA));
    // 21 lines fill rows 4-24; the cursor stays on the last one.
    links.line("D 1000 1015");
    links.key(Down);
    // Held: repeats 16 ticks after the press, then after 4, 4, 3, 3, 2, 2.
    for (int i = 0; i < 34; i++) links.key(None);  // repeats at 16, 20, 24, 27, 30, 32, 34
    // The release code is that of Down with bit 7 set. The ten frames after it would bring more
    // lines if the repeat went on.
    links.key(0xE0D0);  // released
    for (int i = 0; i < 10; i++) links.key(None);
    monitor->enter(0);
    EXPECT_EQ(row(24), ",101C EA       NOP") << "the press and 7 repeats";
}

TEST_F(MonitorTest, PageDownWithoutAListingScrollsBlankLines) {
    links.type("HELLO");
    links.key(PageDown);
    monitor->enter(0);
    for (int r = 3; r <= 24; r++) EXPECT_EQ(row(r), "") << r;
    EXPECT_EQ(screen().cursor.row, 24);
}

TEST_F(MonitorTest, PageDownContinuesTheListingByAPage) {
    links.line("M 1000 10A8");
    links.key(PageDown);
    monitor->enter(0);
    EXPECT_EQ(row(24).substr(0, 5), ":1160") << "24 more lines after $10A0";
    // The top row lies 21 lines above the bottom one: $1160 - 21 * 8 = $10B8.
    EXPECT_EQ(row(3).substr(0, 5), ":10B8");
}

TEST_F(MonitorTest, PageUpWalksTheDisassemblyBackwards) {
    poke(0x0F00, std::vector<uint8_t>(0x100, 0xEA));
    links.line("D 1000");
    links.key(PageUp);
    monitor->enter(0);
    EXPECT_EQ(row(3), ",0FE8 EA       NOP") << "24 instructions before $1000";
    // A page is 24 instructions but 22 fit, so the bottom row shows $0FE8 + 21 = $0FFD.
    EXPECT_EQ(row(24), ",0FFD EA       NOP");
    EXPECT_EQ(screen().cursor.row, 3);
}

TEST_F(MonitorTest, ScreensKeepTheirBanksAndEntryResetsTheCurrentOne) {
    machine->setDriveCount(2);
    links.line("BANK 9");
    // Alt and a digit select a screen counted from 1, so 3 is index 2 in savedBank.
    links.alt('3');
    links.line("BANK 0");
    links.alt('1');
    monitor->enter(0);
    EXPECT_EQ(monitor->screenIndex, 0);
    EXPECT_EQ(row(0), " PC   CY  SR AC XR YR SP IRQ  1541-9");
    EXPECT_EQ(monitor->savedBank[2], 0);
    // Entering again replaces drive bank 9 on the current screen with the bank in the low three
    // bits of the processor port.
    run({});
    EXPECT_EQ(monitor->bank, machine->getProcessorPort() & 7);
}

TEST_F(MonitorTest, ABankOfARemovedDriveFallsBackToAnExistingOne) {
    machine->setDriveCount(3);
    links.line("BANK A");
    links.alt('2');
    monitor->enter(0);
    // The first screen still remembers bank A, the third drive, when that drive goes. The fallback
    // shows on the return to that screen, where 8 is the one drive left.
    machine->setDriveCount(1);
    links.idleFrames = 0;
    links.alt('1');
    links.line("M 1000");
    monitor->enter(0);
    EXPECT_EQ(monitor->bank, 8);
    EXPECT_EQ(row(0), " PC   CY  SR AC XR YR SP IRQ  1541-8");
}

TEST_F(MonitorTest, BreakEntryPrintsBreakAndMovesBelowIt) {
    links.type("M");
    monitor->enter(0);
    run({}, 1);
    EXPECT_EQ(row(3), "*BREAK") << "written over the cursor row, the typed M included";
    EXPECT_EQ(screen().cursor.row, 4);
}

TEST_F(MonitorTest, EscapeAndQuitLeave) {
    links.key(Escape);
    links.line("M 1000");
    monitor->enter(0);
    EXPECT_EQ(row(4), "");
    // Escape left "M 1000" in the queue. Dropping it lets the second half start with an empty
    // script and test the quit request alone.
    links.events.clear();
    links.quit = 1;
    links.line("M 1000");
    monitor->enter(0);
    EXPECT_EQ(row(4), "");
}

}  // namespace

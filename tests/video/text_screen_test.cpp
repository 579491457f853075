// The text screen: encodings, rectangles, rendering into strips, the message
// box, the cursor, the yes/no question's time-out and its screenshot.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "foundation/frame_timer.h"
#include "shell/globals.h"
#include "shell/key_translator.h"
#include "shell/session_parts.h"
#include "video/text_screen.h"

namespace {

// A font whose glyph n has only its top-left pixel set when n is odd.
struct Font {
    uint8_t bytes[4096] = {};
    Font() {
        // The font has 512 glyphs of 8 bytes, top row first, and bit 7 is the leftmost pixel.
        // Glyph 3 thus has 0x80 in byte 24.
        for (int n = 1; n < 512; n += 2) bytes[n * 8] = 0x80;
    }
};

}  // namespace

TEST(TextScreen, PrintEncodingWrapsAndEscapes) {
    Font font;
    TextScreen screen(font.bytes);
    // Capitals become 1 to 26 and small letters 256 more, so "b" is 258. The third character no
    // longer fits on row 0 and goes to cell 40, the start of row 1.
    screen.print("Ab|", 38, 0, 40);
    EXPECT_EQ(screen.code[38], 1);
    EXPECT_EQ(screen.code[39], 258);
    EXPECT_EQ(screen.code[40], 66);
    // The byte after 0xFF is stored as it is, without translation. With a width of 2 the "Z" still
    // fits beside it in cell 81.
    const char escape[] = {'\xFF', 0x51, 'Z', 0};
    screen.print(escape, 0, 2, 2);  // the escape pair counts once
    EXPECT_EQ(screen.code[80], 0x51);
    EXPECT_EQ(screen.code[81], 26);
    const char high[] = {'\x80', '@', '[', ']', '\\', 0};
    screen.print(high, 0, 3, 40);
    EXPECT_EQ(screen.code[120], 0x180);
    EXPECT_EQ(screen.code[121], 0);
    EXPECT_EQ(screen.code[122], 27);
    EXPECT_EQ(screen.code[123], 29);
    EXPECT_EQ(screen.code[124], 77);
    // A line feed goes back to the starting column, not to column 0: from 5 * 40 + 5 = 205 to 245.
    screen.print("x\ny", 5, 5, 40);
    EXPECT_EQ(screen.code[205], 280);
    EXPECT_EQ(screen.code[245], 281);
    const char trailingEscape[] = {'A', '\xFF', 0};
    // A marker in the cell after the "A", to show whether the escape without a partner writes
    // there.
    screen.code[401] = 99;
    EXPECT_EQ(screen.print(trailingEscape, 0, 10, 40), 0);
    EXPECT_EQ(screen.code[401], 99);  // nothing written for the lone escape
    screen.print("past the end", 0, 24, 40);
    screen.print("x", 39, 24, 5);  // wraps off the screen: ignored
}

TEST(TextScreen, PetsciiAndUppercaseEncodings) {
    TextScreen screen(nullptr);
    // The samples are moved by different amounts: 65 - 64 = 1, 97 - 32 = 65, 5 + 128 = 133, 200 -
    // 128 = 72 and 170 - 64 = 106, while 33 stays and 255 becomes 94.
    const unsigned char petscii[] = {65, 97, 5, 200, 255, 170, 33, 0};
    screen.printPetscii(reinterpret_cast<const char*>(petscii), 0, 0, 40);
    const int expected[] = {1, 65, 133, 72, 94, 106, 33};
    for (int i = 0; i < 7; i++) EXPECT_EQ(screen.code[i], expected[i]);
    screen.printUppercase("aZ\n@", 0, 1, 40);
    EXPECT_EQ(screen.code[40], 1);
    EXPECT_EQ(screen.code[41], 26);
    EXPECT_EQ(screen.code[42], 10);  // no line feeds here
    EXPECT_EQ(screen.code[43], 0);
}

TEST(TextScreen, RectanglesScrollClearAndInvert) {
    TextScreen screen(nullptr);
    // Column 2 holds 1, 2, 3, 4 from the top. Scrolling up makes it 2, 3, 4, blank, and scrolling
    // down again blank, 2, 3, 4; the freed row gets code 32 in the current background.
    for (int r = 0; r < 4; r++) screen.putCell(r + 1, 2, r);
    screen.setBackground(3);
    screen.scrollUp(2, 0, 1, 4);
    EXPECT_EQ(screen.code[2], 2);
    EXPECT_EQ(screen.code[82], 4);
    EXPECT_EQ(screen.code[122], 32);
    EXPECT_EQ(screen.background[122], 3);
    screen.scrollDown(2, 0, 1, 4);
    EXPECT_EQ(screen.code[2], 32);
    EXPECT_EQ(screen.code[42], 2);
    screen.invertRect(0, 0, 3, 1);
    EXPECT_EQ(screen.code[2], 32 | 0x80);
    screen.putCell(7, 0, 25);  // cell 1000: ignored
    // These rectangles reach over the edges of the 40 x 25 cells and have to be clipped. No result
    // is compared; the calls only must stay inside the arrays.
    screen.clearRect(38, 23, 10, 10);
    screen.scrollUp(35, 20, 10, 10);
    screen.invertRect(-5, -5, 50, 50);
}

TEST(TextScreen, RenderedStripUsesEachCellsColours) {
    Font font;
    TextScreen screen(font.bytes);
    screen.setForeground(1);
    screen.setBackground(2);
    screen.putCell(3, 0, 4);  // odd glyph: top-left pixel set
    screen.putCell(4, 1, 4);
    // Row 4 is drawn at the top of the strip, 320 pixels to a line: index 8 is the first pixel of
    // cell 1 and index 320 starts the second pixel line.
    screen.renderRows(4, 1);
    EXPECT_EQ(textStrip[0], 1);
    EXPECT_EQ(textStrip[1], 2);
    EXPECT_EQ(textStrip[8], 2);
    EXPECT_EQ(textStrip[320], 2);
    screen.setVisible(0);
    // Glyph 4 is empty and would turn the first pixel into background 2, so a remaining 1 proves
    // that nothing was drawn.
    screen.putCell(4, 0, 4);
    screen.renderRows(4, 1);
    EXPECT_EQ(textStrip[0], 1);  // not visible: the strip keeps its bytes
}

TEST(TextScreen, MessageBoxFramesTheLines) {
    TextScreen screen(nullptr);
    // The box is four rows taller than its text, with a frame row and a blank row above and below:
    // two lines take rows 10 to 15, with the text on 12 and 13.
    screen.messageBox("ONE\nTWO");
    EXPECT_EQ(screen.code[10 * 40 + 0], 112);
    EXPECT_EQ(screen.code[10 * 40 + 39], 110);
    EXPECT_EQ(screen.code[10 * 40 + 1], 64);
    EXPECT_EQ(screen.code[15 * 40 + 0], 109);
    EXPECT_EQ(screen.code[15 * 40 + 39], 125);
    EXPECT_EQ(screen.code[11 * 40 + 0], 66);
    EXPECT_EQ(screen.code[12 * 40 + 18], 15);  // "O" at (40 - 3) / 2
    EXPECT_EQ(screen.code[13 * 40 + 18], 20);  // "T"
    // More than five lines keep the first five; long lines stay inside the frame.
    screen.messageBox("1\n2\n3\n4\n5\n6\n7\nAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(screen.code[8 * 40], 112);
    EXPECT_EQ(screen.code[16 * 40], 109);
    screen.messageBox("");
}

TEST(TextScreen, CursorShowsOnceAndRestoresTheCell) {
    TextScreen screen(nullptr);
    screen.setForeground(5);
    screen.setBackground(6);
    screen.putCell(1, 3, 2);
    screen.cursor.set(3, 2);
    screen.showCursor();
    EXPECT_EQ(screen.code[83], 0x81);
    EXPECT_EQ(screen.background[83], 8);
    // A second call must neither flip the cell back nor save the inverted cell as the one to
    // restore; otherwise hideCursor could not bring back code 1 on background 6.
    screen.showCursor();
    EXPECT_EQ(screen.code[83], 0x81);
    screen.hideCursor();
    EXPECT_EQ(screen.code[83], 1);
    EXPECT_EQ(screen.background[83], 6);
    EXPECT_EQ(screen.foreground[83], 5);
    screen.cursor.set(50, 50);
    screen.showCursor();  // outside: nothing
}

namespace {
std::atomic<int64_t> fakeNow{0};
// Time moves only when it is read, so a loop that waits on the clock ends after a fixed number of
// readings instead of ten real seconds.
int64_t fakeClock() { return fakeNow += 20000000; }  // 20 ms per reading
int quitSet() { return 1; }
}  // namespace

TEST(TextScreen, QuestionTimesOutAfterTenSecondsOrOnQuit) {
    TextScreen screen(nullptr);
    gKeyTranslator = nullptr;
    FrameTimer::setClockSource(fakeClock);
    unsigned start = FrameTimer::tick20ms();
    EXPECT_EQ(screen.askYesNo(), 0);
    unsigned waited = FrameTimer::tick20ms() - start;
    // Ten seconds are 500 ticks of 20 ms. The margin of 20 allows for extra clock readings, each
    // of which adds a tick.
    EXPECT_GE(waited, 500u);
    EXPECT_LT(waited, 520u);
    FrameTimer::setClockSource(nullptr);
    textScreenInput.quitRequested = quitSet;
    EXPECT_EQ(screen.askYesNo(), 0);
    textScreenInput.quitRequested = nullptr;
}

namespace {
int keyStep = 0;
PcKeyCode typedKeys() {
    // A release, an unrelated press, then "Y" (key 0x15).
    static const PcKeyCode keys[] = {0x95, 0x10, 0x15};
    // After the last key the source keeps returning 0, which means no key. Bit 7 marks a release,
    // so 0x95 is "Y" let go and must not count as an answer.
    return keyStep < 3 ? keys[keyStep++] : 0;
}
PcKeyCode escapeKey() { return keyStep++ == 0 ? 0x01 : 0; }
}  // namespace

TEST(TextScreen, QuestionAnswersYesOnYAndNoOnEscape) {
    TextScreen screen(nullptr);
    connectTextScreenKeys();
    KeyTranslator yes(typedKeys);
    // Both key sources share this counter, so it goes back to 0 before each question.
    keyStep = 0;
    gKeyTranslator = &yes;
    EXPECT_EQ(screen.askYesNo(), 1);
    KeyTranslator escape(escapeKey);
    keyStep = 0;
    gKeyTranslator = &escape;
    EXPECT_EQ(screen.askYesNo(), 0);
    // The global points at a translator local to this test and must be cleared before that is
    // destroyed.
    gKeyTranslator = nullptr;
}

// The key translator: characters, modifiers, waiting for a key.
#include <gtest/gtest.h>

#include <deque>

#include "foundation/frame_timer.h"
#include "shell/key_translator.h"

namespace {

std::deque<PcKeyCode> gCodes;
PcKeyCode fakeSource() {
    if (gCodes.empty())
        return 0;
    PcKeyCode c = gCodes.front();
    gCodes.pop_front();
    return c;
}

int64_t gNanos = 0;
int64_t fakeClock() { return gNanos += 10000000; }  // 10 ms each look

struct TranslatorTest : ::testing::Test {
    void SetUp() override { gCodes.clear(); }
    void TearDown() override { FrameTimer::setClockSource(nullptr); }
    KeyTranslator tr{fakeSource};
};

}  // namespace

TEST_F(TranslatorTest, Characters) {
    struct Case { unsigned code; int ch; };
    const Case cases[] = {
        {0x10, 'Q'}, {0x90, 0}, {0x02, '1'}, {0x0B, '0'}, {0x0C, '+'}, {0x0D, '-'},
        {0x1A, '@'}, {0x1B, '*'}, {0x27, ':'}, {0x28, ';'}, {0x29, '='}, {0x2B, '='},
        {0x2C, 'Z'}, {0x32, 'M'}, {0x33, ','}, {0x35, '/'}, {0x39, ' '}, {0x1C, 0},
        {0xE01C, 0}, {0xE039, ' '}, {0xE010, 'Q'}, {0xE00C, 0}, {0xE0B9, 0}, {0xE100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tr.tables->lookup(c.code), c.ch) << std::hex << c.code;
}

TEST_F(TranslatorTest, EventsAndNoEvent) {
    gCodes = {0x10, 0x90};
    KeyEvent e;
    tr.nextKeyEvent(&e);
    EXPECT_EQ(e.code, 0x10);
    EXPECT_EQ(e.character, 'Q');
    tr.nextKeyEvent(&e);
    EXPECT_EQ(e.code, 0x90);
    EXPECT_EQ(e.character, 0);
    tr.nextKeyEvent(&e);
    EXPECT_EQ(e.code, -1);
    EXPECT_EQ(e.character, -1);
}

TEST_F(TranslatorTest, ModifiersFollowPressAndRelease) {
    struct Step { PcKeyCode code; int alt, ctrl, shift; };
    const Step steps[] = {
        {0xE038, 1, 0, 0}, {0x38, 1, 0, 0}, {0xE0B8, 1, 0, 0}, {0xB8, 0, 0, 0},
        {0x1D, 0, 1, 0}, {0xE01D, 0, 1, 0}, {0x9D, 0, 1, 0}, {0xE09D, 0, 0, 0},
        {0x2A, 0, 0, 1}, {0x36, 0, 0, 1}, {0xAA, 0, 0, 1}, {0xB6, 0, 0, 0},
    };
    for (const Step& s : steps) {
        gCodes = {s.code};
        EXPECT_EQ(tr.nextKeyCode(), s.code);
        EXPECT_EQ(tr.alt, s.alt) << std::hex << s.code;
        EXPECT_EQ(tr.ctrl, s.ctrl) << std::hex << s.code;
        EXPECT_EQ(tr.shift, s.shift) << std::hex << s.code;
    }
}

TEST_F(TranslatorTest, WaitForKeyPressDropsPendingAndTimesOut) {
    FrameTimer::setClockSource(fakeClock);
    gCodes = {0x10, 0x90};  // pending: dropped
    EXPECT_EQ(tr.waitForKeyPress(250, 0), 0);
    EXPECT_TRUE(gCodes.empty());
}

TEST_F(TranslatorTest, WaitForKeyPressReturnsFirstPress) {
    FrameTimer::setClockSource(fakeClock);
    gCodes = {0x10};  // pending, dropped
    KeyTranslator::Source s = [] () -> PcKeyCode {
        static int n = 0;
        n++;
        if (n == 1) return 0x10;  // pending
        if (n == 2) return 0;     // end of pending
        if (n == 5) return 0x9E;  // a release does not end the wait
        if (n == 8) return 0xE048;
        return 0;
    };
    KeyTranslator waiting(s);
    EXPECT_EQ(waiting.waitForKeyPress(250, 0), 0xE048);
}

TEST(TranslatorOnTheRings, ModifiersForgottenWhenAnInjectionDropsTheirRelease) {
    clearKeyRings();
    KeyTranslator tr;  // reads the real rings
    queueKeyDown(0x38);  // Left Alt down
    EXPECT_EQ(tr.nextKeyCode(), 0x38);
    EXPECT_EQ(tr.alt, 1);
    queueKeyUp(0x38);  // its release waits in the live ring...
    const uint16_t menuCommand[] = {0x38, 0x19, 0xB8, 0x99};
    injectKeys(menuCommand, 4);  // ...and an injection throws it away
    EXPECT_EQ(tr.nextKeyCode(), 0x38);  // the injected sequence comes first
    EXPECT_EQ(tr.nextKeyCode(), 0x19);
    EXPECT_EQ(tr.nextKeyCode(), 0xB8);
    EXPECT_EQ(tr.alt, 0);
    EXPECT_EQ(tr.nextKeyCode(), 0x99);
    EXPECT_EQ(tr.nextKeyCode(), 0);
    // Alt held before a lone injection without Alt: forgotten as well.
    queueKeyDown(0x38);
    tr.nextKeyCode();
    queueKeyUp(0x38);
    const uint16_t f10[] = {0x44, 0xC4};
    injectKeys(f10, 2);
    EXPECT_EQ(tr.nextKeyCode(), 0x44);
    EXPECT_EQ(tr.alt, 0);
    clearKeyRings();
}

TEST(TranslatorOnTheRings, AFullRingKeepsTheOldestCodes) {
    clearKeyRings();
    KeyTranslator tr;
    for (int i = 0; i < 300; i++)
        queueKeyDown(unsigned(1 + i % 80));
    int read = 0;
    for (PcKeyCode c; (c = tr.nextKeyCode()) != 0; read++)
        ASSERT_EQ(c, 1 + read % 80) << "code " << read;  // nothing overwritten
    EXPECT_GE(read, 255);
    EXPECT_LT(read, 300);
    clearKeyRings();
}

TEST(TranslatorOnTheRings, RightAltLeavesALeftCtrlEventAlone) {
    // The window system sends no fake Left Ctrl ahead of AltGr, so a real
    // Left Ctrl (the C64's COMMODORE key) release just before it stays.
    clearKeyRings();
    KeyTranslator tr;
    queueKeyDown(0x1D);
    queueKeyUp(0x1D);
    queueKeyDown(0x138);  // Right Alt: scan code 0x38 with the extended flag
    EXPECT_EQ(tr.nextKeyCode(), 0x1D);
    EXPECT_EQ(tr.nextKeyCode(), 0x9D);
    EXPECT_EQ(tr.nextKeyCode(), 0xE038);
    EXPECT_EQ(tr.ctrl, 0);
    EXPECT_EQ(tr.alt, 1);
    clearKeyRings();
}

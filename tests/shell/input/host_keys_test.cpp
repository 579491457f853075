// Linux input codes to PC key codes, and the keyboard repeat.
#include <gtest/gtest.h>

#include "shell/host_keys.h"

TEST(HostKeys, MainBlockAndF11F12PassThroughUnchanged) {
    for (int code = 1; code <= 83; code++)
        EXPECT_EQ(pcKeyCodeFromLinux(code), code);
    for (int code = 86; code <= 88; code++)
        EXPECT_EQ(pcKeyCodeFromLinux(code), code);
}

TEST(HostKeys, ExtendedKeysComeFromTheTable) {
    struct Case { int linuxCode; PcKeyCode code; };
    const Case cases[] = {
        {96, 0xE01C}, {97, 0xE01D}, {98, 0xE035}, {99, 0xE037}, {100, 0xE038},
        {102, 0xE047}, {103, 0xE048}, {104, 0xE049}, {105, 0xE04B}, {106, 0xE04D},
        {107, 0xE04F}, {108, 0xE050}, {109, 0xE051}, {110, 0xE052}, {111, 0xE053},
        {119, 0xE045}, {125, 0xE05B}, {126, 0xE05C}, {127, 0xE05D},
        // F-Lock off: the office keys are the function keys.
        {138, 0x3B}, {131, 0x3C}, {182, 0x3D}, {181, 0x3E}, {134, 0x3F}, {206, 0x40},
        {232, 0x41}, {233, 0x42}, {231, 0x43}, {234, 0x57}, {210, 0x58},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pcKeyCodeFromLinux(c.linuxCode), c.code) << c.linuxCode;
}

TEST(HostKeys, NoOtherCodePassesRaw) {
    // Right Ctrl (97) raw would release as 0xE1, the quit code.
    EXPECT_NE(pcKeyRelease(pcKeyCodeFromLinux(97)), 0xE1);
    for (int code : {0, 84, 85, 89, 95, 101, 112, 113, 120, 128, 183, 240, 255, 256, 1000, -1})
        EXPECT_EQ(pcKeyCodeFromLinux(code), 0) << code;
    // Nothing from the table collides with a main-block release code.
    for (int code = 0; code < 768; code++) {
        PcKeyCode k = pcKeyCodeFromLinux(code);
        EXPECT_TRUE(k == 0 || k < 0x80 || (k & 0xFF80) == 0xE000) << code;
    }
}

TEST(HostKeys, ReleaseCodes) {
    EXPECT_EQ(pcKeyRelease(pcKeyCodeFromLinux(134)), 0xBF);  // F5 with F-Lock off
    EXPECT_EQ(pcKeyRelease(0x38), 0xB8);
    EXPECT_EQ(pcKeyRelease(0xE038), 0xE0B8);
    EXPECT_EQ(pcKeyRelease(0), 0);
}

// Key events at 20 ms ticks; collects every code the repeat yields.
static std::vector<std::pair<unsigned, PcKeyCode>> runRepeat(HeldKeys& keys, unsigned from, unsigned to) {
    std::vector<std::pair<unsigned, PcKeyCode>> out;
    for (unsigned t = from; t <= to; t++)
        if (PcKeyCode c = keys.repeat(t))
            out.push_back({t, c});
    return out;
}

TEST(HeldKeys, HeldKeyRepeatsAfter500msThenEvery60ms) {
    HeldKeys keys;
    EXPECT_EQ(keys.press(30, 100), 30);  // A
    auto r = runRepeat(keys, 100, 150);  // one second
    ASSERT_GE(r.size(), 8u);
    EXPECT_EQ(r[0].first, 125u);
    for (size_t i = 1; i < r.size(); i++)
        EXPECT_EQ(r[i].first - r[i - 1].first, 3u);
    for (auto& e : r)
        EXPECT_EQ(e.second, 30);
    EXPECT_EQ(keys.release(30, 151), 0x80 | 30);
    EXPECT_TRUE(runRepeat(keys, 151, 300).empty());
}

TEST(HeldKeys, WindowSystemRepeatIsDropped) {
    HeldKeys keys;
    EXPECT_EQ(keys.press(30, 10), 30);
    EXPECT_EQ(keys.press(30, 40), 0);  // the window system's repeat
    EXPECT_EQ(keys.press(30, 41), 0);
    // ...and it does not restart the delay.
    EXPECT_EQ(keys.repeat(35), 30);
    EXPECT_EQ(keys.release(31, 50), 0);  // not down
}

TEST(HeldKeys, SecondKeyRestartsDelayAndOnlyOneKeyRepeats) {
    HeldKeys keys;
    keys.press(31, 0);   // S
    keys.press(30, 20);  // A: restarts the delay
    EXPECT_TRUE(runRepeat(keys, 0, 44).empty());
    auto r = runRepeat(keys, 45, 60);
    ASSERT_EQ(r.size(), 6u);  // 45, 48, ..., 60: one key a step
    for (auto& e : r)
        EXPECT_EQ(e.second, 30);  // the lowest held code
    keys.release(31, 61);  // releasing either key stops the repeats
    EXPECT_TRUE(runRepeat(keys, 61, 200).empty());
    EXPECT_TRUE(keys.isDown(30));
}

TEST(HeldKeys, WindowsKeysDoNotRepeat) {
    HeldKeys keys;
    EXPECT_EQ(keys.press(125, 0), 0xE05B);
    EXPECT_TRUE(runRepeat(keys, 0, 100).empty());
}

TEST(HeldKeys, FocusLossReleasesEveryHeldKey) {
    HeldKeys keys;
    keys.press(56, 0);   // Left Alt
    keys.press(100, 0);  // Right Alt
    keys.press(30, 0);
    PcKeyCode out[8];
    ASSERT_EQ(keys.releaseAll(out, 8), 3);
    EXPECT_EQ(out[0], 0x80 | 30);
    EXPECT_EQ(out[1], 0x80 | 56);
    EXPECT_EQ(out[2], 0xE0B8);
    EXPECT_FALSE(keys.isDown(0x38));
    EXPECT_TRUE(runRepeat(keys, 0, 100).empty());
    EXPECT_EQ(keys.press(56, 5), 0x38);  // can go down again
}

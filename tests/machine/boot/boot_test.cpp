// The whole board with the stock ROMs: power-on to the READY prompt in all
// three timings with the CIA1 timer interrupt blinking the cursor, and keys
// typed through the matrix reaching BASIC.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_roms.h"
#include "tests/support/headless_machine.h"

namespace {

struct Booted {
    std::unique_ptr<C64> m = std::make_unique<C64>();
    explicit Booted(SystemMode mode = SystemModePal) {
        m->setSystemMode(mode);
        headless::loadRoms(*m, vrntest::romFolder());
    }
    void frames(int n) {
        for (int i = 0; i < n; i++) m->runUntil(0);
    }
    // Holds the key for a few frames, then releases it for a few: the KERNAL
    // scans the keyboard in its timer interrupt.
    void type(uint32_t code) {
        m->setKey(code | 0x80);
        frames(3);
        m->setKey(code & 0x7F);
        frames(3);
    }
};

class BootTest : public ::testing::TestWithParam<SystemMode> {};

TEST_P(BootTest, PowerOnReachesReadyWithTheBannerAndABlinkingCursor) {
    VRN_REQUIRE_ROMS();
    Booted b(GetParam());
    b.frames(300);
    const std::vector<std::string> screen = headless::screenText(*b.m);
    EXPECT_EQ(screen[1], "    **** COMMODORE 64 BASIC V2 ****");
    EXPECT_EQ(screen[3], " 64K RAM SYSTEM  38911 BASIC BYTES FREE");
    EXPECT_EQ(screen[5], "READY.");
    // The cursor cell below READY. flips between space and its reverse.
    uint32_t seen = 0;
    for (int i = 0; i < 60; i++) {
        b.frames(1);
        seen |= 1u << (b.m->ramCells[0x0400 + 6 * 40] == 0xA0 ? 1 : b.m->ramCells[0x0400 + 6 * 40] == 0x20 ? 0 : 2);
    }
    EXPECT_EQ(seen, 3u) << "cursor on and off: the CIA1 timer interrupt runs";

    // The rendered frame: light-blue border, blue background, the banner's
    // pixels where the character ROM puts them in light blue.
    C64& m = *b.m;
    std::vector<std::vector<PixelByte>> frame(m.linesFrame);
    for (int f = 0; f < 3; f++) {
        m.runUntil(0);
        for (uint32_t l = 0; l < m.linesFrame; l++) {
            PixelByte* p = m.renderScreenLine();
            frame[l].assign(p, p + 504);
        }
    }
    const uint32_t top = 0x33;                       // first line of text row 0
    EXPECT_EQ(frame[top - 1][300] & 15, 14) << "border above the text";
    int wrong = 0;
    for (int line = 0; line < 8; line++) {
        for (int c = 0; c < 40; c++) {
            uint32_t code = m.ramCells[0x0400 + 40 + c] & 0xFF;
            uint32_t bits = m.romCells[0xD000 + code * 8 + line] & 0xFF;
            for (int i = 0; i < 8; i++) {
                int want = (bits & (0x80 >> i)) ? 14 : 6;
                if ((frame[top + 8 + line][128 + 8 * c + i] & 15) != want) wrong++;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "banner row pixels";
}

std::string timingName(const ::testing::TestParamInfo<SystemMode>& info) {
    static const char* const names[] = {"Pal", "Ntsc", "NtscOld"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Timings, BootTest,
                         ::testing::Values(SystemModePal, SystemModeNtsc, SystemModeNtscOld), timingName);

// Matrix codes: port A line in bits 4-6, port B line in bits 0-2.
enum : uint32_t {
    KeyP = 0x51, KeyR = 0x21, KeyI = 0x41, KeyN = 0x47, KeyT = 0x26, KeySpace = 0x74,
    Key6 = 0x23, KeyStar = 0x61, Key7 = 0x30, KeyReturn = 0x01,
};

TEST(Typing, PrintSixTimesSevenShowsFortyTwo) {
    VRN_REQUIRE_ROMS();
    Booted b;
    ASSERT_GT(headless::bootToReady(*b.m), 0);
    for (uint32_t k : {KeyP, KeyR, KeyI, KeyN, KeyT, KeySpace, Key6, KeyStar, Key7, KeyReturn}) b.type(k);
    b.frames(10);
    const std::vector<std::string> screen = headless::screenText(*b.m);
    bool found = false;
    for (size_t i = 0; i + 1 < screen.size(); i++)
        if (screen[i] == "PRINT 6*7" && screen[i + 1] == " 42") found = true;
    EXPECT_TRUE(found) << screen[5] << "|" << screen[6] << "|" << screen[7] << "|" << screen[8];
}

TEST(Typing, ShiftedKeyTypesItsShiftedCharacter) {
    VRN_REQUIRE_ROMS();
    Booted b;
    ASSERT_GT(headless::bootToReady(*b.m), 0);
    // "1" with SHIFT is "!": a key code carrying the SHIFT bit closes SHIFT
    // for as long as it is held.
    b.type(0x70 | 0x08);
    b.frames(2);
    EXPECT_EQ(b.m->ramCells[0x0400 + 6 * 40] & 0x7F, uint32_t('!'));
}

}  // namespace

// BMP screenshots: headers, crops and row padding of the three picture
// variants, the 320 x 200 text-screen file, the "vrn%d.bmp" numbering and a
// folder that cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/video/display_fixture.h"
#include "video/bmp_file.h"
#include "video/palettes.h"
#include "video/text_screen.h"

using namespace videotest;

namespace {

std::vector<uint8_t> readFile(const std::string& path) { return vrntest::fileBytes(path); }
uint32_t u32(const std::vector<uint8_t>& b, int at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, int at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Runs the test in a fresh folder of its own.
class ScreenshotTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        char pattern[] = "/tmp/vrn_shots_XXXXXX";
        folder = mkdtemp(pattern);
        old = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(old), 0);
        std::free(old);
        std::string command = "rm -rf " + folder;
        EXPECT_EQ(std::system(command.c_str()), 0);
        DisplayTest::TearDown();
    }
    std::string folder;
    char* old = nullptr;
};

}  // namespace

TEST_F(ScreenshotTest, FourBitFileOfTheVisibleWindow) {
    makeDisplay(0);
    EXPECT_EQ(display->saveScreenshot4Bit(), 0);
    std::vector<uint8_t> f = readFile("vrn0.bmp");
    ASSERT_GE(f.size(), 118u);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(u32(f, 2), f.size());
    EXPECT_EQ(u32(f, 10), 118u);
    EXPECT_EQ(u32(f, 14), 40u);
    EXPECT_EQ(u32(f, 18), 384u);
    EXPECT_EQ(u32(f, 22), 282u);
    EXPECT_EQ(u16(f, 26), 1);
    EXPECT_EQ(u16(f, 28), 4);
    EXPECT_EQ(u32(f, 38), 2400u);
    EXPECT_EQ(u32(f, 46), 16u);
    EXPECT_EQ(u32(f, 50), 16u);
    EXPECT_EQ(u32(f, 54 + 4 * 14), basePalette[14]);
    EXPECT_EQ(f.size(), 118u + 192u * 282u);
    // Top row (last in the file) is border: 0xEE; a middle row has 0x66 in it.
    EXPECT_EQ(f[f.size() - 1], 0xEE);
    EXPECT_EQ(f[118 + 141 * 192 + 100], 0x66);
}

TEST_F(ScreenshotTest, CropsOfWidthFivePadEachVariant) {
    config->SCREENSHOTSTARTX = 300;
    config->SCREENSHOTSTOPX = 305;
    config->SCREENSHOTSTARTY = 100;
    config->SCREENSHOTSTOPY = 102;
    makeDisplay(0);
    EXPECT_EQ(display->saveScreenshot4Bit(), 0);
    EXPECT_EQ(display->saveBlendedScreenshot(), 1);
    EXPECT_EQ(display->saveScreenshot24Bit(), 2);
    std::vector<uint8_t> four = readFile("vrn0.bmp"), eight = readFile("vrn1.bmp"), full = readFile("vrn2.bmp");
    EXPECT_EQ(four.size(), 118u + 2 * 4);
    EXPECT_EQ(eight.size(), 1078u + 2 * 8);
    EXPECT_EQ(full.size(), 54u + 2 * 16);
    EXPECT_EQ(u32(eight, 10), 1078u);
    EXPECT_EQ(u32(full, 10), 54u);
    EXPECT_EQ(u32(full, 46), 0u);  // true colour: no count, or common readers refuse it
    EXPECT_EQ(u32(full, 50), 0u);
    EXPECT_EQ(u16(full, 28), 24);
    EXPECT_EQ(four[118 + 2], 0x60);  // the odd pixel's low nibble is 0
    EXPECT_EQ(four[118 + 3], 0);
    // Two identical frames blend to each pixel's own colour: entry 0x66 is blue.
    EXPECT_EQ(eight[1078], 0x66);
    EXPECT_EQ(u32(eight, 54 + 4 * 0x66), basePalette[6]);
    EXPECT_EQ(full[54 + 15], 0);  // padding
}

// The true-colour file has the colours the screen shows in each palette
// mode: the plain 16 (with COLORSATURATION), the PAL colours, the PAL blend
// (of a flat area: the PAL colour itself).
TEST_F(ScreenshotTest, TrueColourFileHasTheScreensColours) {
    struct Case {
        int mode;
        int saturation;
    };
    for (Case c : {Case{0, 100}, Case{0, 40}, Case{2, 100}, Case{1, 100}}) {
        config->PALETTEMODE = c.mode;
        config->COLORSATURATION = c.saturation;
        makeDisplay(0);
        const int n = display->saveScreenshot24Bit();
        ASSERT_GE(n, 0);
        std::vector<uint8_t> f = readFile(("vrn" + std::to_string(n) + ".bmp").c_str());
        ASSERT_GE(f.size(), 54u + 384u * 3);
        const uint32_t width = u32(f, 18), height = u32(f, 22);
        // The picture's top row, in the fixture's frame colour 6 there.
        const size_t top = 54 + size_t(height - 1) * ((width * 3 + 3) & ~3u) + 3 * 100;
        const uint32_t shown = uint32_t(f[top + 2]) << 16 | f[top + 1] << 8 | f[top];
        const uint32_t expected = c.mode == 0 ? desaturate(basePalette[6], c.saturation) : palPalette[6];
        EXPECT_EQ(shown, expected) << "mode " << c.mode << ", saturation " << c.saturation;
    }
}

TEST_F(ScreenshotTest, TextScreenFileIs320By200) {
    makeDisplay(0);
    uint8_t font[4096] = {};
    TextScreen screen(font);
    screen.setBackground(2);
    screen.clear();
    EXPECT_EQ(screen.saveScreenshot(), 0);
    std::vector<uint8_t> f = readFile("vrn0.bmp");
    ASSERT_EQ(f.size(), 32118u);
    EXPECT_EQ(u32(f, 18), 320u);
    EXPECT_EQ(u32(f, 22), 200u);
    EXPECT_EQ(f[118], 0x22);
}

TEST_F(ScreenshotTest, NumberingSkipsExistingFilesAndFailuresSaySo) {
    makeDisplay(0);
    std::FILE* f = std::fopen("vrn0.bmp", "wb");
    std::fclose(f);
    EXPECT_EQ(display->saveScreenshot4Bit(), 1);
    // A folder that cannot be written: -1 and no file.
    ASSERT_EQ(mkdir("locked", 0500), 0);
    ASSERT_EQ(chdir("locked"), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(display->saveScreenshot4Bit(), -1);
        EXPECT_TRUE(readFile("vrn0.bmp").empty());
    }
    // A name taken by a dangling link is never written through.
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(symlink("target_of_link", "vrn2.bmp"), 0);
    EXPECT_EQ(display->saveScreenshot4Bit(), -1);
    EXPECT_TRUE(readFile("target_of_link").empty());
}

TEST(BmpFile, HeaderSizesForTheThreeDepths) {
    uint32_t colours[256] = {};
    EXPECT_EQ(bmpHeader(5, 1, 4, colours).size(), 118u);
    EXPECT_EQ(bmpHeader(5, 1, 8, colours).size(), 1078u);
    EXPECT_EQ(bmpHeader(5, 1, 24, nullptr).size(), 54u);
    EXPECT_EQ(bmpRowBytes(5, 4), 4);
    EXPECT_EQ(bmpRowBytes(5, 8), 8);
    EXPECT_EQ(bmpRowBytes(5, 24), 16);
}

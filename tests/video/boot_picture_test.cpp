// The real machine with the stock ROMs boots to the READY screen, and the
// Display turns its frames into the picture a user sees: light-blue border,
// blue text area, the banner and READY. on their rows, in a window mode and a
// turned, filtered one.
#include <memory>
#include <vector>

#include "machine/c64.h"
#include "tests/support/test_roms.h"
#include "tests/video/display_fixture.h"
#include "video/palettes.h"

using namespace videotest;

namespace {

class BootPictureTest : public DisplayTest {
protected:
    void boot() {
        bootMachine(c64, 170);
        if (::testing::Test::HasFatalFailure()) return;
        display = std::make_unique<Display>(screenMode, *c64, *config);
        textScreenDisplay = display.get();
        display->updateMode = UpdateFrame;
        display->syncRate = SyncUnlimited;
        for (int frame = 0; frame < 3; frame++) {
            c64->runUntil(0);
            display->renderAndPace(FrameTimer::frameTick());
        }
    }
    void TearDown() override {
        textScreenDisplay = nullptr;
        display.reset();
        c64.reset();
        DisplayTest::TearDown();
    }
    // Light-blue pixels in text row `row`, columns [from, to).
    int textPixels(int row, int from = 0, int to = 40) {
        int n = 0;
        for (int y = 51 + 8 * row; y < 59 + 8 * row; y++)
            for (int x = 128 + 8 * from; x < 128 + 8 * to; x++) n += framePixelTurned(x, y) == basePalette[14];
        return n;
    }
    uint32_t framePixelTurned(int x, int y) {
        const DisplayMode& m = videoOutput.requestedMode;
        int u = m.marginX + (x - m.firstX) * m.scaleX + m.scaleX / 2;
        int v = m.marginY + (y - m.firstLine) * m.scaleY + m.scaleY / 2;
        const uint8_t* at = pictureAddress(u, v);
        uint32_t value = 0;
        if (at) std::memcpy(&value, at, 4);
        return value;
    }
    void expectReadyScreen() {
        EXPECT_EQ(framePixelTurned(100, 30), basePalette[14]);
        EXPECT_EQ(framePixelTurned(200, 120), basePalette[6]);
        EXPECT_EQ(textPixels(0), 0);
        EXPECT_GT(textPixels(1), 0);
        EXPECT_EQ(textPixels(1, 0, 4), 0);  // the banner starts at column 4
        EXPECT_GT(textPixels(1, 4, 5), 0);
        EXPECT_EQ(textPixels(2), 0);
        EXPECT_GT(textPixels(3), 0);
        EXPECT_GT(textPixels(5, 0, 6), 0);  // READY.
        EXPECT_EQ(textPixels(5, 6, 40), 0);
    }

    int screenMode = 0;
    std::unique_ptr<C64> c64;
};

}  // namespace

TEST_F(BootPictureTest, WindowShowsTheReadyScreen) {
    VRN_REQUIRE_ROMS();
    boot();
    expectReadyScreen();
}

TEST_F(BootPictureTest, TurnedScaledWindowShowsTheReadyScreen) {
    VRN_REQUIRE_ROMS();
    config->SCREENROTATE = Rotation270;
    config->SCREENFILTER = FilterScale;
    screenMode = 1;
    boot();
    EXPECT_EQ(videoOutput.requestedMode.bufferWidth, 564);
    expectReadyScreen();
}

// The stock ROMs booted to READY.: the rendered frame shows the screen
// memory through the character ROM pixel for pixel, light blue on blue inside
// a light blue border, with the blinking cursor the only cell that changes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/test_roms.h"
#include "tests/support/headless_machine.h"
#include "tests/support/documented_pixels.h"

namespace {

TEST(ReadyFrame, RenderedFrameMatchesScreenMemoryThroughTheCharacterRom) {
    VRN_REQUIRE_ROMS();
    auto m = std::make_unique<C64>();
    ASSERT_TRUE(headless::loadRoms(*m, vrntest::romFolder()));
    const std::vector<std::vector<PixelByte>> frame = renderFrames(*m, 200);
    ASSERT_TRUE(headless::screenHasLine(*m, "READY."));
    // The frame rendered last was recorded in the frame before; the screen is
    // still then apart from the cursor cell (row 6, column 0).
    const int bg[4] = {6, 1, 2, 3};
    int mismatches = 0;
    for (int row = 0; row < 25; row++) {
        for (int line = 0; line < 8; line++) {
            const std::vector<PixelByte>& out = frame[0x33 + 8 * row + line];
            for (int c = 0; c < 40; c++) {
                if (row == 6 && c == 0) continue;
                const uint32_t code = m->ramCells[0x0400 + row * 40 + c] & 0xFF;
                const uint32_t colour = m->colorRamCells[row * 40 + c] & 15;
                const uint32_t g = m->romCells[0xD000 + code * 8 + line] & 0xFF;
                for (int i = 0; i < 8; i++) {
                    const Expect e = documented(0, code, colour, g, i, bg);
                    const PixelByte p = out[128 + 8 * c + i];
                    if ((p & 15) != e.colour && mismatches++ < 5)
                        ADD_FAILURE() << "row " << row << " line " << line << " col " << c << " px " << i;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    for (uint32_t l : {20u, 0x32u, 0xFBu, 290u}) EXPECT_EQ(frame[l][300], 14 | 0x20) << "border line " << l;
    for (int x : {0, 60, 127, 448, 500}) EXPECT_EQ(frame[0x80][x], 14 | 0x20) << "side border " << x;
    EXPECT_EQ(vicReadHandlers[0x18](*m, 0xD018), 0x15u);
}

}  // namespace

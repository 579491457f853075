// Whole pipeline: screen, colour and character memory filled by the test,
// the VIC-II fetching and recording them on the machine, the renderer
// drawing the frame; every cell pixel is compared with the documented rules
// applied to the memory contents.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machine/c64.h"
#include "tests/support/documented_pixels.h"

namespace {

// Runs one test body over five VIC-II display modes, each given as register values for the machine
// and a mode number for the expected pixels. The two must agree: mode picks the graphics address
// and the rule in documented(), while d011 and d016 reach only the 6502 program.
struct ModeCase {
    const char* name;
    int mode;
    uint8_t d011, d016;
};

class MachineRender : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MachineRender, FrameShowsMemoryByTheDocumentedRules) {
    const ModeCase& m = GetParam();
    auto c64 = std::make_unique<C64>();
    uint32_t* ram = c64->ramCells;
    // Screen at $0400, characters or bitmap at $2000 ($D018 = $18).
    for (int i = 0; i < 1000; i++) {
        // 37 is odd, so 256 cells in a row hold all 256 codes: cell 0 has 5, cell 1 has 42.
        ram[0x0400 + i] = uint32_t((i * 37 + 5) & 0xFF);
        c64->colorRamCells[i] = uint32_t((i * 7 + 3) & 15);
    }
    // The i >> 5 term keeps 256-byte blocks from repeating: byte 0 is 0, byte 256 is 8.
    for (int i = 0; i < 8192; i++) ram[0x2000 + i] = uint32_t((i * 73 + (i >> 5)) & 0xFF);
    // Eight LDA/STA pairs take 40 bytes, so the closing JMP at $0928 jumps to itself and the
    // registers stay put.
    const uint8_t program[] = {
        0xA9, m.d011, 0x8D, 0x11, 0xD0, 0xA9, m.d016, 0x8D, 0x16, 0xD0, 0xA9, 0x18, 0x8D, 0x18, 0xD0,
        0xA9, 0x0E, 0x8D, 0x20, 0xD0, 0xA9, 0x06, 0x8D, 0x21, 0xD0, 0xA9, 0x01, 0x8D, 0x22, 0xD0,
        0xA9, 0x02, 0x8D, 0x23, 0xD0, 0xA9, 0x03, 0x8D, 0x24, 0xD0, 0x4C, 0x28, 0x09,
    };
    for (size_t i = 0; i < sizeof program; i++) ram[0x0900 + i] = program[i];
    const uint8_t reset[2] = {0x00, 0x09};
    c64->loadRom(0xFFFC, 2, reset);

    const std::vector<std::vector<PixelByte>> frame = renderFrames(*c64, 4);
    // Must match what the program stores in $D021 to $D024.
    const int bg[4] = {6, 1, 2, 3};
    int mismatches = 0;
    for (int row = 0; row < 25; row++) {
        for (int line = 0; line < 8; line++) {
            // With YSCROLL 3 the first display line is $33.
            const std::vector<PixelByte>& out = frame[0x33 + 8 * row + line];
            for (int c = 0; c < 40; c++) {
                const int cell = row * 40 + c;
                const uint32_t v = ram[0x0400 + cell];
                const uint32_t k = c64->colorRamCells[cell];
                uint32_t g;
                if (m.mode == 2 || m.mode == 3) g = ram[0x2000 + cell * 8 + line];
                else if (m.mode == 4) g = ram[0x2000 + (v & 0x3F) * 8 + line];
                else g = ram[0x2000 + v * 8 + line];
                for (int i = 0; i < 8; i++) {
                    const Expect e = documented(m.mode, v, k, g, i, bg);
                    const PixelByte p = out[128 + 8 * c + i];
                    // Bit 4 marks background. Cell 5 has colour 6, as does the background, so in
                    // text mode only this bit tells its set pixels apart.
                    if ((p & 15) != e.colour || ((p & 0x10) != 0) != (e.background != 0)) {
                        // Reports stop after five, but the count goes on.
                        if (mismatches++ < 5)
                            ADD_FAILURE() << m.name << " row " << row << " line " << line << " col " << c
                                          << " px " << i << ": got " << int(p) << " want " << e.colour;
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Above and below the display window: border.
    EXPECT_EQ(frame[0x32][300], 14 | 0x20);
    // $33 + 200 lines is $FB, the first line below the window.
    EXPECT_EQ(frame[0xFB][300], 14 | 0x20);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MachineRender,
    ::testing::Values(ModeCase{"text", 0, 0x1B, 0x08}, ModeCase{"multicolourText", 1, 0x1B, 0x18},
                      ModeCase{"bitmap", 2, 0x3B, 0x08}, ModeCase{"multicolourBitmap", 3, 0x3B, 0x18},
                      ModeCase{"extendedColour", 4, 0x5B, 0x08}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

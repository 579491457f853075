// The C64's documented display rules, written out pixel by pixel for the
// tests (independent of the renderer's painter tables), and the machine's
// rendered frame to hold them against.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/c64.h"

namespace {

// The colour of one cell pixel (bit index i, 0 = leftmost) in display mode
// 0-4 from matrix byte v, colour-RAM value k, graphics byte g and the four
// background colours; background = 1 when the pixel counts as background.
struct Expect {
    int colour;
    int background;
};

inline Expect documented(int mode, uint32_t v, uint32_t k, uint32_t g, int i, const int bg[4]) {
    const int bit = (g >> (7 - i)) & 1;
    const int pair = (g >> (6 - (i & 6))) & 3;
    switch (mode) {
    case 0: return bit ? Expect{int(k), 0} : Expect{bg[0], 1};
    case 1:
        if (!(k & 8)) return bit ? Expect{int(k), 0} : Expect{bg[0], 1};
        switch (pair) {
        case 0: return {bg[0], 1};
        case 1: return {bg[1], 1};
        case 2: return {bg[2], 0};
        default: return {int(k & 7), 0};
        }
    case 2: return bit ? Expect{int(v >> 4), 0} : Expect{int(v & 15), 1};
    case 3:
        switch (pair) {
        case 0: return {bg[0], 1};
        case 1: return {int(v >> 4), 1};
        case 2: return {int(v & 15), 0};
        default: return {int(k), 0};
        }
    default: return bit ? Expect{int(k), 0} : Expect{bg[v >> 6], 1};  // extended colour
    }
}

// Runs the machine for the given number of frames, rendering each; returns
// the last frame rendered, one row of 504 pixels a raster line.
inline std::vector<std::vector<PixelByte>> renderFrames(C64& c64, int frames) {
    std::vector<std::vector<PixelByte>> frame(c64.linesFrame);
    for (int f = 0; f < frames; f++) {
        c64.runUntil(0);
        for (uint32_t l = 0; l < c64.linesFrame; l++) {
            PixelByte* p = c64.renderScreenLine();
            frame[l].assign(p, p + 504);
        }
    }
    return frame;
}

}  // namespace

// VIC-II benchmark: emulated frames per second for a frame with all eight
// sprites on (y-expanded, spread over the screen) and a raster interrupt on
// every line that changes the border colour, once without rendering and once
// with every line rendered.
#include <chrono>
#include <cstdio>
#include <memory>

#include "machine/c64.h"

namespace {

std::unique_ptr<C64> busyMachine() {
    auto c64 = std::make_unique<C64>();
    const uint8_t vectors[4] = {0x00, 0x09, 0x00, 0x0A};  // reset $0900, IRQ $0A00
    c64->loadRom(0xFFFC, 4, vectors);
    const uint8_t main[] = {
        0xA9, 0x1B, 0x8D, 0x11, 0xD0,  // display on, 25 rows
        0xA9, 0xFF, 0x8D, 0x15, 0xD0,  // all sprites
        0x8D, 0x17, 0xD0,              // y-expanded
        0x8D, 0x1C, 0xD0,              // multicolour
        0xA9, 0x01, 0x8D, 0x1A, 0xD0,  // raster interrupt
        0x58,                          // CLI
        0x4C, 0x16, 0x09,              // JMP *
    };
    c64->writeRam(0x0900, sizeof main, main);
    const uint8_t irq[] = {
        0xEE, 0x20, 0xD0,  // INC $D020
        0xEE, 0x12, 0xD0,  // INC $D012: the next line
        0xA9, 0xFF, 0x8D, 0x19, 0xD0, 0x40,
    };
    c64->writeRam(0x0A00, sizeof irq, irq);
    for (int n = 0; n < 8; n++) {
        c64->ramCells[0x07F8 + n] = 0x80;
        const uint8_t pos[2] = {uint8_t(30 + 36 * n), uint8_t(40 + 25 * n)};
        c64->writeVicRegisters(0xD000 + 2 * uint32_t(n), 2, pos);
    }
    for (int i = 0; i < 64; i++) c64->ramCells[0x2000 + i] = uint32_t(i * 37 & 0xFF);
    return c64;
}

double framesPerSecond(bool render, int frames) {
    auto c64 = busyMachine();
    for (int i = 0; i < 10; i++) c64->runUntil(0);
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++) {
        c64->runUntil(0);
        if (render)
            for (uint32_t l = 0; l < c64->screenRecord.linesFrame; l++) c64->renderScreenLine();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return frames / s;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    const double run = framesPerSecond(false, frames);
    const double rendered = framesPerSecond(true, frames);
    std::printf("bench_vic: 8 sprites + raster IRQ per line: %.0f frames/s (%.1fx PAL) without rendering, "
                "%.0f frames/s (%.1fx PAL) with rendering\n",
                run, run / 50.125, rendered, rendered / 50.125);
    return 0;
}

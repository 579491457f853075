// The whole machine idling at the READY prompt (boot done, cursor blinking,
// the CIA1 timer interrupt scanning the keyboard 60 times a second): emulated
// frames per second with and without rendering each frame, and the multiple
// of real time (50.125 PAL frames per second is 1x).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/support/rom_files.h"
#include "tests/support/headless_machine.h"

namespace {

double framesPerSecond(C64& c64, bool render, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++) {
        c64.runUntil(0);
        if (render)
            for (uint32_t l = 0; l < c64.screenRecord.linesFrame; l++) c64.renderScreenLine();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return frames / s;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    auto c64 = std::make_unique<C64>();
    if (!headless::loadRoms(*c64, vrntest::romFolder())) {
        std::fprintf(stderr, "bench_machine: ROMs not found in %s\n", vrntest::romFolder().c_str());
        return 1;
    }
    if (headless::bootToReady(*c64) < 0) {
        std::fprintf(stderr, "bench_machine: no READY prompt\n");
        return 1;
    }
    const double run = framesPerSecond(*c64, false, frames);
    const double rendered = framesPerSecond(*c64, true, frames);
    std::printf("bench_machine: READY prompt idle: %.0f frames/s (%.1fx real time) without rendering, "
                "%.0f frames/s (%.1fx real time) with rendering\n",
                run, run / 50.125, rendered, rendered / 50.125);
    return 0;
}

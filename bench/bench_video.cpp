// Frames per second of the machine alone, and of the machine with the
// Display rendering, blitting and filtering every frame in "Window 3x" with
// the "Scale" filter (headless: the present hands the buffer to no window).
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "machine/c64.h"
#include "tests/support/rom_files.h"
#include "video/display.h"
#include "video/video_output.h"
#include "video/video_settings.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    std::vector<uint8_t> kernal, basic, character;
    if (!vrntest::readRom("kernal.rom", kernal) || !vrntest::readRom("basic.rom", basic) ||
        !vrntest::readRom("char.rom", character)) {
        std::printf("bench_video: ROMs not found in %s; nothing measured\n", vrntest::romFolder().c_str());
        return 0;
    }
    auto c64 = std::make_unique<C64>();
    c64->loadRom(0xA000, uint32_t(basic.size()), basic.data());
    c64->loadRom(0xE000, uint32_t(kernal.size()), kernal.data());
    c64->loadRom(0xD000, uint32_t(character.size()), character.data());
    c64->hardReset();
    for (int i = 0; i < 150; i++) c64->runUntil(0);  // to the READY screen

    const int frames = 500;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) c64->runUntil(0);
    double machineOnly = frames / seconds(start);

    VideoSettings settings;
    settings.SCREENFILTER = FilterScale;
    auto display = std::make_unique<Display>(2, *c64, settings);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) {
        c64->runUntil(0);
        display->finishFrame();
    }
    double withVideo = frames / seconds(start);
    std::printf("machine alone: %.1f frames/s\n", machineOnly);
    std::printf("machine + render + blit, \"Window 3x\" with \"Scale\": %.1f frames/s (%d presents)\n", withVideo,
                videoOutput.presents);
    display.reset();
    return 0;
}

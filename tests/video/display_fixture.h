// A Display on a screen record that the test fills: border light blue (14),
// background blue (6), 40 columns, no changes in the frame; the renderer
// starts every frame from that half again.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/frame_timer.h"
#include "machine/c64.h"
#include "tests/support/test_roms.h"
#include "tests/video/video_fixture.h"
#include "video/display.h"
#include "video/record/screen_record.h"
#include "video/text_screen.h"
#include "video/video_settings.h"

namespace videotest {

// The machine with the stock ROMs, hard-reset and run for `frames` frames
// (150 reach the READY prompt).
inline void bootMachine(std::unique_ptr<C64>& c64, int frames) {
    std::vector<uint8_t> kernal, basic, character;
    ASSERT_TRUE(vrntest::readRom("kernal.rom", kernal));
    ASSERT_TRUE(vrntest::readRom("basic.rom", basic));
    ASSERT_TRUE(vrntest::readRom("char.rom", character));
    c64 = std::make_unique<C64>();
    c64->loadRom(0xE000, uint32_t(kernal.size()), kernal.data());
    c64->loadRom(0xA000, uint32_t(basic.size()), basic.data());
    c64->loadRom(0xD000, uint32_t(character.size()), character.data());
    c64->hardReset();
    for (int frame = 0; frame < frames; frame++) c64->runUntil(0);
}

class DisplayTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        config = std::make_unique<VideoSettings>();
        record = std::make_unique<ScreenRecord>();
        record->reset();
        record->resetHalves();
        for (ScreenRecord::Half& h : record->half) {
            h.registersAtStart[0x20] = 14;
            h.registersAtStart[0x21] = 6;
            h.registersAtStart[0x16] = 0x08;
            h.registersAtStart[0x11] = 0x1B;
            h.middleBorderAtStart = 0;
        }
        FrameTimer::setFrameRate(50);
    }
    void TearDown() override {
        textScreenDisplay = nullptr;
        display.reset();
        FrameTimer::setFrameRate(50);
        VideoTest::TearDown();
    }
    void makeDisplay(int screenMode = 0) {
        DisplayMachine machine;
        machine.record = record.get();
        display = std::make_unique<Display>(screenMode, machine, *config);
        textScreenDisplay = display.get();
    }
    // A tick that has just begun, so a whole period lies ahead.
    static int freshTick() {
        int t = FrameTimer::frameTick();
        while (FrameTimer::frameTick() == t) sleepMilliseconds(1);
        return FrameTimer::frameTick();
    }
    // The RGB value the back buffer (X8R8G8B8) shows at frame pixel (x, y).
    uint32_t framePixel(int x, int y) const {
        const DisplayMode& m = videoOutput.requestedMode;
        return pixel(m.marginX + (x - m.firstX) * m.scaleX, m.marginY + (y - m.firstLine) * m.scaleY);
    }

    std::unique_ptr<VideoSettings> config;
    std::unique_ptr<ScreenRecord> record;
    std::unique_ptr<Display> display;
};

}  // namespace videotest

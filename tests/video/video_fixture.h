// A headless output layer for the video tests: a fake display server with a
// chosen list of full-screen modes, and helpers to read back-buffer pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "video/video_output.h"

namespace videotest {

inline std::vector<ScreenModeInfo>& fakeModes() {
    static std::vector<ScreenModeInfo> modes;
    return modes;
}
inline int& fakeOpenResult() {
    static int result = 1;
    return result;
}
inline int fakeOpen() { return fakeOpenResult(); }
inline int fakeDesktop() { return FormatX8R8G8B8; }
inline int fakeList(ScreenModeInfo* out, int capacity) {
    int n = 0;
    for (const ScreenModeInfo& m : fakeModes()) {
        if (n == capacity) break;
        out[n++] = m;
    }
    return n;
}
inline const VideoHost* fakeHost() {
    static VideoHost host = {fakeOpen, fakeDesktop, fakeList, nullptr, nullptr, nullptr};
    return &host;
}

// Installs a full-screen or window mode of the given size directly.
inline DisplayMode makeMode(int width, int height, int format, int windowed = 0) {
    DisplayMode mode;
    mode.name = String(windowed ? "Window" : "test");
    mode.windowed = windowed;
    mode.format = format;
    mode.bufferWidth = mode.clientWidth = width;
    mode.bufferHeight = mode.clientHeight = height;
    return mode;
}

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetVideoOutputForTest();
        fakeModes().clear();
        fakeOpenResult() = 1;
        setVideoHost(fakeHost());
    }
    void TearDown() override { resetVideoOutputForTest(); }

    // Sets a mode and a palette where entry p is the value p + 0x100 (so
    // every written pixel tells which PixelByte it came from).
    void useMode(int width, int height, int format, int rotation = 0, int filter = 0, int windowed = 0) {
        mode = makeMode(width, height, format, windowed);
        setDisplayMode(mode, 0, rotation, filter);
        for (int p = 0; p < 256; p++) {
            videoOutput.outputPalette15[p] = uint16_t(0x100 + p);
            videoOutput.outputPalette16[p] = uint16_t(0x100 + p);
            videoOutput.outputPalette32[p] = uint32_t(0x100 + p);
        }
        clearBackBuffer();
    }
    uint32_t pixel(int column, int row) const {
        const DisplayMode& m = videoOutput.requestedMode;
        const uint8_t* at = videoOutput.backBuffer + row * videoOutput.lockedPitch;
        if (m.format == FormatX8R8G8B8) {
            uint32_t v;
            std::memcpy(&v, at + 4 * column, 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, at + 2 * column, 2);
        return v;
    }
    int countNonZero() const {
        const DisplayMode& m = videoOutput.requestedMode;
        int n = 0;
        for (int r = 0; r < m.bufferHeight; r++)
            for (int c = 0; c < m.bufferWidth; c++) n += pixel(c, r) != 0;
        return n;
    }

    DisplayMode mode;
};

}  // namespace videotest

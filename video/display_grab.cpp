// Grabbed frames (paused redraw, the blended two-frame view, screenshots and
// AVI frames) and the three BMP screenshots of the picture.
#include <cstring>
#include <vector>

#include "video/avi_writer.h"
#include "video/bmp_file.h"
#include "video/display.h"
#include "video/palettes.h"
#include "video/record/screen_record.h"

namespace {

// The cropped picture's rows as BMP/AVI pixel rows, bottom row first, each
// padded: 4 bits a pixel (two colours a byte, the left one high) or 8 bits.
std::vector<uint8_t> bottomUpRows(const uint8_t* topLeft, int stride, int width, int height, int bitsPerPixel) {
    int rowBytes = bmpRowBytes(width, bitsPerPixel);
    // The buffer has to start at zero: the 4-bit branch ORs each nibble into its byte, and the
    // bytes past the picture's width stay 0 as the row's padding.
    std::vector<uint8_t> rows(size_t(rowBytes) * height, 0);
    for (int y = 0; y < height; y++) {
        const uint8_t* source = topLeft + y * stride;
        uint8_t* out = rows.data() + size_t(height - 1 - y) * rowBytes;
        // At 4 bits the pixels 3, 10, 7 become the bytes 0x3A and 0x70; an odd width leaves the
        // last low nibble 0.
        if (bitsPerPixel == 8)
            std::memcpy(out, source, size_t(width));
        else
            for (int x = 0; x < width; x++) out[x / 2] |= uint8_t((source[x] & 15) << (x & 1 ? 0 : 4));
    }
    return rows;
}

}  // namespace

// Renders lines without blitting until the frame in progress is complete.
void Display::finishFrameInProgress() {
    if (!machine.record) return;
    currentLine = recordLine();
    while (currentLine != 0) {
        machine.record->renderLine();
        advanceLine();
    }
}

// One whole frame into the frame buffer: colour values (keepLow 0), or into
// the high nibbles over the colours already there (keepLow 1).
void Display::renderIntoFrameBuffer(int shift, int keepLow) {
    if (!machine.record || !frameBuffer) return;
    int lines = linesFrame(), width = pixelsLine();
    // Both sizes are clipped to the allocated buffer, since the loops below write lines x width
    // bytes without another check.
    if (lines > frameBufferLines) lines = frameBufferLines;
    if (width > frameBufferWidth) width = frameBufferWidth;
    for (int y = 0; y < lines; y++) {
        const PixelByte* line = machine.record->renderLine();
        uint8_t* row = frameBuffer + y * width;
        for (int x = 0; x < width; x++) {
            uint8_t colour = uint8_t((line[x] & 15) << shift);
            // With shift 4 and keepLow 1, a byte holding colour 0x0A that receives colour 5
            // becomes 0x5A. The mask drops an older high nibble, so a byte holds two frames at
            // most.
            row[x] = keepLow ? uint8_t((row[x] & 15) | colour) : colour;
        }
    }
    currentLine = 0;
}

// The frame in progress has to be finished first, so that renderIntoFrameBuffer starts at the top
// of a frame and not in the middle of one. Every byte then holds a plain colour from 0 to 15.
void Display::grabFrame() {
    finishFrameInProgress();
    presentIfNewFrame();
    renderIntoFrameBuffer(0, 0);
    presentIfNewFrame();
    grabbed = 1;
}

// grabFrame leaves the earlier frame in the low nibbles. The machine then runs on and the later
// frame goes into the high ones; without runFrame the second pass renders with no machine time in
// between.
void Display::grabBlendedFrames() {
    grabFrame();
    if (machine.runFrame) machine.runFrame();
    renderIntoFrameBuffer(4, 1);
    grabbed = 1;
}

void Display::grabNextBlendedFrame() {
    // The later frame of the last pair becomes the earlier one of the next: 0x5A shifts to 0x05,
    // and a new colour 3 then makes it 0x35. The shift must come before the render, which keeps
    // only the low nibble.
    if (frameBuffer)
        for (int i = 0; i < frameBufferWidth * frameBufferLines; i++) frameBuffer[i] >>= 4;
    finishFrameInProgress();
    renderIntoFrameBuffer(4, 1);
    grabbed = 1;
}

// The ranges are half open: x1 and y1 lie one past the last pixel and line, so callers get the
// size by subtraction.
void Display::screenshotCrop(int& x0, int& x1, int& y0, int& y1) const {
    const VideoSettings& c = videoSettings;
    int width = pixelsLine(), lines = linesFrame();
    x0 = c.SCREENSHOTSTARTX < 0 ? 0 : c.SCREENSHOTSTARTX;
    x1 = c.SCREENSHOTSTOPX > width ? width : c.SCREENSHOTSTOPX;
    y0 = c.SCREENSHOTSTARTY < 0 ? 0 : c.SCREENSHOTSTARTY;
    y1 = c.SCREENSHOTSTOPY > lines ? lines : c.SCREENSHOTSTOPY;
    // An empty or reversed range falls back to the display mode's visible window. With 312 lines,
    // a start of 320 and a stop of 400 clip to 320 and 312, which selects the fallback.
    if (x0 >= x1 || y0 >= y1) {
        const DisplayMode& m = mode();
        x0 = m.firstX;
        x1 = m.lastX;
        y0 = m.firstLine;
        // The buffer holds one frame: lines past its end are not in it.
        y1 = m.lastLine > lines ? lines : m.lastLine;
    }
}

// Overwrites the frame buffer with plain colours, like grabFrame, but neither presents nor sets
// grabbed.
void Display::addAviFrame() {
    finishFrameInProgress();
    renderIntoFrameBuffer(0, 0);
    int x0, x1, y0, y1;
    screenshotCrop(x0, x1, y0, y1);
    int width = x1 - x0, height = y1 - y0, stride = pixelsLine();
    std::vector<uint8_t> pixels = bottomUpRows(frameBuffer + y0 * stride + x0, stride, width, height, 4);
    addAviVideoFrame(width, height, pixels.data(), videoSettings.PALETTEMODE <= 0 ? basePalette : palPalette);
}

int Display::saveScreenshot4Bit() {
    grabFrame();
    int x0, x1, y0, y1;
    screenshotCrop(x0, x1, y0, y1);
    int width = x1 - x0, height = y1 - y0, stride = pixelsLine();
    std::vector<uint8_t> file = bmpHeader(width, height, 4, videoSettings.PALETTEMODE <= 0 ? basePalette : palPalette);
    // The rows follow the header in the file directly, so both must be built with the same width,
    // height and bit depth.
    std::vector<uint8_t> rows = bottomUpRows(frameBuffer + y0 * stride + x0, stride, width, height, 4);
    file.insert(file.end(), rows.begin(), rows.end());
    return writeNumberedBmp(file);
}

int Display::saveBlendedScreenshot() {
    grabBlendedFrames();
    int x0, x1, y0, y1;
    screenshotCrop(x0, x1, y0, y1);
    int width = x1 - x0, height = y1 - y0, stride = pixelsLine();
    const uint32_t* base = videoSettings.PALETTEMODE <= 0 ? basePalette : palPalette;
    uint32_t table[256];
    for (int a = 0; a < 16; a++) {
        // The index matches the buffer's bytes: a is the high nibble, the later frame, and b the
        // low one. Each channel is averaged on its own and rounded down, so 0x10 and 0x21 give
        // 0x18, and no carry reaches the next channel.
        for (int b = 0; b < 16; b++) {
            uint32_t mixed = 0;
            for (int shift = 0; shift <= 16; shift += 8)
                mixed |= (((base[a] >> shift & 255) + (base[b] >> shift & 255)) >> 1) << shift;
            table[16 * a + b] = mixed;
        }
    }
    std::vector<uint8_t> file = bmpHeader(width, height, 8, table);
    std::vector<uint8_t> rows = bottomUpRows(frameBuffer + y0 * stride + x0, stride, width, height, 8);
    file.insert(file.end(), rows.begin(), rows.end());
    return writeNumberedBmp(file);
}

int Display::saveScreenshot24Bit() {
    grabFrame();
    int x0, x1, y0, y1;
    screenshotCrop(x0, x1, y0, y1);
    int width = x1 - x0, height = y1 - y0, stride = pixelsLine();
    std::vector<uint8_t> file = bmpHeader(width, height, 24, nullptr);
    int rowBytes = bmpRowBytes(width, 24);
    std::vector<uint8_t> rows(size_t(rowBytes) * height, 0);
    const uint8_t* top = frameBuffer + y0 * stride + x0;
    // The file has the colours the screen shows: the PAL blend in its mode,
    // else the 16 colours of the palette mode.
    if (videoSettings.PALETTEMODE == 1) {
        renderPalLine24BottomUp(top, stride, rows.data(), rowBytes, width, height);
    } else {
        uint32_t colours[16];
        for (int c = 0; c < 16; c++)
            colours[c] = videoSettings.PALETTEMODE == 2 ? palPalette[c]
                                                       : desaturate(basePalette[c], videoSettings.COLORSATURATION);
        // Output row n is read from source row height - 1 - n, which gives the bottom-up order
        // that bottomUpRows makes for the other depths.
        for (int n = 0; n < height; n++) {
            const uint8_t* row = top + (height - 1 - n) * stride;
            uint8_t* out = rows.data() + size_t(n) * rowBytes;
            for (int x = 0; x < width; x++) {
                const uint32_t c = colours[row[x] & 15];
                // BMP stores blue first, so the colour 0x112233 is written as 33 22 11.
                out[3 * x] = uint8_t(c);
                out[3 * x + 1] = uint8_t(c >> 8);
                out[3 * x + 2] = uint8_t(c >> 16);
            }
        }
    }
    file.insert(file.end(), rows.begin(), rows.end());
    return writeNumberedBmp(file);
}

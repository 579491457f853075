// Line blitters and output palettes: one frame line of PixelBytes (or of
// values already in the buffer's format) into the back buffer, repeated by the
// mode's scales, placed at its margins and turned by its rotation. Every
// write is clipped to the buffer: text strips are wider than the visible
// window of small or turned modes, and a run must never land outside.
#include <cstring>

#include "video/video_output.h"

namespace {

// Every format other than FormatX8R8G8B8 counts as two bytes.
int bytesPerPixel(int format) { return format == FormatX8R8G8B8 ? 4 : 2; }

// Locking only publishes the buffer's address in lockedBits, and repeated calls leave it as it is.
// pictureAddress returns null until this has happened.
int lockBackBuffer() {
    if (!videoOutput.backBuffer) return 0;
    if (!videoOutput.backBufferLocked) {
        videoOutput.lockedBits = videoOutput.backBuffer;
        videoOutput.backBufferLocked = 1;
    }
    return 1;
}

// Writes count source values as scaleX copies each on the line's rows
// (only the first with Scanlines), through convert.
template <class Pixel, class Source, class Convert>
void writeLine(const Source* source, int count, int startX, int frameLine, Convert convert) {
    const DisplayMode& mode = videoOutput.requestedMode;
    int sx = mode.scaleX, sy = mode.scaleY;
    if (sx < 1 || sx > 3 || sy < 1 || sy > 3 || count <= 0) return;
    int width, height;
    long stepU, stepV;
    pictureGeometry(width, height, stepU, stepV);
    // The sums are done in 64 bits, so that an extreme startX or frameLine cannot overflow before
    // the clipping below.
    int64_t u0 = mode.marginX + (int64_t(startX) - mode.firstX) * sx;
    int64_t v0 = mode.marginY + (int64_t(frameLine) - mode.firstLine) * sy;
    // Whole source pixels whose block lies inside the picture.
    int64_t first = u0 < 0 ? (-u0 + sx - 1) / sx : 0;
    // The left limit rounds up and the right one down, so a source pixel is drawn whole or not at
    // all. With u0 = -3 and scale 2, first is 2 and drawing starts at column 1; pixel 1 would
    // cover columns -1 and 0 and is dropped.
    int64_t last = width - u0 < 0 ? 0 : (width - u0) / sx;
    if (last > count) last = count;
    if (first >= last) return;
    int rows = mode.filter == FilterScanlines ? 1 : sy;
    for (int k = 0; k < rows; k++) {
        int64_t v = v0 + k;
        if (v < 0 || v >= height) continue;
        // Only the start of each row is looked up. The limits above keep the rest of the run
        // inside the picture, so stepping by stepU needs no further test.
        uint8_t* target = pictureAddress(int(u0 + first * sx), int(v));
        if (!target) continue;
        for (int64_t i = first; i < last; i++) {
            Pixel value = convert(source[i]);
            for (int s = 0; s < sx; s++) {
                std::memcpy(target, &value, sizeof value);
                target += stepU;
            }
        }
    }
}

// The fallback surface: the requested geometry without rotation, clipped to
// 384 x 282.
void blitFallbackLine(const uint8_t* pixels, int count, int startX, int frameLine) {
    if (!videoOutput.fallbackSurface) return;
    videoOutput.fallbackLocked = 1;
    const DisplayMode& mode = videoOutput.requestedMode;
    // Scales outside 1 to 3 are clamped here, whereas writeLine draws nothing for them.
    int sx = mode.scaleX < 1 ? 1 : mode.scaleX > 3 ? 3 : mode.scaleX;
    int sy = mode.scaleY < 1 ? 1 : mode.scaleY > 3 ? 3 : mode.scaleY;
    int64_t u0 = mode.marginX + (int64_t(startX) - mode.firstX) * sx;
    int64_t v0 = mode.marginY + (int64_t(frameLine) - mode.firstLine) * sy;
    int rows = mode.filter == FilterScanlines ? 1 : sy;
    // Only the source pixels that can reach the surface.
    int64_t first = u0 < 0 ? -u0 / sx : 0;
    // These limits are loose on purpose, because each column is tested again below. With u0 = -3
    // and scale 2, first is 1, and of that pixel's columns -1 and 0 only column 0 is written, so a
    // cut pixel still shows its visible part.
    int64_t last = (fallbackWidth - u0) / sx + 1;
    if (last > count) last = count;
    for (int k = 0; k < rows; k++) {
        int64_t v = v0 + k;
        if (v < 0 || v >= fallbackHeight) continue;
        uint16_t* row = videoOutput.fallbackSurface + v * fallbackWidth;
        for (int64_t i = first; i < last; i++) {
            uint16_t value = videoOutput.outputPalette16[pixels[i]];
            for (int s = 0; s < sx; s++) {
                int64_t u = u0 + i * sx + s;
                if (u >= 0 && u < fallbackWidth) row[u] = value;
            }
        }
    }
}

// The low bits of each channel are cut off, not rounded: 255, 128, 8 becomes 0x7E01 here and
// 0xFC01 in to16, where green keeps six bits.
uint16_t to15(uint8_t r, uint8_t g, uint8_t b) { return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); }
uint16_t to16(uint8_t r, uint8_t g, uint8_t b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }
uint32_t to32(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

}  // namespace

// Gives the picture's size before it is turned, and the byte steps for one pixel to the right
// (stepU) and one down (stepV). A quarter turn swaps width and height; the steps can be negative
// and must agree with the mapping in pictureAddress.
void pictureGeometry(int& width, int& height, long& stepU, long& stepV) {
    const DisplayMode& mode = videoOutput.requestedMode;
    bool turned = mode.rotation == Rotation90 || mode.rotation == Rotation270;
    width = turned ? mode.bufferHeight : mode.bufferWidth;
    height = turned ? mode.bufferWidth : mode.bufferHeight;
    long bpp = bytesPerPixel(mode.format), pitch = videoOutput.lockedPitch;
    switch (mode.rotation) {
    case Rotation90: stepU = pitch; stepV = -bpp; break;
    case Rotation180: stepU = -bpp; stepV = -pitch; break;
    case Rotation270: stepU = -pitch; stepV = bpp; break;
    default: stepU = bpp; stepV = pitch; break;
    }
}

// Maps a picture position to its byte in the buffer, or null when it lies outside or nothing is
// locked. With Rotation90 and a 384 x 272 buffer the picture is 272 x 384, and its position (0, 0)
// lands in column 383 of row 0.
uint8_t* pictureAddress(int u, int v) {
    const DisplayMode& mode = videoOutput.requestedMode;
    if (!videoOutput.lockedBits) return nullptr;
    int width, height;
    long stepU, stepV;
    pictureGeometry(width, height, stepU, stepV);
    if (u < 0 || v < 0 || u >= width || v >= height) return nullptr;
    int w = mode.bufferWidth, h = mode.bufferHeight;
    int column, row;
    switch (mode.rotation) {
    case Rotation90: column = w - 1 - v; row = u; break;
    case Rotation180: column = w - 1 - u; row = h - 1 - v; break;
    case Rotation270: column = v; row = h - 1 - u; break;
    default: column = u; row = v; break;
    }
    return videoOutput.lockedBits + long(row) * videoOutput.lockedPitch + long(column) * bytesPerPixel(mode.format);
}

void buildPixelPalette(const uint8_t rgb[256][3]) {
    // Only the table of the format in use is filled, so the palette has to be built again after a
    // format change. The fallback surface always takes 16-bit values, whatever format the mode
    // asks for.
    int format = videoOutput.fallback ? FormatR5G6B5 : videoOutput.requestedMode.format;
    for (int n = 0; n < 256; n++) {
        const uint8_t* c = rgb[n];
        if (format == FormatX1R5G5B5) videoOutput.outputPalette15[n] = to15(c[0], c[1], c[2]);
        if (format == FormatR5G6B5) videoOutput.outputPalette16[n] = to16(c[0], c[1], c[2]);
        if (format == FormatX8R8G8B8) videoOutput.outputPalette32[n] = to32(c[0], c[1], c[2]);
    }
}

void clearBackBuffer() {
    if (!appActive() || !videoOutput.device.load() || videoOutput.fallback) return;
    videoOutput.drawnSincePresent = 1;
    if (!lockBackBuffer()) return;
    std::memset(videoOutput.backBuffer, 0, size_t(videoOutput.backBufferBytes));
}

// Takes palette indices and sends them one of three ways: to the fallback surface, to the filter's
// index buffer, or converted straight into the back buffer. The device is not needed when the
// fallback is in use.
void blitIndexLine(const uint8_t* pixels, int count, int startX, int frameLine) {
    if (!appActive()) return;
    if (!videoOutput.device.load() && !videoOutput.fallback) return;
    videoOutput.drawnSincePresent = 1;
    if (videoOutput.fallback) {
        blitFallbackLine(pixels, count, startX, frameLine);
        return;
    }
    if (!lockBackBuffer()) return;
    const DisplayMode& mode = videoOutput.requestedMode;
    // The line is only stored here; its pixels appear when the filter runs. The lock above is
    // still needed, because the filter pass draws nothing while lockedBits is null. At scaleX 1
    // these filters have no effect and the line is drawn directly.
    if ((mode.filter == FilterScale || mode.filter == FilterAntialias) && mode.scaleX >= 2) {
        storeFilterLine(pixels, count, startX, frameLine);
        return;
    }
    switch (mode.format) {
    case FormatX1R5G5B5:
        writeLine<uint16_t>(pixels, count, startX, frameLine, [](uint8_t p) { return videoOutput.outputPalette15[p]; });
        break;
    case FormatR5G6B5:
        writeLine<uint16_t>(pixels, count, startX, frameLine, [](uint8_t p) { return videoOutput.outputPalette16[p]; });
        break;
    case FormatX8R8G8B8:
        writeLine<uint32_t>(pixels, count, startX, frameLine, [](uint8_t p) { return videoOutput.outputPalette32[p]; });
        break;
    default: break;
    }
}

namespace {
// Values that are already in the buffer's format are copied unchanged, past the palettes and the
// doubling filters. The caller's format must equal the mode's, otherwise the line is dropped, not
// converted.
template <class Pixel>
void blitRgbLine(const Pixel* values, int count, int startX, int frameLine, int format) {
    videoOutput.drawnSincePresent = 1;
    if (!appActive() || !videoOutput.device.load() || videoOutput.fallback) return;
    if (!lockBackBuffer() || videoOutput.requestedMode.format != format) return;
    writeLine<Pixel>(values, count, startX, frameLine, [](Pixel p) { return p; });
}
}  // namespace

void blitRgbLine32(const uint32_t* values, int count, int startX, int frameLine) {
    blitRgbLine(values, count, startX, frameLine, FormatX8R8G8B8);
}
// 15-bit and 16-bit lines share the type uint16_t, so only the format passed on tells them apart.
void blitRgbLine16(const uint16_t* values, int count, int startX, int frameLine) {
    blitRgbLine(values, count, startX, frameLine, FormatR5G6B5);
}
void blitRgbLine15(const uint16_t* values, int count, int startX, int frameLine) {
    blitRgbLine(values, count, startX, frameLine, FormatX1R5G5B5);
}

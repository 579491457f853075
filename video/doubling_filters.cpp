// The doubling filters "Scale" and "Antialias". With a horizontal scale of 2
// or 3 the line blitter only stores each run in the filter's index buffer and
// widens the dirty rectangle; the present runs the filter once over that
// rectangle. Each frame pixel becomes a scaleX x scaleX block chosen from it
// (E) and its four neighbours above (B), left (D), right (F) and below (H).
// The buffer keeps a one-pixel guard of zeros around its 312 x 520 area, so
// the neighbours of the edge pixels are always readable; every block is
// clipped to the back buffer.
#include <cstdlib>
#include <cstring>

#include "video/video_output.h"

namespace {

constexpr int guardedColumns = filterColumns + 2;
constexpr int guardedRows = filterRows + 2;

uint8_t* cell(int y, int x) { return videoOutput.filterIndexBuffer + (y + 1) * guardedColumns + (x + 1); }

struct Channels {
    int shift[3];
    int max[3];
};
const Channels channels15 = {{10, 5, 0}, {31, 31, 31}};
const Channels channels16 = {{11, 5, 0}, {31, 63, 31}};
const Channels channels32 = {{16, 8, 0}, {255, 255, 255}};

template <class Pixel>
Pixel corner(Pixel n1, Pixel n2, Pixel e, const Channels& c) {
    uint32_t out = 0;
    for (int k = 0; k < 3; k++) {
        uint32_t a = n1 >> c.shift[k] & c.max[k], b = n2 >> c.shift[k] & c.max[k], m = e >> c.shift[k] & c.max[k];
        out |= ((a + b + 2 * m + 3) >> 2) << c.shift[k];
    }
    return Pixel(out);
}

template <class Pixel>
Pixel edge(Pixel n, Pixel e, const Channels& c) {
    uint32_t out = 0;
    for (int k = 0; k < 3; k++) {
        uint32_t a = n >> c.shift[k] & c.max[k], m = e >> c.shift[k] & c.max[k];
        out |= ((a + m + 1) >> 1) << c.shift[k];
    }
    return Pixel(out);
}

// The block of one frame pixel, row by row (scale 2 uses the first 4 entries
// as 2 x 2, scale 3 all 9 as 3 x 3).
template <class Pixel>
void scaleBlock(const Pixel* palette, uint8_t e, uint8_t b, uint8_t d, uint8_t f, uint8_t h, int scale, Pixel* out) {
    uint8_t tl = (d == b && b != f && d != h) ? d : e;
    uint8_t tr = (f == b && b != d && f != h) ? f : e;
    uint8_t bl = (d == h && h != f && d != b) ? d : e;
    uint8_t br = (f == h && h != d && f != b) ? f : e;
    if (scale == 2) {
        out[0] = palette[tl]; out[1] = palette[tr];
        out[2] = palette[bl]; out[3] = palette[br];
    } else {
        Pixel centre = palette[e];
        out[0] = palette[tl]; out[1] = centre; out[2] = palette[tr];
        out[3] = centre; out[4] = centre; out[5] = centre;
        out[6] = palette[bl]; out[7] = centre; out[8] = palette[br];
    }
}

template <class Pixel>
void antialiasBlock(const Pixel* palette, const Channels& c, uint8_t e8, uint8_t b8, uint8_t d8, uint8_t f8,
                    uint8_t h8, int scale, Pixel* out) {
    Pixel e = palette[e8], b = palette[b8], d = palette[d8], f = palette[f8], h = palette[h8];
    if (scale == 2) {
        out[0] = corner(b, d, e, c); out[1] = corner(b, f, e, c);
        out[2] = corner(h, d, e, c); out[3] = corner(h, f, e, c);
    } else {
        out[0] = corner(b, d, e, c); out[1] = edge(b, e, c); out[2] = corner(b, f, e, c);
        out[3] = edge(d, e, c); out[4] = e; out[5] = edge(f, e, c);
        out[6] = corner(h, d, e, c); out[7] = edge(h, e, c); out[8] = corner(h, f, e, c);
    }
}

// One straight loop per format, scale and rule (the rotation is in the
// buffer steps).
template <class Pixel, int scale, bool antialias>
void filterPass(const Pixel* palette, const Channels& c) {
    int* dirty = videoOutput.dirtyRect;
    const DisplayMode& mode = videoOutput.requestedMode;
    int width, height;
    long stepU, stepV;
    pictureGeometry(width, height, stepU, stepV);
    for (int y = dirty[0]; y < dirty[1]; y++) {
        int v = mode.marginY + (y - mode.firstLine) * mode.scaleY;
        for (int x = dirty[2]; x < dirty[3]; x++) {
            const uint8_t* centre = cell(y, x);
            Pixel block[9];
            if constexpr (antialias)
                antialiasBlock(palette, c, centre[0], centre[-guardedColumns], centre[-1], centre[1],
                               centre[guardedColumns], scale, block);
            else
                scaleBlock(palette, centre[0], centre[-guardedColumns], centre[-1], centre[1],
                           centre[guardedColumns], scale, block);
            int u = mode.marginX + (x - mode.firstX) * scale;
            if (u >= 0 && v >= 0 && u + scale <= width && v + scale <= height) {
                uint8_t* row = pictureAddress(u, v);
                for (int j = 0; j < scale; j++, row += stepV) {
                    uint8_t* target = row;
                    for (int i = 0; i < scale; i++, target += stepU) std::memcpy(target, &block[j * scale + i], sizeof(Pixel));
                }
                continue;
            }
            // A block at the buffer's edge: each pixel on its own.
            for (int j = 0; j < scale; j++) {
                for (int i = 0; i < scale; i++) {
                    uint8_t* target = pictureAddress(u + i, v + j);
                    if (target) std::memcpy(target, &block[j * scale + i], sizeof(Pixel));
                }
            }
        }
    }
}

template <class Pixel, bool antialias>
void filterByScale(const Pixel* palette, const Channels& c) {
    if (videoOutput.requestedMode.scaleX == 2)
        filterPass<Pixel, 2, antialias>(palette, c);
    else if (videoOutput.requestedMode.scaleX == 3)
        filterPass<Pixel, 3, antialias>(palette, c);
}

template <bool antialias>
void runFilter() {
    if (videoOutput.dirtyRect[0] >= 0 && videoOutput.filterIndexBuffer && videoOutput.lockedBits) {
        switch (videoOutput.requestedMode.format) {
        case FormatX1R5G5B5: filterByScale<uint16_t, antialias>(videoOutput.outputPalette15, channels15); break;
        case FormatR5G6B5: filterByScale<uint16_t, antialias>(videoOutput.outputPalette16, channels16); break;
        case FormatX8R8G8B8: filterByScale<uint32_t, antialias>(videoOutput.outputPalette32, channels32); break;
        default: break;
        }
    }
    videoOutput.dirtyRect[0] = -1;
}

}  // namespace

void storeFilterLine(const uint8_t* pixels, int count, int startX, int frameLine) {
    if (frameLine < 0 || frameLine >= filterRows || count <= 0) return;
    if (startX >= filterColumns || int64_t(startX) + count <= 0) return;
    int first = startX < 0 ? -startX : 0;
    int end = int64_t(startX) + count > filterColumns ? filterColumns - startX : count;
    if (first >= end) return;
    if (!videoOutput.filterIndexBuffer) {
        videoOutput.filterIndexBuffer = static_cast<uint8_t*>(std::calloc(size_t(guardedRows) * guardedColumns, 1));
        if (!videoOutput.filterIndexBuffer) return;
    }
    std::memcpy(cell(frameLine, startX + first), pixels + first, size_t(end - first));
    int left = startX + first, right = startX + end;
    int* dirty = videoOutput.dirtyRect;
    if (dirty[0] < 0) {
        dirty[0] = frameLine;
        dirty[1] = frameLine + 1;
        dirty[2] = left;
        dirty[3] = right;
    } else {
        if (frameLine < dirty[0]) dirty[0] = frameLine;
        if (frameLine + 1 > dirty[1]) dirty[1] = frameLine + 1;
        if (left < dirty[2]) dirty[2] = left;
        if (right > dirty[3]) dirty[3] = right;
    }
}

void scaleFilter() { runFilter<false>(); }
void antialiasFilter() { runFilter<true>(); }

void releaseFilterBuffer() {
    std::free(videoOutput.filterIndexBuffer);
    videoOutput.filterIndexBuffer = nullptr;
    for (int& edge : videoOutput.dirtyRect) edge = -1;
}

// Palettes: the user palette, the PAL luma/chroma model, the blended pair
// palette and the PAL blend renderers. All colour arithmetic of the renderers
// is integer; the gamma curve and the clamping share one table.
#include "video/palettes.h"

#include <cmath>
#include <cstdlib>

const uint32_t defaultBasePalette[16] = {
    0x191D19, 0xFCF9FC, 0x933A4C, 0xB6FAFA, 0xD27DED, 0x6ACF6F, 0x4F44D8, 0xFBFB8B,
    0xD89C5B, 0x7F5307, 0xEF839F, 0x575753, 0xA3A7A7, 0xB7FBBF, 0xA397FF, 0xEFE9E7,
};
uint32_t basePalette[16] = {
    0x191D19, 0xFCF9FC, 0x933A4C, 0xB6FAFA, 0xD27DED, 0x6ACF6F, 0x4F44D8, 0xFBFB8B,
    0xD89C5B, 0x7F5307, 0xEF839F, 0x575753, 0xA3A7A7, 0xB7FBBF, 0xA397FF, 0xEFE9E7,
};
uint32_t palPalette[16];
uint32_t pairPalette[256];
int pairDistances[256];
int palLuma[16], palChromaU[16], palChromaV[16];
PalFactors palFactors;

namespace {

// Luma Y, blue difference U, red difference V of the 16 VIC-II colours.
struct Yuv {
    float y, u, v;
};
const Yuv palColours[16] = {
    {0, 0, 0},           {256, 0, 0},         {74, -31.05f, 42.14f}, {163, 31.05f, -42.14f},
    {92, 57.37f, 32.25f}, {128, -57.37f, -32.25f}, {56, 81.14f, 0},   {199, -81.14f, 0},
    {92, -57.37f, 32.25f}, {56, -74.96f, 17.45f}, {128, -31.05f, 42.14f}, {74, 0, 0},
    {117, 0, 0},         {199, -57.37f, -32.25f}, {117, 81.14f, 0},  {163, 0, 0},
};

constexpr int gammaLow = -1024;
constexpr int gammaHigh = 1279;
uint8_t gammaTable[gammaHigh - gammaLow + 1];

void buildGammaTable(float gamma) {
    for (int i = gammaLow; i <= gammaHigh; i++) {
        int value;
        if (i < 0) {
            value = 0;
        } else if (i > 255) {
            value = 255;
        } else {
            float curve = std::pow(float(i), gamma) * std::pow(255.0f, 1.0f - gamma);
            // Extreme gammas give infinities or NaN: both end in the range.
            value = !(curve > 0.0f) ? 0 : curve >= 255.0f ? 255 : int(curve);
        }
        gammaTable[i - gammaLow] = uint8_t(value);
    }
}

uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// The factors can push any product out of range; the table is addressed in
// 64 bits and clamped, so no setting reads outside it.
int64_t truncToInt(double value) {
    if (value != value) return 0;
    if (value > 1e15) return int64_t(1e15);
    if (value < -1e15) return int64_t(-1e15);
    return int64_t(value);
}

// One output pixel of the blend: luma and the two chroma terms, scaled by 256.
struct BlendPixel {
    int r, g, b;
};

// Walks the rows of a blend: for every pixel the luma is centred one pixel to
// the right of it and the chroma is averaged over up to four pixels of its
// own row and of the previous one. wideU: U takes the four samples x-2..x+1
// (x-3..x above) and V the three x-2..x (x-3..x-1 above); else the reverse.
template <class Emit>
void blendRows(const uint8_t* index, int indexStride, int width, int height, bool bottomUp, bool wideU,
               Emit emit) {
    if (width <= 0 || height <= 0) return;
    // Edge-replicated copies of one row, padded by 3 on the left, 2 on the right.
    auto at = [&](const uint8_t* row, int x) {
        if (x < 0) x = 0;
        if (x >= width) x = width - 1;
        return row[x] & 15;
    };
    for (int n = 0; n < height; n++) {
        int rowIndex = bottomUp ? height - 1 - n : n;
        int prevIndex = n == 0 ? rowIndex : (bottomUp ? rowIndex + 1 : rowIndex - 1);
        const uint8_t* row = index + int64_t(rowIndex) * indexStride;
        const uint8_t* prev = index + int64_t(prevIndex) * indexStride;
        for (int x = 0; x < width; x++) {
            int64_t ys = (int64_t(palLuma[at(row, x)]) + 6 * int64_t(palLuma[at(row, x + 1)]) +
                          palLuma[at(row, x + 2)]) >> 3;
            const int* wide = wideU ? palChromaU : palChromaV;
            const int* narrow = wideU ? palChromaV : palChromaU;
            // Each chroma term is the mean of its samples (eight and six), so
            // an area of one colour shows that colour's own PAL value.
            int64_t wideMean = (int64_t(wide[at(row, x - 2)]) + wide[at(row, x - 1)] + wide[at(row, x)] +
                                wide[at(row, x + 1)] + wide[at(prev, x - 3)] + wide[at(prev, x - 2)] +
                                wide[at(prev, x - 1)] + wide[at(prev, x)]) / 8;
            int64_t narrowMean = (int64_t(narrow[at(row, x - 2)]) + narrow[at(row, x - 1)] + narrow[at(row, x)] +
                                  narrow[at(prev, x - 3)] + narrow[at(prev, x - 2)] + narrow[at(prev, x - 1)]) / 6;
            int64_t us = wideU ? wideMean : narrowMean;
            int64_t vs = wideU ? narrowMean : wideMean;
            int64_t bs = ys + us;
            int64_t rs = ys + vs;
            BlendPixel p{gammaClamp(rs >> 8), gammaClamp((436 * ys - 130 * rs - 50 * bs) >> 16), gammaClamp(bs >> 8)};
            emit(n, x, p);
        }
    }
}

}  // namespace

int gammaClamp(int64_t index) {
    if (index < gammaLow) index = gammaLow;
    if (index > gammaHigh) index = gammaHigh;
    return gammaTable[index - gammaLow];
}

void buildPalPalette() {
    buildGammaTable(palFactors.gamma);
    buildPairPalette(palFactors.saturation, palFactors.brightness, palFactors.contrast);
    buildPairDistances();
}

void buildPairPalette(float saturation, float brightness, float contrast) {
    float k = contrast * 256.0f;
    int64_t t[16];
    for (int c = 0; c < 16; c++) {
        t[c] = truncToInt(k * (brightness * 128.0f + palColours[c].y));
        int64_t o = truncToInt(k * (saturation * palColours[c].u));
        int64_t r = truncToInt(k * (saturation * palColours[c].v));
        palLuma[c] = int(t[c] > 0x3FFFFFFF ? 0x3FFFFFFF : t[c] < -0x3FFFFFFF ? -0x3FFFFFFF : t[c]);
        palChromaU[c] = int(o > 0x3FFFFFFF ? 0x3FFFFFFF : o < -0x3FFFFFFF ? -0x3FFFFFFF : o);
        palChromaV[c] = int(r > 0x3FFFFFFF ? 0x3FFFFFFF : r < -0x3FFFFFFF ? -0x3FFFFFFF : r);
        palPalette[c] = rgb(gammaClamp((t[c] + r) >> 8),
                            gammaClamp((436 * t[c] - 130 * (t[c] + r) - 50 * (t[c] + o)) >> 16),
                            gammaClamp((t[c] + o) >> 8));
    }
    for (int j = 0; j < 16; j++) {
        for (int i = 0; i < 16; i++) {
            int64_t u = t[i] + truncToInt(k * saturation * float((palColours[j].u + palColours[i].u) * 0.5f));
            int64_t v = t[i] + truncToInt(k * saturation * float((palColours[j].v + palColours[i].v) * 0.5f));
            pairPalette[16 * j + i] =
                rgb(gammaClamp(v >> 8), gammaClamp((436 * t[i] - 50 * u - 130 * v) >> 16), gammaClamp(u >> 8));
        }
    }
}

void buildPairDistances() {
    for (int k = 0; k < 256; k++) {
        uint32_t a = pairPalette[k], b = pairPalette[k & 15];
        pairDistances[k] = std::abs(int(a >> 16 & 255) - int(b >> 16 & 255)) +
                           std::abs(int(a >> 8 & 255) - int(b >> 8 & 255)) + std::abs(int(a & 255) - int(b & 255));
    }
}

uint32_t desaturate(uint32_t colour, int percent) {
    int64_t r = colour >> 16 & 255, g = colour >> 8 & 255, b = colour & 255;
    int64_t y = (299 * r + 587 * g + 114 * b) / 1000;
    int64_t f = (100 - int64_t(percent)) * y;
    auto channel = [](int64_t v) { return int(v < 0 ? 0 : v > 255 ? 255 : v); };
    return rgb(channel((percent * r + f) / 100), channel((percent * g + f) / 100), channel((percent * b + f) / 100));
}

void renderPalLine32(const uint8_t* index, int indexStride, uint32_t* out, int outStride, int width, int height) {
    blendRows(index, indexStride, width, height, false, false, [&](int n, int x, const BlendPixel& p) {
        uint32_t& pixel = out[int64_t(n) * outStride + x];
        pixel = (pixel & 0xFF000000u) | rgb(p.r, p.g, p.b);
    });
}

void renderPalLine16(const uint8_t* index, int indexStride, uint16_t* out, int outStride, int width, int height) {
    blendRows(index, indexStride, width, height, false, true, [&](int n, int x, const BlendPixel& p) {
        out[int64_t(n) * outStride + x] = uint16_t((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3));
    });
}

void renderPalLine15(const uint8_t* index, int indexStride, uint16_t* out, int outStride, int width, int height) {
    blendRows(index, indexStride, width, height, false, true, [&](int n, int x, const BlendPixel& p) {
        out[int64_t(n) * outStride + x] = uint16_t((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
    });
}

void renderPalLine24BottomUp(const uint8_t* index, int indexStride, uint8_t* out, int outStride, int width,
                             int height) {
    blendRows(index, indexStride, width, height, true, true, [&](int n, int x, const BlendPixel& p) {
        uint8_t* pixel = out + int64_t(n) * outStride + 3 * x;
        pixel[0] = uint8_t(p.b);
        pixel[1] = uint8_t(p.g);
        pixel[2] = uint8_t(p.r);
    });
}

void renderPairIndexLines(const uint8_t* index, int indexStride, uint8_t* out, int outStride, int width,
                          int height) {
    for (int n = 0; n < height; n++) {
        const uint8_t* row = index + int64_t(n) * indexStride;
        const uint8_t* above = row - indexStride;
        uint8_t* target = out + int64_t(n) * outStride;
        for (int x = 0; x < width; x++) {
            int own = row[x] & 15;
            int partner;
            if (n == 0) {
                partner = x == 0 ? own : row[x - 1] & 15;
            } else if (x == 0) {
                partner = above[0] & 15;
            } else {
                int up = above[x] & 15, left = row[x - 1] & 15;
                partner = pairDistances[16 * up + own] > pairDistances[16 * left + own] ? up : left;
            }
            target[x] = uint8_t(16 * partner + own);
        }
    }
}

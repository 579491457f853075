// How C64 colour indexes become RGB colours.
//
// Three palette modes (PALETTEMODE): 0 the 16 user colours of the base
// palette with a saturation percentage; 2 the 16 colours of the PAL palette,
// computed from a luma/chroma model of the VIC-II's colours; 1 a PAL
// television, whose chroma is averaged over neighbouring pixels and over two
// lines. Mode 1 is served either by the blend renderers below, which compute
// every output pixel from the luma and chroma tables, or (with the Scale and
// Antialias filters) by the 256-entry pair palette of blended colour pairs.
// The tables are process-wide and rebuilt by the Display when a palette
// setting changes.
#pragma once
#include <cstdint>

// palettes.cpp
// The 16 user colours 0x00RRGGBB (RGBCOLOR0 to RGBCOLOR15; the configuration
// reads and writes this table), and their built-in values.
extern uint32_t basePalette[16];
extern const uint32_t defaultBasePalette[16];
// The 16 computed PAL colours and the 256 blended pairs: entry 16j + i is
// colour i with its chroma averaged with colour j's.
extern uint32_t palPalette[16];
extern uint32_t pairPalette[256];
// Entry k: sum of the channel distances of pairPalette[k] from pairPalette[k & 15].
extern int pairDistances[256];
// Luma and the two chroma terms of each colour, as the blend renderers use them.
extern int palLuma[16], palChromaU[16], palChromaV[16];

// The four PAL factors (PALSATURATION, PALBRIGHTNESS, PALCONTRAST, PALGAMMA
// divided by 1,000); buildPalPalette reads them.
struct PalFactors {
    float saturation = 1.0f;
    float brightness = 0.0f;
    float contrast = 1.0f;
    float gamma = 1.136f;
};
extern PalFactors palFactors;

// Gamma table from palFactors, then the palettes and the pair distances.
void buildPalPalette();
void buildPairPalette(float saturation, float brightness, float contrast);
void buildPairDistances();
// The clamp-and-gamma lookup: 0 below 0, the gamma curve at 0-255, 255 above;
// an index outside -1,024..1,279 is first brought into that range.
int gammaClamp(int64_t index);

// Colour c (0x00RRGGBB) mixed towards its grey by (100 - percent) percent.
uint32_t desaturate(uint32_t colour, int percent);

// PAL blend renderers: rows of colour indexes (low 4 bits count) to one
// colour pixel per input pixel. Strides are in elements; the row above a row
// is its "previous" row (the first row is its own). Chroma samples beyond the
// row's ends repeat its edge pixels.
void renderPalLine32(const uint8_t* index, int indexStride, uint32_t* out, int outStride, int width, int height);
void renderPalLine16(const uint8_t* index, int indexStride, uint16_t* out, int outStride, int width, int height);
void renderPalLine15(const uint8_t* index, int indexStride, uint16_t* out, int outStride, int width, int height);
// Three bytes blue, green, red per pixel; outStride in bytes. The rows are
// taken bottom-up: row n's previous row is row n + 1 (the screenshot order).
void renderPalLine24BottomUp(const uint8_t* index, int indexStride, uint8_t* out, int outStride, int width, int height);
// Pair indexes: each pixel becomes 16 x partner + own colour, shown through
// the pair palette.
void renderPairIndexLines(const uint8_t* index, int indexStride, uint8_t* out, int outStride, int width, int height);

// Palettes: the base colours, desaturation, the PAL luma/chroma model, the
// pair palette and the PAL blend renderers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "video/palettes.h"

namespace {

void buildWith(float saturation, float brightness = 0, float contrast = 1, float gamma = 1.136f) {
    palFactors.saturation = saturation;
    palFactors.brightness = brightness;
    palFactors.contrast = contrast;
    palFactors.gamma = gamma;
    buildPalPalette();
}

int channel(uint32_t c, int k) { return int(c >> (16 - 8 * k) & 255); }

}  // namespace

TEST(Palettes, BaseColoursAreTheBuiltInSixteen) {
    EXPECT_EQ(defaultBasePalette[0], 0x191D19u);
    EXPECT_EQ(defaultBasePalette[6], 0x4F44D8u);
    EXPECT_EQ(defaultBasePalette[14], 0xA397FFu);
    EXPECT_EQ(defaultBasePalette[15], 0xEFE9E7u);
    for (int i = 0; i < 16; i++) EXPECT_EQ(basePalette[i], defaultBasePalette[i]);
}

TEST(Palettes, DesaturationKeepsOrGreysTheColour) {
    EXPECT_EQ(desaturate(0x4F44D8, 100), 0x4F44D8u);
    int y = (299 * 0x4F + 587 * 0x44 + 114 * 0xD8) / 1000;
    EXPECT_EQ(desaturate(0x4F44D8, 0), uint32_t(y << 16 | y << 8 | y));
    uint32_t half = desaturate(0xFF0000, 50);
    EXPECT_EQ(channel(half, 0), (50 * 255 + 50 * 76) / 100);
}

TEST(Palettes, DefaultPalColoursMatchTheModel) {
    buildWith(1.0f);
    EXPECT_EQ(palPalette[0], 0u);
    EXPECT_EQ(palPalette[1], 0xFFFFFFu);
    // Blue (6) has more blue than red; yellow (7) more red and green than blue.
    EXPECT_GT(channel(palPalette[6], 2), channel(palPalette[6], 0));
    EXPECT_GT(channel(palPalette[7], 0), channel(palPalette[7], 2));
    // A pair of a colour with itself is that colour's PAL value.
    for (int c = 0; c < 16; c++) {
        for (int k = 0; k < 3; k++) EXPECT_NEAR(channel(pairPalette[17 * c], k), channel(palPalette[c], k), 1);
        EXPECT_EQ(pairDistances[c], 0);  // a pair with colour 0 measured against itself
    }
}

TEST(Palettes, NoSaturationGivesGreysAndPairsOfOneColourAlike) {
    buildWith(0.0f);
    for (int c = 0; c < 16; c++) {
        uint32_t p = palPalette[c];
        EXPECT_EQ(channel(p, 0), channel(p, 1));
        EXPECT_EQ(channel(p, 1), channel(p, 2));
        for (int j = 0; j < 16; j++) EXPECT_EQ(pairPalette[16 * j + c], pairPalette[c]);
    }
}

TEST(Palettes, ExtremeFactorsStayInsideTheGammaTable) {
    buildWith(1000.0f, 1000.0f, 1000.0f, 3.0f);
    buildWith(-1000.0f, -1000.0f, -1000.0f, 0.1f);
    uint8_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t out[8];
    renderPalLine32(row, 8, out, 8, 8, 1);
    EXPECT_EQ(gammaClamp(-100000), 0);
    EXPECT_EQ(gammaClamp(100000), 255);
}

TEST(Palettes, BlendRendererCentresLumaOneToTheRight) {
    buildWith(1.0f, 0.0f, 1.0f, 1.0f);  // gamma 1: the table is the identity
    // Luma 240 x 256 at one column of a row of luma 0, no chroma: white has
    // luma 256, so fake a colour by scaling: use the luma table directly.
    int savedLuma = palLuma[1], savedU = palChromaU[1], savedV = palChromaV[1];
    palLuma[1] = 240 * 256;
    palChromaU[1] = palChromaV[1] = 0;
    uint8_t row[12] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    uint32_t out[12] = {};
    renderPalLine32(row, 12, out, 12, 12, 1);
    EXPECT_EQ(channel(out[4], 0), 30);
    EXPECT_EQ(channel(out[5], 0), 180);
    EXPECT_EQ(channel(out[6], 0), 30);
    EXPECT_EQ(channel(out[3], 0), 0);
    palLuma[1] = savedLuma;
    palChromaU[1] = savedU;
    palChromaV[1] = savedV;
}

// An area of one colour shows that colour's PAL value in every renderer
// (a blend that desaturates a flat area shows colours the screen never has).
TEST(Palettes, UniformAreaShowsItsOwnColour) {
    buildWith(1.0f);
    for (int colour = 0; colour < 16; colour++) {
        uint8_t rows[3 * 16];
        for (uint8_t& p : rows) p = uint8_t(colour);
        uint32_t out32[3 * 16];
        uint16_t out16[3 * 16];
        uint8_t out24[3 * 48];
        renderPalLine32(rows, 16, out32, 16, 16, 3);
        renderPalLine16(rows, 16, out16, 16, 16, 3);
        renderPalLine24BottomUp(rows, 16, out24, 48, 16, 3);
        const uint32_t c = palPalette[colour];
        EXPECT_EQ(out32[16 + 8] & 0xFFFFFF, c) << colour;
        EXPECT_EQ(out16[16 + 8], uint16_t((c >> 19 & 31) << 11 | (c >> 10 & 63) << 5 | (c >> 3 & 31))) << colour;
        EXPECT_EQ(uint32_t(out24[48 + 26]) << 16 | out24[48 + 25] << 8 | out24[48 + 24], c) << colour;
    }
}

TEST(Palettes, BlendRendererKeepsTheFourthByteAndReadsNoFurtherThanTheRow) {
    buildWith(1.0f);
    uint8_t* row = static_cast<uint8_t*>(std::malloc(5));  // exact size: the sanitizer checks the edges
    for (int i = 0; i < 5; i++) row[i] = uint8_t(i + 2);
    uint32_t out[5];
    for (uint32_t& p : out) p = 0xAB000000;
    renderPalLine32(row, 5, out, 5, 5, 1);
    for (uint32_t p : out) EXPECT_EQ(p >> 24, 0xABu);
    uint8_t out24[15];
    renderPalLine24BottomUp(row, 5, out24, 15, 5, 1);
    std::free(row);
}

TEST(Palettes, PairIndexesChooseTheStrongerPartner) {
    buildWith(1.0f);
    uint8_t rows[2][3] = {{2, 6, 7}, {2, 6, 6}};
    uint8_t out[2][3];
    renderPairIndexLines(&rows[0][0], 3, &out[0][0], 3, 3, 2);
    EXPECT_EQ(out[0][0], 16 * 2 + 2);  // first pixel pairs with itself
    EXPECT_EQ(out[0][1], 16 * 2 + 6);  // first row: the left neighbour
    EXPECT_EQ(out[1][0], 16 * 2 + 2);  // first pixel of a row: the one above
    // Pixel (1, 2) own colour 6: above 7, left 6; the larger distance wins.
    int up = pairDistances[16 * 7 + 6], left = pairDistances[16 * 6 + 6];
    EXPECT_EQ(out[1][2], up > left ? 16 * 7 + 6 : 16 * 6 + 6);
}

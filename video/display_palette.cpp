// The Display's output palettes: which 256 colours the back buffer shows, by
// PALETTEMODE (2 the PAL colours, 1 the pair palette, else the base palette
// with COLORSATURATION), and the blend palette of the two-frame view.
#include "video/display.h"
#include "video/palettes.h"

namespace {

void putColour(uint8_t rgb[3], uint32_t colour) {
    rgb[0] = uint8_t(colour >> 16);
    rgb[1] = uint8_t(colour >> 8);
    rgb[2] = uint8_t(colour);
}

}  // namespace

void Display::takePalFactors() {
    const VideoSettings& c = videoSettings;
    palFactors.saturation = float(c.PALSATURATION) / 1000.0f;
    palFactors.brightness = float(c.PALBRIGHTNESS) / 1000.0f;
    palFactors.contrast = float(c.PALCONTRAST) / 1000.0f;
    palFactors.gamma = float(c.PALGAMMA) / 1000.0f;
}

// The palette mode picks the colours (PAL-model, pair table or the base
// set); setColours is how the 16-colour sets are spread over the 256 entries.
void Display::applyPaletteMode(void (Display::*setColours)(const uint32_t colours[16], int saturation)) {
    int paletteMode = videoSettings.PALETTEMODE;
    if (paletteMode == 2)
        (this->*setColours)(palPalette, 100);
    else if (paletteMode == 1)
        setPairPalette(pairPalette);
    else
        (this->*setColours)(basePalette, videoSettings.COLORSATURATION);
}

void Display::setPaletteByMode() { applyPaletteMode(&Display::setDesaturatedPalette); }

void Display::rebuildPalette() {
    takePalFactors();
    buildPalPalette();
    setPaletteByMode();
}

void Display::rebuildBlendPalette() { applyPaletteMode(&Display::setBlendPalette); }

void Display::setDesaturatedPalette(const uint32_t colours[16], int saturation) {
    uint8_t rgb[256][3];
    for (int p = 0; p < 256; p++) putColour(rgb[p], desaturate(colours[p & 15], saturation));
    buildPixelPalette(rgb);
}

void Display::setPairPalette(const uint32_t colours[256]) {
    uint8_t rgb[256][3];
    for (int p = 0; p < 256; p++) putColour(rgb[p], colours[p]);
    buildPixelPalette(rgb);
}

void Display::setBlendPalette(const uint32_t colours[16], int saturation) {
    uint8_t rgb[256][3];
    for (int j = 0; j < 16; j++) {
        uint32_t second = desaturate(colours[j], saturation);
        for (int i = 0; i < 16; i++) {
            uint32_t first = desaturate(colours[i], saturation);
            uint8_t* out = rgb[16 * j + i];
            for (int k = 0; k < 3; k++) {
                int shift = 16 - 8 * k;
                out[k] = uint8_t((int(second >> shift & 255) + int(first >> shift & 255)) / 2);
            }
        }
    }
    buildPixelPalette(rgb);
}

// The Palette page: how the 16 C64 colours become PC colours. In mode 0 the
// base palette's RGB values and its saturation; in the PAL modes brightness,
// contrast, saturation and gamma. Every change is drawn into the picture
// behind the menu at once.
#include <algorithm>
#include <cstdio>

#include "menu/menu_handler.h"

namespace {

// Edits the colour settings in place and has the PC palette rebuilt from them. runPalettePage()
// hands the item table, a paint function and a key function to runPage(); both functions take the
// current row from selectedRow, an index into paletteItems. The paint function reads mode,
// settings and base colours anew at each call, so the key function keeps no copies. The mode
// decides which rows react: Red, Green and Blue in mode 0 alone, Saturation in each mode but in
// different units, the other PAL rows outside mode 0.
const char* const rgbHints[4] = {"F1=Plus 1", "F2=Minus 1", "F3=Plus 10", "F4=Minus 10"};
const char* const palHints[4] = {"F1=Plus 0.01", "F2=Minus 0.01", "F3=Plus 0.001", "F4=Minus 0.001"};
const MenuItem paletteItems[] = {
    {2, 3, "Palette Mode", "", {"F1=Next", "F2=Previous"}, 0},
    {2, 5, "Palette Index", "", {"F1=Next", "F2=Previous"}, 0},
    {3, 6, "Red", "", {rgbHints[0], rgbHints[1], rgbHints[2], rgbHints[3]}, 0},
    {3, 7, "Green", "", {rgbHints[0], rgbHints[1], rgbHints[2], rgbHints[3]}, 0},
    {3, 8, "Blue", "", {rgbHints[0], rgbHints[1], rgbHints[2], rgbHints[3]}, 0},
    {2, 10, "Brightness", "", {palHints[0], palHints[1], palHints[2], palHints[3]}, 0},
    {2, 11, "Contrast", "", {palHints[0], palHints[1], palHints[2], palHints[3]}, 0},
    {2, 12, "Saturation", "", {palHints[0], palHints[1], palHints[2], palHints[3]}, 0},
    {2, 13, "Gamma", "", {palHints[0], palHints[1], palHints[2], palHints[3]}, 0},
};
constexpr int paletteCount = int(sizeof paletteItems / sizeof paletteItems[0]);
// Indexes into paletteItems, so both must keep the same order. The code also counts on neighbours:
// item <= Blue, item - Red and item - Brightness break if a row is put in between.
enum PaletteItem { ModeItem, Index, Red, Green, Blue, Brightness, Contrast, Saturation, Gamma };
// The mode-0 saturation steps in whole percent: 10 with F1 and F2, 1 with F3 and F4.
const char* const percentHints[4] = {"F1=Plus 10", "F2=Minus 10", "F3=Plus 1", "F4=Minus 1"};

const char* const modeNames[3] = {"Normal", "PAL", "Use PAL Palette"};

// The PAL rows: key, lowest, highest (thousandths).
struct PalRow {
    MenuSetting key;
    int lowest, highest;
};
// In the order Brightness to Gamma, since both the screen row (10 + i) and the key handling (item
// - Brightness) index it. A brightness of -1000 shows as -1.000.
constexpr PalRow palRows[4] = {{MenuSetting::PalBrightness, -1000, 2000}, {MenuSetting::PalContrast, 0, 2000},
                               {MenuSetting::PalSaturation, 0, 2000}, {MenuSetting::PalGamma, 0, 2000}};

int paletteMode(MenuHandler& m) { return m.links.setting(MenuSetting::PaletteMode); }
// Red gives 16, Green 8 and Blue 0: a base colour holds red in bits 16 to 23 and blue in the
// lowest byte.
int rgbShift(int item) { return 16 - 8 * (item - Red); }

void swatch(MenuHandler& m, int colour, int column, int row) {
    m.textScreen->setBackground(colour & 15);
    m.textScreen->clearRect(column, row, 4, 1);
    m.restoreColours();
}

void paintPaletteValues(MenuHandler& m) {
    MenuDeviceLinks& devices = m.links.devices();
    const int mode = paletteMode(m), index = m.paletteIndex & 15;
    // A mode outside 0 to 2 gets no name, as modeNames has just three; below it is treated like a
    // PAL mode.
    if (mode >= 0 && mode <= 2) m.paintValue(3, modeNames[mode], 25);
    m.paintValue(5, String(index).c_str(), 25);
    swatch(m, index, 28, 5);
    const uint32_t colour = devices.baseColour(index);
    for (int item = Red; item <= Blue; item++) {
        char text[8];
        std::snprintf(text, sizeof text, "%.2x", unsigned(colour >> rgbShift(item) & 0xFF));
        m.paintValue(paletteItems[item].row, text, 25);
    }
    // Row 12 serves two settings: ColorSaturation in whole percent in mode 0, PalSaturation in
    // thousandths otherwise. In mode 0 the other three PAL rows get no value.
    if (mode == 0) {
        m.paintValue(12, (String(m.links.setting(MenuSetting::ColorSaturation)) + String(" %")).c_str());
    } else {
        for (int i = 0; i < 4; i++) {
            char text[24];
            std::snprintf(text, sizeof text, "%.3lf", m.links.setting(palRows[i].key) / 1000.0);
            m.paintValue(10 + i, text);
        }
    }
    // Eight swatches to a row, five columns apart: colour 9 lands at column 1 + 5 * 1 = 6, row 15
    // + 1 = 16.
    for (int c = 0; c < 16; c++) swatch(m, c, 1 + 5 * (c & 7), 15 + c / 8);
    const int item = m.selectedRow;
    // These rows do nothing in the present mode, so they get no hints; actPalette() ignores the
    // same ones.
    const int inactive = (mode == 0 && (item == Brightness || item == Contrast || item == Gamma)) ||
                         (mode != 0 && item >= Red && item <= Blue);
    if (inactive) return;
    const char* const* hint = mode == 0 && item == Saturation ? percentHints : paletteItems[item].hint;
    m.paintHints(23, hint[0], hint[1], hint[2], hint[3]);
}

void refreshPicture(MenuDeviceLinks& devices) {
    devices.rebuildPalette();
    devices.finishFrame();
    devices.finishFrame();
}

int actPalette(MenuHandler& m, MenuPass& pass) {
    MenuDeviceLinks& devices = m.links.devices();
    const int item = m.selectedRow, mode = paletteMode(m);
    const int forward = pass.first(), back = pass.second();
    if (item == ModeItem || item == Index) {
        m.remembered.palette = item;
        if (!(forward || back)) return MenuPage::KeepOpen;
        if (item == Index) {
            // Adding 15 and masking is one step back: from 0 it gives 15, from 5 it gives 20 & 15
            // = 4.
            m.paletteIndex = ((m.paletteIndex & 15) + (forward ? 1 : 15)) & 15;
        } else {
            int& value = m.links.setting(MenuSetting::PaletteMode);
            value = stepWithin(value, 0, 2, forward);
            refreshPicture(devices);
        }
        return MenuPage::KeepOpen;
    }
    if (item <= Blue) {
        if (mode != 0) return MenuPage::KeepOpen;
        m.remembered.palette = item;
        int step = 0;
        // Enter adds 0x10 like F3. The large step is hexadecimal because the rows show hex digits:
        // 3f becomes 4f.
        if (pass.function == 1 || pass.right) step = 1;
        else if (back) step = -1;
        else if (pass.function == 3 || pass.enter) step = 0x10;
        else if (pass.function == 4) step = -0x10;
        if (!step) return MenuPage::KeepOpen;
        uint32_t& colour = devices.baseColour(m.paletteIndex & 15);
        const int shift = rgbShift(item);
        // The byte wraps and does not stop at its ends: ff plus 1 gives 00, 05 minus 0x10 gives
        // f5. The mask also cuts off the borrow of a negative step and the bytes above, so the
        // neighbouring colours stay as they are.
        const uint32_t byte = ((colour >> shift) + uint32_t(step)) & 0xFF;
        colour = (colour & ~(0xFFu << shift)) | byte << shift;
        devices.setDesaturatedPalette();
        return MenuPage::KeepOpen;
    }
    if (mode == 0 && item != Saturation) return MenuPage::KeepOpen;
    m.remembered.palette = item;
    int step = 0;
    // One step table for both units: 10 is ten percent in mode 0, but ten thousandths, 0.01, in
    // the PAL modes.
    if (forward) step = 10;
    else if (back) step = -10;
    else if (pass.function == 3) step = 1;
    else if (pass.function == 4) step = -1;
    if (!step) return MenuPage::KeepOpen;
    if (mode == 0) {
        int& saturation = m.links.setting(MenuSetting::ColorSaturation);
        // Unlike the RGB bytes this stops at its limits: 95 plus 10 gives 100.
        saturation = std::clamp(saturation + step, 0, 100);
    } else {
        const PalRow& row = palRows[item - Brightness];
        int& value = m.links.setting(row.key);
        value = std::clamp(value + step, row.lowest, row.highest);
    }
    refreshPicture(devices);
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runPalettePage() {
    MenuPage page{MenuPageId::Palette, "Palette", paletteItems, paletteCount};
    page.remembered = &remembered.palette;
    page.paintValues = paintPaletteValues;
    page.ownAltLetter = 'V';
    page.act = actPalette;
    return runPage(page);
}

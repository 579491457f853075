// The Screenshot page: the capture rectangle of bitmaps and AVI frames, and
// saving the current picture as a 16-colour, a blended 256-colour or a
// PAL-rendered 24-bit bitmap.
#include <algorithm>

#include "menu/menu_handler.h"

namespace {

// Edits four crop settings and starts the three kinds of bitmap save. Rows 0 to 3 change a setting
// and keep the page open; rows 4 to 6 save and end it. The Alt keys take the same way:
// screenshotAltKey() selects the save row and poses as F1, then actScreenshot() does the work.
const MenuItem screenshotItems[] = {
    {2, 3, "Start X", "", {}, 0},
    {2, 4, "Stop X", "", {}, 0},
    {2, 5, "Start Y", "", {}, 0},
    {2, 6, "Stop Y", "", {}, 0},
    {2, 8, "Save 16 color bitmap", "Alt+F1", {}, 0},
    {2, 9, "Save 256 color bitmap", "Alt+F2", {}, 0},
    {2, 10, "Save PAL/RGB color bitmap", "Alt+Shft+F1", {}, 0},
};
constexpr int screenshotCount = int(sizeof screenshotItems / sizeof screenshotItems[0]);
constexpr MenuSetting cropKeys[4] = {MenuSetting::ScreenshotStartX, MenuSetting::ScreenshotStopX,
                                     MenuSetting::ScreenshotStartY, MenuSetting::ScreenshotStopY};
// In the order of the save rows: row 4 takes entry 0, row 6 entry 2.
constexpr ScreenshotKind saveKinds[3] = {ScreenshotKind::FourBit, ScreenshotKind::Blended,
                                         ScreenshotKind::TwentyFourBit};

void paintScreenshotValues(MenuHandler& m) {
    int crop[4];
    for (int i = 0; i < 4; i++) crop[i] = m.links.setting(cropKeys[i]);
    // The rectangle counts only if both starts lie below their stops. One bad or equal pair turns
    // all four rows to "Default", with the visible window's edge in brackets and the stored number
    // after it.
    const int own = crop[0] < crop[1] && crop[2] < crop[3];
    int window[4];
    m.links.devices().visibleWindow(window);
    for (int i = 0; i < 4; i++) {
        const String text = own ? String(crop[i])
                                : String("Default (") + String(window[i]) + String("), ") + String(crop[i]);
        m.paintValue(3 + i, text.c_str());
    }
    if (m.selectedRow < 4) m.paintHints(23, "F1=Plus 1", "F2=Minus 1", "F3=Plus 10", "F4=Minus 10");
    else m.paintHints(23, "F1=Action");
}

// Alt+F1 saves 16 colours, with Shift 24 bits; Alt+F2 256 colours.
int screenshotAltKey(MenuHandler& m, MenuPass& pass) {
    const int shift = m.links.shiftHeld();
    // Alt+Shift+F2 has no save of its own and falls through to the return of 0.
    if (pass.code == MenuKey::F1 || (pass.code == MenuKey::F2 && !shift)) {
        m.selectedRow = pass.code == MenuKey::F2 ? 5 : shift ? 6 : 4;
        pass.function = 1;
        return 1;
    }
    return 0;
}

int actScreenshot(MenuHandler& m, MenuPass& pass) {
    const int item = m.selectedRow;
    if (item < 4) {
        m.remembered.screenshot = item;
        int step = 0;
        if (pass.first()) step = 1;
        else if (pass.second()) step = -1;
        else if (pass.function == 3) step = 10;
        else if (pass.function == 4) step = -10;
        int& value = m.links.setting(cropKeys[item]);
        // Each edge is limited by itself and not against its partner, so a start may pass its
        // stop; the rows then show the default. With 5 stored, F4 gives 0. Without a step the
        // stored value stays untouched, even outside the range.
        if (step) value = std::clamp(value + step, 0, 1000);
        return MenuPage::KeepOpen;
    }
    if (!pass.first()) return MenuPage::KeepOpen;
    m.links.devices().saveScreenshot(saveKinds[item - 4]);
    return 1;
}

}  // namespace

int MenuHandler::runScreenshotPage() {
    MenuPage page{MenuPageId::Screenshot, "Screenshot", screenshotItems, screenshotCount};
    page.remembered = &remembered.screenshot;
    page.paintValues = paintScreenshotValues;
    page.ownAltLetter = 'V';
    page.altKey = screenshotAltKey;
    page.act = actScreenshot;
    return runPage(page);
}

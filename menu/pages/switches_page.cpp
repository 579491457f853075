// The Special page: six switches that act at once (the three status rows,
// maximum 1541 speed, the drive LED on Scroll Lock, the tape noise).
#include "menu/menu_handler.h"

namespace {

// Shows six on/off switches and flips the selected one. Painting and toggling both read the
// present state through switchValue(), so a row cannot show one thing and toggle from another. The
// states live in three places: the status rows, the speed switch and plain settings.
const MenuItem specialItems[] = {
    {2, 3, "Speedometer", "", {}, 0},
    {2, 4, "1541 Status", "", {}, 0},
    {2, 5, "C2N Status", "", {}, 0},
    {2, 7, "Maximum 1541 speed", "", {}, 0},
    {2, 9, "1541 Scroll Lock Led", "", {}, 0},
    {2, 11, "C2N Noise", "", {}, 0},
};
constexpr int specialCount = int(sizeof specialItems / sizeof specialItems[0]);
// In the order of the first three items, which index it directly.
constexpr StatusRow statusRows[3] = {StatusRow::Speedometer, StatusRow::Drive, StatusRow::Tape};

// Items 0 to 2 are status rows, 3 is the speed, 4 and 5 are settings. A new item needs a branch
// here and the matching one in actSpecial().
int switchValue(MenuHandler& m, int item) {
    if (item < 3) return m.links.statusRowShown(statusRows[item]);
    if (item == 3) return m.links.maximumSpeed();
    return m.links.setting(item == 4 ? MenuSetting::KeyLed1541 : MenuSetting::C2NNoise);
}

void paintSpecialValues(MenuHandler& m) {
    for (int i = 0; i < specialCount; i++) m.paintValue(specialItems[i].row, switchValue(m, i) ? "On" : "Off");
    m.paintHints(23, "F1=Toggle");
}

const MenuShortcut specialShortcuts[] = {{0, 'V', 0, 1}};

int actSpecial(MenuHandler& m, MenuPass& pass) {
    if (!pass.anyAction()) return MenuPage::KeepOpen;
    const int item = m.selectedRow;
    m.remembered.special = item;
    // The negation gives exactly 0 or 1: a stored 5 shows as "On" and becomes 0.
    const int on = !switchValue(m, item);
    if (item < 3) {
        m.links.showStatusRow(statusRows[item], on);
    } else if (item == 3) {
        m.links.setMaximumSpeed(on);
        // The speed is kept twice: switchValue() reads the running switch, so the setting has to
        // be written along with it or the two drift apart.
        m.links.setting(MenuSetting::Max1541Speed) = on;
    } else {
        m.links.setting(item == 4 ? MenuSetting::KeyLed1541 : MenuSetting::C2NNoise) = on;
    }
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runSpecialPage() {
    MenuPage page{MenuPageId::Special, "Special", specialItems, specialCount};
    page.remembered = &remembered.special;
    page.reopenSlot = &specialReopenItem;  // never set: F9 stops here
    page.paintValues = paintSpecialValues;
    page.ownAltLetter = 'E';
    page.setShortcuts(specialShortcuts);
    page.act = actSpecial;
    return runPage(page);
}

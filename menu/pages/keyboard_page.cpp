// The Keyboard page: the key map from PC keys to C64 keys, edited on a copy
// that goes back to the input handler with every change; the built-in map
// again; the key picker.
#include <cstdio>

#include "menu/key_names.h"
#include "menu/menu_handler.h"

namespace {

// Works on keyMapCopy, an array from PC key number to C64 key code in which 0xFF marks a key
// without a mapping. currentPcKey is the cursor: stepMappedKey moves it over the gaps, and
// actKeyboard edits the entry under it. keyboardPage and actKeyboard refer to each other, because
// adding a key shows the page again while it waits for the press. Reset and the key picker bypass
// the copy and close the page.
const MenuItem keyboardItems[] = {
    {2, 3, "PC Key", "", {"F1=Next", "F2=Previous", "F3=Add", "F4=Delete"}, 0},
    {3, 4, "C64 Key", "", {"F1=Next", "F2=Previous"}, 0},
    {2, 6, "Reset Keymap", "", {"F1=Action"}, 0},
    {2, 8, "Insert Keystroke...", "Alt+K", {"F1=Action"}, 0},
};
constexpr int keyboardCount = int(sizeof keyboardItems / sizeof keyboardItems[0]);
// The size must stay a power of two, as keyMapSize - 1 serves as a mask; unmapped must stay above
// 0x7F, the highest key code.
constexpr int keyMapSize = 512, unmapped = 0xFF;

void paintKeyboardValues(MenuHandler& m) {
    const int key = m.currentPcKey & (keyMapSize - 1);
    char text[64];
    std::snprintf(text, sizeof text, "%s (%.4x)", pcKeyName(key), key);
    m.paintValue(3, text);
    // Bit 3 is SHIFT and the other bits are the key: 0x1A paints key 0x12 with "+ SHIFT" below it.
    const int entry = m.keyMapCopy[key];
    if (entry <= 0x7F) {
        m.paintValue(4, c64KeyName(entry & 0x77), 24);
        if (entry & 8) m.paintValue(5, "+ SHIFT", 24);
    }
    if (m.waitingForKey && m.selectedRow == 0) {
        m.paintHints(23, "Press key");
        return;
    }
    const char* const* hint = keyboardItems[m.selectedRow & 3].hint;
    m.paintHints(23, hint[0], hint[1], hint[2], hint[3]);
}

// The next (or previous) PC key the copy maps; an empty map stops after one
// round, on the key it started from.
void stepMappedKey(MenuHandler& m, int direction) {
    for (int steps = 0; steps < keyMapSize + 1; steps++) {
        // Adding the size keeps the remainder from going negative: backwards from key 0, (0 - 1 +
        // 512) % 512 = 511.
        m.currentPcKey = (m.currentPcKey + direction + keyMapSize) % keyMapSize;
        if (m.keyMapCopy[m.currentPcKey] != unmapped) return;
    }
}

int actKeyboard(MenuHandler& m, MenuPass& pass);

MenuPage keyboardPage() {
    MenuPage page{MenuPageId::Keyboard, "Keyboard", keyboardItems, keyboardCount};
    page.paintValues = paintKeyboardValues;
    page.ownAltLetter = 'I';
    page.act = actKeyboard;
    return page;
}

int actKeyboard(MenuHandler& m, MenuPass& pass) {
    MenuDeviceLinks& devices = m.links.devices();
    m.remembered.keyboard = m.selectedRow;
    switch (m.selectedRow) {
        case 0:
            if (pass.function == 1 || pass.right) {
                stepMappedKey(m, 1);
            } else if (pass.second()) {
                stepMappedKey(m, -1);
            } else if (pass.function == 3 || pass.enter) {
                // Set before showPage, so that the page painted for the wait says "Press key".
                m.waitingForKey = 1;
                m.showPage(keyboardPage());
                // Every press counts here, Esc too: it is a PC key like any other.
                const int key = m.waitForBindingKey();
                m.waitingForKey = 0;
                if (key < 0) break;
                m.currentPcKey = key & (keyMapSize - 1);
                // A key new to the map gets code 0, for stepping would pass over it as unmapped;
                // an existing mapping is kept.
                if (m.keyMapCopy[m.currentPcKey] == unmapped) m.keyMapCopy[m.currentPcKey] = 0;
                m.selectedRow = 1;
            } else if (pass.function == 4) {
                m.keyMapCopy[m.currentPcKey] = unmapped;
                stepMappedKey(m, 1);
                devices.setKeyMap(m.keyMapCopy);
            }
            break;
        case 1: {
            uint8_t& entry = m.keyMapCopy[m.currentPcKey & (keyMapSize - 1)];
            const int forward = pass.function == 1 || pass.right;
            if (!(forward || pass.second())) break;
            // The range includes bit 3, so 0x08-0x0F are the keys 0x00-0x07 with SHIFT.
            entry = uint8_t(stepWithin(entry, 0, 0x7F, forward));
            devices.setKeyMap(m.keyMapCopy);
            break;
        }
        case 2:
            if (!pass.first()) break;
            // The copy may be out of date after this; closing the page keeps it from being sent
            // back, and the next opening fetches the map again.
            devices.resetKeyMap();
            return 1;
        default:
            if (!pass.first()) break;
            devices.pickKeyStroke();
            return 1;
    }
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runKeyboardPage() {
    waitingForKey = 0;
    currentPcKey = 0;
    // The copy has to be filled before the step, which searches it. The search starts at key 1 and
    // comes to key 0 after the others.
    links.devices().getKeyMap(keyMapCopy);
    stepMappedKey(*this, 1);
    MenuPage page = keyboardPage();
    page.remembered = &remembered.keyboard;
    return runPage(page);
}

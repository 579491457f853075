// The Keyset page: the PC keys of the three key sets that stand in for a
// joystick, eleven functions each. A binding is defined by pressing its key;
// Esc (or the window closing) leaves it undefined.
#include "menu/key_names.h"
#include "menu/menu_handler.h"

namespace {

// Shows the bindings of one key set and rebinds them in a blocking wait: the old binding is
// cleared, the page is shown with "Press key", and the next press is stored. Bindings are read
// through links.devices() on each paint, so the page keeps no copy. waitForBindingKey also serves
// the keyboard page, which is why turning Esc into an undefined key is left to the caller.
const MenuItem keysetItems[] = {
    {2, 3, "Joystick Keyset", "", {}, 0},
    {3, 4, "Up", "", {}, 0}, {3, 5, "Down", "", {}, 0}, {3, 6, "Left", "", {}, 0},
    {3, 7, "Right", "", {}, 0}, {3, 8, "UpRight", "", {}, 0}, {3, 9, "DownLeft", "", {}, 0},
    {3, 10, "LeftUp", "", {}, 0}, {3, 11, "RightDown", "", {}, 0}, {3, 12, "Fire button 1", "", {}, 0},
    {3, 13, "Fire button 2", "", {}, 0}, {3, 14, "Fire button 3", "", {}, 0},
};
constexpr int keysetCount = int(sizeof keysetItems / sizeof keysetItems[0]);
// Item 0 selects the set, so 12 items leave 11 bindings, and binding b is item b + 1.
constexpr int bindingCount = keysetCount - 1;

void paintKeysetValues(MenuHandler& m) {
    MenuDeviceLinks& devices = m.links.devices();
    m.paintValue(3, String(m.keysetNumber).c_str());
    for (int b = 0; b < bindingCount; b++)
        m.paintValue(4 + b, pcKeyName(devices.keySetBinding(m.keysetNumber - 1, b)));
    if (m.selectedRow == 0) m.paintHints(23, "F1=Next", "F2=Previous");
    else m.paintHints(23, m.waitingForKey ? "Press key" : "F1=Change");
}

int actKeyset(MenuHandler& m, MenuPass& pass);

MenuPage keysetPage() {
    MenuPage page{MenuPageId::Keyset, "Define Joystick Keyset", keysetItems, keysetCount};
    page.paintValues = paintKeysetValues;
    page.ownAltLetter = 'I';
    page.act = actKeyset;
    return page;
}

int actKeyset(MenuHandler& m, MenuPass& pass) {
    const int item = m.selectedRow;
    if (item == 0) {
        if (pass.first()) m.keysetNumber = m.keysetNumber >= 3 ? 1 : m.keysetNumber + 1;
        else if (pass.second()) m.keysetNumber = m.keysetNumber <= 1 ? 3 : m.keysetNumber - 1;
        return MenuPage::KeepOpen;
    }
    if (!(pass.function == 1 || pass.enter || pass.right)) return MenuPage::KeepOpen;
    MenuDeviceLinks& devices = m.links.devices();
    const int set = m.keysetNumber - 1, binding = item - 1;
    // Cleared first, so the row shows no key during the wait; the old binding is gone even if the
    // wait ends in Esc.
    devices.setKeySetBinding(set, binding, -1);
    m.waitingForKey = 1;
    m.remembered.keyset = item;
    m.showPage(keysetPage());
    int key = m.waitForBindingKey();
    m.waitingForKey = 0;
    if (key == 0x01) key = -1;  // Esc: undefined
    // Also reached with -1 when quitting ended the wait, which leaves the binding undefined.
    devices.setKeySetBinding(set, binding, key);
    return MenuPage::KeepOpen;
}

}  // namespace

// Blocks until a key goes down and returns its PC key number, or -1 on quitting. Esc comes back as
// a normal key.
int MenuHandler::waitForBindingKey() {
    for (;;) {
        waitPass();
        if (links.quitRequested()) return -1;
        int code = -1, character = -1;
        links.nextKeyEvent(code, character);
        // Releases are skipped, so letting go of the key that started the wait is not taken as the
        // answer.
        if (code < 0 || (code & MenuKey::Release) || (code >> 8) == 0xE1) continue;
        return pcKeyNumber(code);
    }
}

int MenuHandler::runKeysetPage() {
    waitingForKey = 0;
    MenuPage page = keysetPage();
    page.remembered = &remembered.keyset;
    return runPage(page);
}

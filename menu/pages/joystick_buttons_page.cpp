// The Joystick Special page: each direction and fire button of the two PC
// joysticks may press a C64 key instead of its own effect, and each stick
// has an autofire speed.
#include "menu/key_names.h"
#include "menu/menu_handler.h"

namespace {

const MenuItem specialItems[] = {
    {2, 3, "Joystick Special", "", {}, 0},
    {3, 4, "Up", "", {}, 0}, {3, 5, "Down", "", {}, 0}, {3, 6, "Left", "", {}, 0},
    {3, 7, "Right", "", {}, 0}, {3, 8, "Fire button 1", "", {}, 0}, {3, 9, "Fire button 2", "", {}, 0},
    {3, 10, "Fire button 3", "", {}, 0}, {3, 12, "Autofire speed", "", {}, 0},
};
constexpr int specialCount = int(sizeof specialItems / sizeof specialItems[0]);
constexpr int autofireItem = 8, autofireSlot = 7, autofireFastest = 10;
// What a function does while it presses no C64 key.
const char* const ownEffects[7] = {"Bit 0", "Bit 1", "Bit 2", "Bit 3", "Bit 4", "Paddle X (00/FF)",
                                   "Paddle Y (00/FF)"};

void paintSpecialValues(MenuHandler& m) {
    MenuDeviceLinks& devices = m.links.devices();
    m.paintValue(3, String(m.specialJoystick + 1).c_str());
    for (int slot = 0; slot < 7; slot++) {
        const int value = devices.specialButton(m.specialJoystick, slot);
        const int key = value >= 0 && value <= 0x77 && !(value & 8);
        m.paintValue(4 + slot, key ? (String("C64 ") + String(c64KeyName(value))).c_str() : ownEffects[slot]);
    }
    const int speed = devices.specialButton(m.specialJoystick, autofireSlot);
    m.paintValue(12, speed > 0 ? String(speed).c_str() : "Off");
    if (m.selectedRow == 0) m.paintHints(23, "F1=Next", "F2=Previous");
    else m.paintHints(23, "F1=Next", "F2=Previous", "F3=Reset");
}

// The key codes a function can press, in order: -1 (its own effect), then
// 0x00-0x07, 0x10-0x17, ..., 0x70-0x77. A hand-edited value between steps
// onto the next code of the order.
int nextKeyCode(int value) {
    int next = value + 1;
    if (next > 0 && (next & 8)) next += 8;
    return next > 0x77 || next < -1 ? -1 : next;
}
int previousKeyCode(int value) {
    int previous = value - 1;
    if (previous > 0 && (previous & 8)) previous -= 8;
    return previous < -1 || previous > 0x77 ? 0x77 : previous;
}

int actSpecial(MenuHandler& m, MenuPass& pass) {
    const int item = m.selectedRow;
    m.remembered.joystickSpecial = item;
    if (item == 0) {
        if (pass.first() || pass.second()) m.specialJoystick ^= 1;
        return MenuPage::KeepOpen;
    }
    MenuDeviceLinks& devices = m.links.devices();
    const int slot = item == autofireItem ? autofireSlot : item - 1;
    const int value = devices.specialButton(m.specialJoystick, slot);
    const int forward = pass.function == 1 || pass.right, back = pass.second();
    int changed = value;
    if (slot == autofireSlot) {
        if (forward || back) changed = stepWithin(value, 0, autofireFastest, forward);
        else if (pass.function == 3 || pass.enter) changed = 0;
    } else {
        if (forward) changed = nextKeyCode(value);
        else if (back) changed = previousKeyCode(value);
        else if (pass.function == 3 || pass.enter) changed = -1;
    }
    if (changed != value) devices.setSpecialButton(m.specialJoystick, slot, changed);
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runJoystickSpecialPage() {
    MenuPage page{MenuPageId::JoystickSpecial, "Define Joystick Special", specialItems, specialCount};
    page.remembered = &remembered.joystickSpecial;
    page.paintValues = paintSpecialValues;
    page.ownAltLetter = 'I';
    page.act = actSpecial;
    return runPage(page);
}

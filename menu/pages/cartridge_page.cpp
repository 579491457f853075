// The Cartridge page: inserting a cartridge image, cartridge emulation and
// mode, the freeze button, and the REU (on or off, size, its contents kept
// in "REU.RAM"). Everything acts at once but the REU size, which the page
// edits as a working value and applies with F3 or Enter.
#include <algorithm>

#include "machine/c64.h"
#include "media/cartridge/cartridge.h"
#include "menu/menu_handler.h"

namespace {

const MenuItem cartridgeItems[] = {
    {2, 3, "Insert Cartridge...", "Alt+Shft+C", {}, 0},
    {2, 5, "Cartridge Emulation", "", {}, 0},
    {3, 6, "Cartridge Mode", "", {}, 0},
    {2, 8, "Freeze Function", "Alt+F", {}, 0},
    {2, 10, "Ram Expansion Unit", "", {}, 0},
    {3, 11, "Size", "", {}, 0},
    {3, 12, "File Enable", "", {}, 0},
};
constexpr int cartridgeCount = int(sizeof cartridgeItems / sizeof cartridgeItems[0]);
enum CartridgeItem { Insert, Emulation, Mode, Freeze, Reu, Size, FileEnable };

// REU sizes in units of 64 KB: the powers of two from 128 KB to 16 MB.
constexpr int smallestReu = 2, largestReu = 256;

const char* onOff(int on) { return on ? "On" : "Off"; }

// A size from a snapshot or the machine that is no power of two in range
// halves and doubles from the power of two at or below it.
int reuPowerOfTwo(int units) {
    int size = smallestReu;
    while (size * 2 <= std::min(units, largestReu)) size *= 2;
    return size;
}

void paintCartridgeValues(MenuHandler& m) {
    C64& machine = m.links.machine();
    m.paintValue(3, m.links.images().cartridgeName.c_str());
    m.paintValue(5, onOff(Cartridge::isEnabled(machine)));
    m.paintValue(6, Cartridge::getModeName(machine));
    const int reuOn = machine.reuGetEnabled();
    m.paintValue(10, onOff(reuOn));
    if (reuOn) {
        m.paintValue(11, (String(m.reuSize * 64) + String(" Kb")).c_str());
        m.paintValue(12, onOff(m.links.setting(MenuSetting::ReuFileEnable)));
    }
    switch (m.selectedRow) {
        case Insert: m.paintHints(23, "F1=Insert"); break;
        case Emulation: case Reu: m.paintHints(23, "F1=Toggle"); break;
        case Mode: m.paintHints(23, "F1=Previous", "F2=Next"); break;
        case Freeze: m.paintHints(23, "F1=Action"); break;
        case Size: if (reuOn) m.paintHints(23, "F1=Previous", "F2=Next", "F3=Apply"); break;
        default: if (reuOn) m.paintHints(23, "F1=Toggle"); break;
    }
}

const MenuShortcut cartridgeShortcuts[] = {{0, 'F', Freeze, 1}};

int actCartridge(MenuHandler& m, MenuPass& pass) {
    C64& machine = m.links.machine();
    const int item = m.selectedRow;
    m.remembered.cartridge = item;
    const int any = pass.anyKey();
    switch (item) {
        case Insert:
            if (any && m.runCartridgeBrowser()) return 1;
            break;
        case Emulation:
            if (!any) break;
            Cartridge::setEnabled(machine, !Cartridge::isEnabled(machine));
            m.links.setting(MenuSetting::CartEnable) = Cartridge::isEnabled(machine);
            break;
        case Mode: {
            const int count = std::max(1, Cartridge::getModeCount(machine)), mode = Cartridge::getMode(machine);
            if (pass.function == 1 || pass.left) Cartridge::setMode(machine, mode <= 0 ? count - 1 : mode - 1);
            else if (pass.function == 2 || pass.right || pass.enter) Cartridge::setMode(machine, mode + 1 >= count ? 0 : mode + 1);
            break;
        }
        case Freeze:
            if (!any) break;
            Cartridge::handleSignal(machine, CartridgeFreeze);
            return 1;
        case Reu:
            if (!any) break;
            machine.reuSetEnabled(!machine.reuGetEnabled());
            m.links.setting(MenuSetting::ReuEnable) = machine.reuGetEnabled();
            break;
        case Size:
            if (!machine.reuGetEnabled()) break;
            if (pass.function == 1 || pass.left) {
                const int size = reuPowerOfTwo(m.reuSize);
                m.reuSize = size <= smallestReu ? largestReu : size / 2;
            } else if (pass.function == 2 || pass.right) {
                const int size = reuPowerOfTwo(m.reuSize);
                m.reuSize = size >= largestReu ? smallestReu : size * 2;
            } else if (pass.function == 3 || pass.enter) {
                machine.reuSetSize(m.reuSize);
                m.links.setting(MenuSetting::ReuSize) = machine.reuGetSize();
                return 1;
            }
            break;
        default:
            if (any) {
                int& file = m.links.setting(MenuSetting::ReuFileEnable);
                file = !file;
            }
            break;
    }
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runCartridgePage() {
    reuSize = links.machine().reuGetSize();
    MenuPage page{MenuPageId::Cartridge, "Cartridge", cartridgeItems, cartridgeCount};
    page.remembered = &remembered.cartridge;
    page.paintValues = paintCartridgeValues;
    page.ownAltLetter = 'C';
    page.setShortcuts(cartridgeShortcuts);
    page.act = actCartridge;
    return runPage(page);
}

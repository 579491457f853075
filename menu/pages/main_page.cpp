// The main page, the root of the menu: the device pages, the other pages,
// reset, quit and continue.
#include "machine/c64.h"
#include "media/cartridge/cartridge.h"
#include "menu/menu_handler.h"

namespace {

// Turns the selected item and the key pressed into a reset, a sub-page or the end of the menu.
// Results need care: from actMain, KeepOpen stays, 0 goes on with the program and 1 quits it,
// while a sub-page returns 1 just to close the menu; openFromMain translates between the two. The
// device items set currentDevice before they open a page, and the drive status page finds its
// drive through it.
const MenuItem mainItems[] = {
    {2, 4, "1541 Device 8...", "Alt+8", {}, 0},
    {2, 5, "1541 Device 9...", "Alt+9", {}, 0},
    {2, 6, "1541 Device 10...", "Alt+0", {}, 0},
    {2, 7, "1541 Device 11...", "Alt++", {}, 0},
    {2, 9, "Tape Device 1...", "Alt+1", {}, 0},
    {2, 10, "Printer Dev. 4-7...", "", {}, 0},
    {2, 11, "Cartridge...", "Alt+C", {}, 0},
    {2, 13, "Special...", "Alt+E", {}, 0},
    {2, 14, "State...", "Alt+T", {}, 0},
    {2, 15, "Machine code monitor", "Alt+M", {}, 0},
    {2, 17, "Reset C64", "Alt+R", {}, 0},
    {2, 19, "Options...", "Alt+O", {}, 0},
    {2, 20, "Quit Varno", "Alt+F4", {}, 0},
    {2, 21, "Continue", "", {}, 0},
};
constexpr int mainCount = int(sizeof mainItems / sizeof mainItems[0]);

// Same order as mainItems. The drive items must stay first: their values 0-3 serve as drive
// indexes.
enum MainItem { Drive8, Drive9, Drive10, Drive11, Tape, Printer, CartridgeItem, Special, State, Monitor, Reset, Options, Quit, Continue };

// With two drives, items 0 and 1 exist and items 2 and 3 do not.
int driveExists(MenuHandler& m, int item) { return m.links.machine().getDriveCount() > item; }

void paintMainValues(MenuHandler& m) {
    const int item = m.selectedRow;
    const char *f1 = "", *f2 = "";
    if (item <= Drive11) {
        // A drive that is not there gets empty hints, matching actMain, which ignores its keys.
        if (driveExists(m, item)) f1 = "F1=Control", f2 = "F2=Status";
    } else if (item == Tape) {
        f1 = "F1=Control", f2 = "F2=Status";
    } else if (item == Printer || item == Options) {
        f1 = "F1=Control";
    } else if (item == Reset) {
        f1 = "F1=Reset (Hard)", f2 = "F2=Reset (Soft)";
    } else {
        f1 = "F1=Action";
    }
    m.paintHints(24, f1, f2);
}

// The Alt keys of the items: by key code or by character.
const MenuShortcut mainShortcuts[] = {
    {MenuKey::Key8, 0, Drive8, 1}, {MenuKey::Key9, 0, Drive9, 1}, {MenuKey::Key0, 0, Drive10, 1},
    {MenuKey::KeyPlus, 0, Drive11, 1}, {MenuKey::Key1, 0, Tape, 1}, {0, 'C', CartridgeItem, 1},
    {0, 'E', Special, 1}, {0, 'T', State, 1}, {0, 'M', Monitor, 1}, {0, 'R', Reset, 2},
    {0, 'O', Options, 1}, {0, 'X', Quit, 1}, {0, 'Q', Quit, 1}, {MenuKey::F4, 0, Quit, 1},
};

// A sub-page of the main page: its result 1 closes the menu (the program
// goes on), 0 comes back here.
int openFromMain(MenuHandler& m, int item, int (MenuHandler::*page)()) {
    m.lastMainItem = m.mainReopenItem = item;
    // Passing the 1 through would mean Quit here, so it becomes 0.
    return (m.*page)() ? 0 : MenuPage::KeepOpen;
}

int actMain(MenuHandler& m, MenuPass& pass) {
    const int item = m.selectedRow;
    C64& machine = m.links.machine();
    if (item <= Drive11) {
        if (!driveExists(m, item)) return MenuPage::KeepOpen;
        // Item 2 gives device 10. The assignment has to come before the page opens, as
        // runDriveStatusPage picks title and drive from it.
        if (pass.first() || pass.second()) m.currentDevice = 8 + item;
        if (pass.first()) return openFromMain(m, item, &MenuHandler::runDriveBrowser);
        if (pass.second()) return openFromMain(m, item, &MenuHandler::runDriveStatusPage);
        return MenuPage::KeepOpen;
    }
    if (item == Tape) {
        if (pass.first() || pass.second()) m.currentDevice = 1;
        if (pass.first()) return openFromMain(m, item, &MenuHandler::runTapeBrowser);
        if (pass.second()) return openFromMain(m, item, &MenuHandler::runTapeStatusPage);
        return MenuPage::KeepOpen;
    }
    if (item == Reset) {
        if (pass.first()) {
            machine.hardReset();
            // The cartridge gets its power-on signal after the hard reset, as in restartMachine of
            // the options page; the soft reset below leaves it out.
            Cartridge::handleSignal(m.links.machine(), CartridgePowerOn);
            m.links.images().resetTraps();
            return 0;
        }
        if (pass.second()) {
            machine.softReset();
            m.links.images().resetTraps();
            return 0;
        }
        return MenuPage::KeepOpen;
    }
    // From here on the keys are not told apart: whatever counts as an action starts the item.
    if (!pass.anyAction()) return MenuPage::KeepOpen;
    switch (item) {
        case Printer: return openFromMain(m, item, &MenuHandler::runPrinterPage);
        case CartridgeItem: return openFromMain(m, item, &MenuHandler::runCartridgePage);
        case Special: return openFromMain(m, item, &MenuHandler::runSpecialPage);
        case State: return openFromMain(m, item, &MenuHandler::runStatePage);
        case Monitor:
            m.lastMainItem = m.mainReopenItem = item;
            m.links.enterMonitor();
            // The menu goes on once enterMonitor returns, so the page asks to be painted again.
            pass.repaint = 1;
            return MenuPage::KeepOpen;
        case Options: return openFromMain(m, item, &MenuHandler::runOptionsPage);
        case Quit: return 1;
        default: return 0;  // Continue
    }
}

}  // namespace

int MenuHandler::runMainMenu() {
    links.pauseSound();
    MenuPage page{MenuPageId::Main, "Varno V3.2", mainItems, mainCount};
    // Passed by address, like the slot below, so what openFromMain stores in the two members is
    // visible to runPage.
    page.remembered = &lastMainItem;
    page.reopenSlot = &mainReopenItem;
    page.paintValues = paintMainValues;
    page.setShortcuts(mainShortcuts);
    page.act = actMain;
    page.isRoot = 1;
    return runPage(page);
}

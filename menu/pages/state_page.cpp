// The State page: snapshots loaded through the Load State browser, saved
// under a name the user edits, or as the quick snapshot "freeze.c64". Every
// load or save closes the menu; the box says whether it worked.
#include "menu/menu_handler.h"

namespace {

// Loads and saves snapshots and reports the result in a message box. actState() picks the path:
// the browser, a name typed by the user behind stateFolder, or the fixed quick name. Saving and
// quick loading go through saveStateFile() and loadStateFile(), which do the work and show the
// boxes.
const MenuItem stateItems[] = {
    {2, 3, "Load State...", "Alt+F11", {}, 0},
    {2, 5, "Save State...", "Alt+F12", {}, 0},
    {2, 7, "Quickload State", "F11", {}, 0},
    {2, 9, "Quicksave State", "F12", {}, 0},
};
constexpr int stateCount = int(sizeof stateItems / sizeof stateItems[0]);
// Used as it stands for both quick actions, without stateFolder in front, so they meet in the same
// file.
const char quickSnapshot[] = "freeze.c64";

void paintStateValues(MenuHandler& m) { m.paintHints(23, "F1=Action"); }

const MenuShortcut stateShortcuts[] = {{MenuKey::F11, 0, 0, 1}, {MenuKey::F12, 0, 1, 1}};

int actState(MenuHandler& m, MenuPass& pass) {
    m.remembered.state = m.selectedRow;
    if (!(pass.first() || pass.left)) return MenuPage::KeepOpen;
    switch (m.selectedRow) {
        case 0:
            return m.runLoadStateBrowser() ? 1 : MenuPage::KeepOpen;
        case 1: {
            String name;
            // Without a name nothing is saved; the page stays open and asks for a repaint, since
            // the question was drawn over it.
            if (!m.askNewFileName(m.stateFolder, "freeze%d.c64", name)) {
                pass.repaint = 1;
                return MenuPage::KeepOpen;
            }
            // The result is not looked at: the box has already shown it, and the menu closes after
            // a failure too.
            m.saveStateFile(m.stateFolder + name);
            return 1;
        }
        case 2:
            m.loadStateFile(String(quickSnapshot));
            return 1;
        default:
            m.saveStateFile(String(quickSnapshot));
            return 1;
    }
}

}  // namespace

// The first box goes up before the work starts, the second replaces it with the result. The delay
// leaves that one readable before the menu goes on. Returns the result, 0 for failure.
int MenuHandler::saveStateFile(const String& path) {
    textScreen->messageBox("Freeze saving");
    const int ok = links.saveSnapshot(path);
    textScreen->messageBox(ok ? "Freeze saved" : "Freeze save FAILED");
    textScreen->shortDelay();
    restoreColours();
    return ok;
}

int MenuHandler::loadStateFile(const String& path) {
    textScreen->messageBox("Freeze loading");
    const int ok = links.loadSnapshot(path);
    textScreen->messageBox(ok ? "Freeze loaded" : "Freeze load FAILED");
    textScreen->shortDelay();
    restoreColours();
    return ok;
}

int MenuHandler::runStatePage() {
    MenuPage page{MenuPageId::State, "State", stateItems, stateCount};
    page.remembered = &remembered.state;
    page.paintValues = paintStateValues;
    page.setShortcuts(stateShortcuts);
    page.act = actState;
    return runPage(page);
}

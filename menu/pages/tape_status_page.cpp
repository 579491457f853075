// The Tape Status page: the deck's file, counter, motor and PLAY; winding
// (faster while the presses follow each other within 100 ms); recording the
// cassette write line into a new TAP file in the program folder.
#include <algorithm>
#include <cstdio>

#include "foundation/path_names.h"
#include "machine/c64.h"
#include "menu/menu_handler.h"

namespace {

// The page runs through runPage, which is given two callbacks: paintTapeValues shows the state of
// the deck, and actTape turns the keys of the selected row into deck calls. Both compare
// m.selectedRow with the TapeItem names, so that enum has to keep the order of this table. Winding
// speed lives in one shared record that is reset on entering the page, while file names go into
// the handler's per-device list. The second number of an entry is its screen row, which the
// paintValue calls repeat.
const MenuItem tapeItems[] = {
    {2, 3, "Tape File", "", {}, 0},
    {2, 5, "Tape Position", "", {}, 0},
    {2, 6, "Tape Motor", "", {}, 0},
    {2, 7, "Play Button", "", {}, 0},
    {2, 9, "Start Saving (.TAP)", "", {}, 0},
    {2, 11, "Stop Saving", "", {}, 0},
};
constexpr int tapeCount = int(sizeof tapeItems / sizeof tapeItems[0]);
enum TapeItem { File, Position, Motor, Play, StartSaving, StopSaving };

// The winding speed of one visit of the page.
struct Winding {
    // Tick up to which the next press still counts as following the last; with 0, a first press at
    // any later tick starts at step 1.
    unsigned deadline = 0;
    int step = 1;
} winding;

void paintTapeValues(MenuHandler& m) {
    C2N& deck = m.links.machine().c2n;
    // The mask keeps the index within 0 to 15 whatever the device number is.
    m.paintValue(3, m.lastDevFileName[m.currentDevice & 15].c_str());
    m.paintValue(5, String(deck.getCounter()).c_str());
    m.paintValue(6, deck.isMotorOn() ? "On" : "Off");
    m.paintValue(7, deck.isPlayPressed() ? "On" : "Off");
    if (deck.isRecording()) m.paintValue(9, "Recording");
    switch (m.selectedRow) {
        case Position: m.paintHints(23, "F1=Next", "F2=Previous"); break;
        case Play: m.paintHints(23, "F1=Toggle"); break;
        case StartSaving: m.paintHints(23, "F1=Start"); break;
        case StopSaving: m.paintHints(23, "F1=Stop"); break;
        default: break;
    }
}

// The step grows by a twentieth of itself plus one: 1, 2, 3 and so on up to 20, then 22, 24. The
// upper bound of the clamp is at least 1, because std::clamp needs a range that is not reversed
// even when the length is 0.
void wind(MenuHandler& m, int direction) {
    C2N& deck = m.links.machine().c2n;
    const unsigned now = m.links.tick();
    if (now > winding.deadline) winding.step = 1;
    else winding.step += winding.step / 20 + 1;
    // A long held key would grow the step past any tape (and past int).
    winding.step = std::clamp(winding.step, 1, std::max(1, deck.getLength()));
    deck.windCounter(direction * winding.step);
    winding.deadline = now + 5;
}

// "Overwrite?" on row 24: 1 for Y; N, Esc and the quit request say no.
int askOverwrite(MenuHandler& m, const String& name) {
    m.textScreen->clearRect(0, 24, TextScreen::columns, 1);
    m.printOnRow((name + String(" exists. Overwrite (Y/N)?")).c_str(), 0, 24);
    m.textScreen->renderRows(24, 1);
    m.textScreen->present();
    for (;;) {
        m.waitPass();
        if (m.links.quitRequested()) return 0;
        // Reset on each pass, so that a pass without a key event matches none of the answers
        // below.
        int code = -1, character = -1;
        m.links.nextKeyEvent(code, character);
        if (character == 'Y' || character == 'y') return 1;
        if (code == MenuKey::Esc || character == 'N' || character == 'n') return 0;
    }
}

int startSaving(MenuHandler& m) {
    String name;
    const String proposal = firstFreeFileName(m.programFolder, "vrn%d.tap", 1);
    m.textScreen->clearRect(0, 24, TextScreen::columns, 1);
    CellPos at;
    at.set(0, 24);
    if (!m.editLine(name, proposal, at) || !name.length()) return MenuPage::KeepOpen;
    const String path = m.programFolder + name;
    // The question has to come before the fopen below, since mode "wb" empties an existing file as
    // it opens it.
    if (pathExists(path) && !askOverwrite(m, name)) return MenuPage::KeepOpen;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return MenuPage::KeepOpen;
    if (!m.links.machine().c2n.startRecording(file)) return MenuPage::KeepOpen;
    m.lastDevFileName[m.currentDevice & 15] = name;
    m.textScreen->messageBox("Record and Play!");
    m.textScreen->shortDelay();
    m.restoreColours();
    return 1;
}

int actTape(MenuHandler& m, MenuPass& pass) {
    const int item = m.selectedRow;
    // The two saving rows are left out, so the remembered row stays on one of the first four.
    if (item <= Play) m.remembered.tapeStatus = item;
    C2N& deck = m.links.machine().c2n;
    switch (item) {
        case Position:
            if (pass.function == 1 || pass.right) wind(m, 1);
            else if (pass.second()) wind(m, -1);
            break;
        case Play:
            if (pass.anyKey()) deck.setPlay(!deck.isPlayPressed());
            break;
        case StartSaving:
            if (pass.anyKey()) return startSaving(m);
            break;
        case StopSaving:
            // Without a running recording the key does nothing, and the device keeps its file
            // name.
            if (pass.anyKey() && deck.isRecording()) {
                deck.stopRecording();
                m.lastDevFileName[m.currentDevice & 15] = String();
            }
            break;
        default: break;
    }
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runTapeStatusPage() {
    // The record outlives the page; without this, a quick return could carry on at the old speed.
    winding = Winding{};
    MenuPage page{MenuPageId::TapeStatus, "Tape Status", tapeItems, tapeCount};
    page.remembered = &remembered.tapeStatus;
    page.paintValues = paintTapeValues;
    page.ownAltLetter = 'S';
    page.act = actTape;
    return runPage(page);
}

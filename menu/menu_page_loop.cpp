// The loop every settings page runs, list moves with key repeat, and the
// painting all pages share.
#include <algorithm>
#include <cstring>

#include "menu/menu_handler.h"

namespace {

// The page's own letter and its table: 1 when the key was one of them.
int takeShortcut(MenuHandler& m, const MenuPage& page, MenuPass& pass) {
    // The page's own letter counts as handled with no function set, so the pass only repaints and
    // the key does not reach the page's altKey or executeHotkey.
    if (page.ownAltLetter && pass.character == page.ownAltLetter) return 1;
    for (int i = 0; i < page.shortcutCount; i++) {
        const MenuShortcut& s = page.shortcuts[i];
        // A code or character of 0 in the table means that half of the shortcut is unused. Without
        // the two tests an entry without a character would match a pass whose character is 0.
        if ((s.code && pass.code == s.code) || (s.character && pass.character == s.character)) {
            // The shortcut moves the selection to its item and sets the function, so the page's
            // act later in the same pass sees what a function key pressed on that item would give.
            m.selectedRow = s.item;
            pass.function = s.function;
            return 1;
        }
    }
    return 0;
}

}  // namespace

// Gives the tick after which a held key steps again, and counts the step. Counter 0 waits
// afterPress, 1 and 2 early, 3 and 4 middle, 5 and up late. The counter stops at 1000 and does not
// fall back to 0 here, because navigateList reads a non-zero counter as "this key is down".
unsigned repeatStep(const RepeatProfile& profile, int& counter, unsigned now) {
    unsigned wait = counter == 0 ? profile.afterPress
                  : counter <= 2 ? profile.early
                  : counter <= 4 ? profile.middle
                                 : profile.late;
    if (counter < 1000) counter++;
    return now + wait;
}

// Zero means "not held". Pages and browsers call this on entry, so a key still down from the page
// before does not go on scrolling the new one.
void MenuHandler::resetKeyRepeat() { repeatUp = repeatDown = repeatPageUp = repeatPageDown = 0; }

// Undoes what a page or browser did to the shared list fields. It leaves folderList and the key
// repeat counters alone, and it paints nothing.
void MenuHandler::restoreListState(const ParentListState& parent) {
    selectedRow = parent.selected;
    firstRow = parent.first;
    visibleRows = parent.visible;
    rowCount = parent.rows;
    pageTitle = parent.title;
}

// Waits one host frame, which paces the menu loops. Taking the repaint request clears it, so one
// request presents the screen once; the page is not painted anew.
void MenuHandler::waitPass() {
    links.waitNextFrame();
    if (links.takeRepaintRequest()) links.presentScreen();
}

// Moves selectedRow and firstRow for one key code and keeps the selection inside the list. Returns
// 0 when no list key acted, 1 for a single step, Home or End, and 2 for a page step. A code of -1,
// no key waiting, is what lets held keys repeat, so callers pass it on too.
int MenuHandler::navigateList(int code) {
    using namespace MenuKey;
    const unsigned now = links.tick();
    const int last = std::max(0, rowCount - 1);
    // All four repeating keys share nextRepeatTick. The comparison is strict: a step at tick 100
    // with a wait of 10 repeats at tick 111 at the earliest, and only in a pass without a key
    // event.
    auto held = [&](int counter) { return code == -1 && counter && now > nextRepeatTick; };
    int result = 0;
    if (code == Home) {
        selectedRow = firstRow = 0;
        return 1;
    }
    if (code == End) {
        selectedRow = last;
        // With 40 rows and 16 visible, End selects row 39 and shows rows 24 to 39. A list that
        // fits keeps its firstRow.
        if (rowCount > visibleRows) firstRow = rowCount - visibleRows;
        return 1;
    }
    // The cursor key and its pad twin share one counter, so releasing either one stops the repeat.
    if (code == Up + Release || code == PadUp + Release) repeatUp = 0;
    else if (isUp(code) || held(repeatUp)) {
        selectedRow = std::max(0, selectedRow - 1);
        if (selectedRow < firstRow) firstRow--;
        nextRepeatTick = repeatStep(listRepeat, repeatUp, now);
        result = 1;
    }
    if (code == PageUp + Release) repeatPageUp = 0;
    else if (code == PageUp || held(repeatPageUp)) {
        selectedRow = std::max(0, selectedRow - 15);
        if (selectedRow < firstRow) firstRow = std::max(0, firstRow - 15);
        nextRepeatTick = repeatStep(listRepeat, repeatPageUp, now);
        result = 2;
    }
    if (code == Down + Release || code == PadDown + Release) repeatDown = 0;
    else if (isDown(code) || held(repeatDown)) {
        selectedRow = std::min(last, selectedRow + 1);
        if (selectedRow >= firstRow + visibleRows) firstRow++;
        nextRepeatTick = repeatStep(listRepeat, repeatDown, now);
        result = 1;
    }
    if (code == PageDown + Release) repeatPageDown = 0;
    else if (code == PageDown || held(repeatPageDown)) {
        selectedRow = std::min(last, selectedRow + 15);
        // The window moves by the same 15 rows and is then pulled back to the end of the list.
        // With 40 rows, 16 visible, firstRow 10 and row 20 selected, the selection becomes 35,
        // firstRow 25 and then 24. The last clamp covers a list shorter than the window, where
        // rowCount - visibleRows is negative.
        if (selectedRow >= firstRow + visibleRows) firstRow += 15;
        if (firstRow + visibleRows > rowCount) firstRow = rowCount - visibleRows;
        firstRow = std::max(0, firstRow);
        nextRepeatTick = repeatStep(listRepeat, repeatPageDown, now);
        result = 2;
    }
    return result;
}

// Runs one page until Esc, a quit request or a result of act other than KeepOpen ends it. The
// caller's list fields are saved first, since the page uses the same ones for its own items.
int MenuHandler::runPage(const MenuPage& page) {
    resetKeyRepeat();
    const ParentListState parent = saveListState();
    pageTitle = String(page.title);
    // 32 is the size of the label and position arrays in showPage.
    const int count = std::min(page.itemCount, 32);
    selectedRow = page.remembered ? std::clamp(*page.remembered, 0, std::max(0, count - 1)) : 0;
    rowCount = visibleRows = count;
    firstRow = 0;
    auto repaint = [&] { showPage(page); };
    repaint();
    int reopenAction = 0;
    // The slot holds the item to act on again, or -1 for none. It is read before the loop because
    // each pass clears it.
    if (reopenFlag && page.reopenSlot && *page.reopenSlot >= 0 && *page.reopenSlot < count) {
        selectedRow = *page.reopenSlot;
        reopenAction = 1;
    }
    int result = 0;
    for (;;) {
        waitPass();
        // Cleared at the start of each pass, so a value stored during a pass lasts only if the
        // page closes in that pass.
        if (page.reopenSlot) *page.reopenSlot = -1;
        MenuPass pass;
        if (reopenAction) {
            pass.function = 1;  // F9: act on the item as F1 would, without a key
            reopenAction = 0;
        } else {
            links.nextKeyEvent(pass.code, pass.character);
        }
        const int moved = navigateList(pass.code);
        if (pass.code == MenuKey::Esc || links.quitRequested()) {
            result = links.shiftHeld() ? 1 : 0;
            break;
        }
        if (links.altHeld() && pass.code >= 0 && !(pass.code & MenuKey::Release)) {
            // The page's own table comes first, then its altKey, and only a key neither of them
            // takes goes to the general hotkeys.
            int handled = takeShortcut(*this, page, pass) || (page.altKey && page.altKey(*this, pass));
            if (!handled && links.executeHotkey(pass.code, pass.character)) {
                handled = 1;
                pass.code = -1;  // spent: no action of this page follows
            }
            if (handled || moved) repaint();
        } else if (moved) {
            repaint();
        }
        pass.enter = MenuKey::isEnter(pass.code);
        pass.left = MenuKey::isLeft(pass.code);
        pass.right = MenuKey::isRight(pass.code);
        // A function already set by a shortcut or by reopening wins over the key code.
        if (!pass.function) pass.function = MenuKey::functionNumber(pass.code);
        // act is called in passes without a key as well, so it can watch for changes and set
        // pass.repaint. A page without rows does not call it.
        if (rowCount > 0 && page.act) {
            const int ended = page.act(*this, pass);
            if (ended != MenuPage::KeepOpen) {
                result = ended;
                break;
            }
        }
        if (pass.function || pass.enter || pass.left || pass.right || pass.repaint) repaint();
    }
    // The root page leaves the screen and the list fields as they are. Other pages blank the
    // screen only for result 0.
    if (page.isRoot) return result;
    if (result == 0) blankScreen();
    restoreListState(parent);
    return result;
}

void MenuHandler::blankScreen() {
    textScreen->clear();
    textScreen->renderAll();
    textScreen->present();
}

// Passes the cells left up to the row's end as the length limit. A column outside the screen
// prints nothing; the row is not checked.
void MenuHandler::printOnRow(const char* text, int column, int row) {
    if (column < 0 || column >= TextScreen::columns) return;
    textScreen->print(text, column, row, TextScreen::columns - column);
}

void MenuHandler::printPetsciiOnRow(const char* text, int column, int row) {
    if (column < 0 || column >= TextScreen::columns) return;
    textScreen->printPetscii(text, column, row, TextScreen::columns - column);
}

void MenuHandler::reverseText(int column, int row, int length) {
    if (column < 0 || column >= TextScreen::columns || length <= 0) return;
    textScreen->invertRect(column, row, std::min(length, TextScreen::columns - column), 1);
}

// Clears the screen and draws title, two lines and hotkey texts, leaving colour 1 set. Nothing is
// rendered or presented here; the caller does that after adding its own text. items may be null
// when count is 0.
void MenuHandler::paintPageFrame(const MenuItem* items, int count, int mainFrame) {
    textScreen->setBackground(colour(0));
    textScreen->setForeground(colour(1));
    textScreen->clear();
    const int titleLength = pageTitle.length();
    textScreen->print(pageTitle.c_str(), titleLength < 40 ? (40 - titleLength) / 2 : 0, 0, 40);
    textScreen->setForeground(colour(2));
    for (int row : {mainFrame ? 2 : 1, mainFrame ? 23 : 22})
        for (int column = 0; column < TextScreen::columns; column++) textScreen->putCell(64, column, row);
    textScreen->setForeground(colour(5));
    for (int i = 0; i < count; i++) {
        const int length = int(std::strlen(items[i].hotkeyText));
        // Right-aligned to end at column 37: a text of 3 characters starts at column 35.
        if (length) printOnRow(items[i].hotkeyText, std::max(0, 38 - length), items[i].row);
    }
    textScreen->setForeground(colour(1));
}

void MenuHandler::paintPage(const MenuPage& page) {
    paintPageFrame(page.items, page.itemCount, page.isRoot);
    if (page.paintValues) page.paintValues(*this);
    textScreen->setForeground(colour(1));
}

// Frame and values are painted before the labels, so a label wins where they overlap, and
// paintItemLabels ends by presenting the finished screen.
void MenuHandler::showPage(const MenuPage& page) {
    String labels[32];
    CellPos positions[32];
    const int count = std::min(page.itemCount, 32);
    for (int i = 0; i < count; i++) {
        labels[i] = String(page.items[i].label);
        positions[i].set(page.items[i].column, page.items[i].row);
    }
    paintPage(page);
    paintItemLabels(labels, positions, count, selectedRow);
}

void MenuHandler::paintItemLabels(const String* labels, const CellPos* positions, int count, int selected) {
    textScreen->setForeground(colour(1));
    for (int i = 0; i < count; i++) {
        printOnRow(labels[i].c_str(), positions[i].column, positions[i].row);
        if (i == selected) reverseText(positions[i].column, positions[i].row, labels[i].length());
    }
    textScreen->renderAll();
    textScreen->present();
}

void MenuHandler::paintValue(int row, const char* text, int column) {
    textScreen->setForeground(colour(2));
    printOnRow(text, column, row);
    textScreen->setForeground(colour(1));
}

// Lays the hints out two by two: the first and second on row at columns 0 and 20, the third and
// fourth on the row below. An empty or null hint leaves its place free. Bit i of letters redraws
// the fourth character of hint i in colour 15, the "E" of "F1=Examine".
void MenuHandler::paintHints(int row, const char* f1, const char* f2, const char* f3, const char* f4, int letters) {
    const char* hints[4] = {f1, f2, f3, f4};
    for (int i = 0; i < 4; i++) {
        if (!hints[i] || !hints[i][0]) continue;
        const int column = (i & 1) ? 20 : 0, hintRow = row + (i >> 1);
        textScreen->setForeground(colour(1));
        printOnRow(hints[i], column, hintRow);
        if ((letters >> i & 1) && std::strlen(hints[i]) > 3) {
            const char letter[2] = {hints[i][3], 0};
            textScreen->setForeground(15);
            printOnRow(letter, column + 3, hintRow);
        }
    }
    textScreen->setForeground(colour(1));
}

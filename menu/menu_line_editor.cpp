// The one-line editor the pages take file names with, and the first-free
// name they propose.
#include <algorithm>
#include <cstring>

#include "menu/menu_handler.h"

// Edits one line of text in a loop of its own, which holds up the calling page until Enter, Esc or
// the quit request. Each pass waits for a frame and takes one key event at most; a pass without
// one may repeat a held Left or Right. Text, length and cursor are locals that change together,
// and redraw shows them after an edit or cursor move. Typing overwrites until Insert switches the
// mode. askNewFileName starts the editor with a free name as its proposal.
int MenuHandler::editLine(String& out, const String& initial, CellPos start) {
    using namespace MenuKey;
    // The text and the cursor cell after it stay on the start row, and never
    // past 199 characters: a longer text (a name from a snapshot) is cut.
    const int startColumn = std::clamp(start.column, 0, TextScreen::columns - 1);
    const int startRow = std::clamp(start.row, 0, TextScreen::rows - 1);
    // From column 0 of a 40-column row this gives 39 characters, leaving column 39 for the cursor;
    // from column 39 it gives none.
    const int room = std::min(199, TextScreen::columns - 1 - startColumn);
    char text[200];
    int length = std::min(initial.length(), room);
    std::memcpy(text, initial.c_str(), size_t(length));
    // A cut text is copied without its terminator, so one is set here; 199 characters plus this
    // byte fill the buffer.
    text[length] = 0;
    int cursor = 0, insertMode = 0, repeatLeft = 0, repeatRight = 0;
    unsigned repeatTick = 0;
    auto redraw = [&](int trailingBlank) {
        textScreen->hideCursor();
        printOnRow(text, startColumn, startRow);
        // A shortened text leaves its old last character on screen: "ABC" cut to "AB" at column 0
        // needs column 2 blanked.
        if (trailingBlank && startColumn + length < TextScreen::columns)
            textScreen->putCell(32, startColumn + length, startRow);
        textScreen->cursor.set(startColumn + cursor, startRow);
        textScreen->showCursor();
        textScreen->renderRows(startRow, 1);
        textScreen->present();
    };
    printOnRow(text, startColumn, startRow);
    textScreen->renderRows(startRow, 1);
    textScreen->present();
    textScreen->cursor.set(startColumn, startRow);
    textScreen->showCursor();
    textScreen->present();
    int confirmed = 0;
    for (;;) {
        links.waitNextFrame();
        if (links.takeRepaintRequest()) links.presentScreen();
        const unsigned now = links.tick();
        int code = -1, character = -1;
        links.nextKeyEvent(code, character);
        if (code == Esc || links.quitRequested()) break;
        if (code == Right + Release || code == PadRight + Release) {
            // A counter of 0 ends the repeat, because passes without a key move the cursor only
            // while it is nonzero.
            repeatRight = 0;
        } else if (code == Left + Release || code == PadLeft + Release) {
            repeatLeft = 0;
        } else if (isRight(code) || (code == -1 && repeatRight && now > repeatTick)) {
            repeatTick = repeatStep(editRepeat, repeatRight, now);
            if (cursor < length) cursor++;
            redraw(0);
        } else if (isLeft(code) || (code == -1 && repeatLeft && now > repeatTick)) {
            repeatTick = repeatStep(editRepeat, repeatLeft, now);
            if (cursor > 0) cursor--;
            redraw(0);
        } else if (character >= 0x20 && character < 0x100 && !(code & Release)) {
            if (insertMode || cursor == length) {
                // Only growth is refused; in overwrite mode a full row still takes characters
                // before its end.
                if (length >= room) continue;  // the row is full
                // The extra byte moves the terminator along: inserting at cursor 1 of "AC" shifts
                // two bytes, "C" and the 0.
                std::memmove(text + cursor + 1, text + cursor, size_t(length - cursor + 1));
                length++;
            }
            text[cursor++] = char(character);
            redraw(0);
        } else if (code == Insert) {
            insertMode = !insertMode;
        } else if (code == Delete) {
            if (cursor < length) {
                std::memmove(text + cursor, text + cursor + 1, size_t(length - cursor));
                length--;
                redraw(1);
            }
        } else if (code == Backspace) {
            if (cursor > 0) {
                std::memmove(text + cursor - 1, text + cursor, size_t(length - cursor + 1));
                length--;
                cursor--;
                redraw(1);
            }
        } else if (code == Enter) {
            confirmed = 1;
            break;
        }
    }
    textScreen->hideCursor();
    textScreen->present();
    out = String(text);
    return confirmed;
}

int MenuHandler::askNewFileName(const String& folder, const char* pattern, String& name) {
    const String proposal = firstFreeFileName(folder, pattern, 1);
    textScreen->clearRect(0, 24, 40, 1);
    CellPos at;
    at.set(0, 24);
    // editLine runs first and fills name even on Esc, so callers must go by the result; an emptied
    // line confirmed with Enter also gives 0.
    return editLine(name, proposal, at) && name.length() ? 1 : 0;
}

// The monitor's screens, entry, key loop with its auto-repeat, the
// continuation of listings at the screen's edges and the register line.
#include "monitor/mc_monitor.h"

#include <cstring>

#include "machine/c64.h"
#include "monitor/monitor_text.h"

namespace {

// The six navigation keys: press codes (extended, keypad), release codes;
// noKey where a page key has no keypad twin.
constexpr int noKey = -2;
// One navigation key with its two press codes and two release codes. The filler noKey is -2 and
// not -1, because -1 is what nextKeyEvent returns when no event waits, and an idle pass would
// otherwise match PgUp.
struct NavigationKey {
    int press[2];
    int release[2];
    int page;  // 1: PgUp/PgDn repeat faster and have no keypad twin
};
// The order must match the enum below and navRepeat, since a single index picks the key's codes,
// its repeat state and its action.
constexpr NavigationKey navigationKeys[6] = {
    {{0xE04D, 0x4D}, {0xE0CD, 0xCD}, 0},  // Right
    {{0xE04B, 0x4B}, {0xE0CB, 0xCB}, 0},  // Left
    {{0xE048, 0x48}, {0xE0C8, 0xC8}, 0},  // Up
    {{0xE050, 0x50}, {0xE0D0, 0xD0}, 0},  // Down
    {{0xE049, noKey}, {0xE0C9, noKey}, 1},  // PgUp
    {{0xE051, noKey}, {0xE0D1, noKey}, 1},  // PgDn
};
enum { KeyRight, KeyLeft, KeyUp, KeyDown, KeyPageUp, KeyPageDown };

constexpr int KeyEscape = 0x01, KeyBackspace = 0x0E, KeyReturn = 0x1C, KeyReturnPad = 0xE01C;
constexpr int KeyF1 = 0x3B, KeyF2 = 0x3C, KeyF3 = 0x3D, KeyF4 = 0x3E;

// Ticks until the next repeat, by the repeat state before the run.
unsigned repeatDelay(int state, int page) {
    // Delays are in 20 ms ticks. A held arrow waits 15, then 3, 3, 2, 2 and from there on 1. The
    // due test is strict, so a press at tick 100 repeats at tick 116 at the earliest.
    if (state == 0) return 15;
    if (state <= 2) return page ? 2 : 3;
    if (state <= 4) return page ? 1 : 2;
    return page ? 0 : 1;
}

}  // namespace

McMonitor::McMonitor(C64& c64, MonitorLinks& monitorLinks, const uint8_t* characterSet)
    : machine(c64), links(monitorLinks) {
    font = new uint8_t[4096];
    if (characterSet) std::memcpy(font, characterSet, 4096);
    else std::memset(font, 0, 4096);
    const VideoSettings& colours = textScreenSettings();
    for (int i = 0; i < screenCount; i++) {
        TextScreen* s = new TextScreen(font);
        s->setBackground(colours.MENUCOLOR0);
        s->setForeground(colours.MENUCOLOR1);
        s->clear();
        s->cursor.set(0, firstRow);
        s->cursorShown = 0;
        // The cursor cell is saved without drawing anything yet.
        s->setVisible(0);
        s->showCursor();
        s->setVisible(1);
        screens[i] = s;
    }
    currentScreen = screens[0];
}

McMonitor::~McMonitor() {
    // Closing the file here also writes out any redirected text still buffered in it.
    closePrinter();
    // The screens go before the font array they were constructed with.
    for (TextScreen* s : screens) delete s;
    delete[] font;
}

int McMonitor::highestBank() const { return 7 + machine.getDriveCount(); }

// Limits the bank and stores the result, so a bank kept from when more drives existed is corrected
// for good. With one drive, bank 9 becomes 8; with none it becomes 7.
int McMonitor::checkedBank() {
    if (bank < 0) bank = 0;
    if (bank > highestBank()) bank = highestBank();
    return bank;
}

int McMonitor::enter(int how) {
    // Entry replaces the current screen's bank with the low three bits of the processor port, so a
    // drive bank chosen there earlier is lost. The other screens keep theirs in savedBank.
    bank = machine.getProcessorPort() & 7;
    TextScreen& s = *currentScreen;
    if (how == 0) {
        s.hideCursor();
        s.clear();
        s.cursor.set(0, firstRow);
    } else if (how == 1) {
        s.hideCursor();
        printRow("*BREAK");
        lineDown();
        s.renderAll();
        s.present();
    }
    // With the flag at 0 showRegisters does not put the cursor back itself; the showCursor after
    // it does.
    s.cursorShown = 0;
    showRegisters();
    s.showCursor();
    s.present();
    // A key still down when the monitor was last left never had its release seen here, and its old
    // state would start repeating at once.
    for (int& state : navRepeat) state = 0;
    // Must be cleared before keyLoop, which tests it first and would return at once after an
    // earlier X.
    exitRequested = 0;
    keyLoop();
    return 0;
}

void McMonitor::keyLoop() {
    for (;;) {
        if (exitRequested) return;
        links.waitNextFrame();
        if (links.takeRepaintRequest()) links.presentScreen();
        unsigned now = links.tick();
        int character = 0;
        // At most one event is taken per frame. A pass without one still reaches dispatchKey,
        // because that is where held keys repeat.
        int code = links.nextKeyEvent(&character);
        if (code == KeyEscape || links.quitRequested()) {
            currentScreen->hideCursor();
            currentScreen->present();
            return;
        }
        dispatchKey(code, character, now, code != -1);
    }
}

// Navigation codes are tested first, releases before presses, so that a release clears its repeat
// state before the general release test further down drops it.
void McMonitor::dispatchKey(int code, int character, unsigned now, int gotEvent) {
    TextScreen& s = *currentScreen;
    for (int k = 0; k < 6; k++)
        if (code == navigationKeys[k].release[0] || code == navigationKeys[k].release[1]) {
            navRepeat[k] = 0;
            return;
        }
    for (int k = 0; k < 6; k++)
        if (code == navigationKeys[k].press[0] || code == navigationKeys[k].press[1]) {
            // A press starts from state 0: the action runs now and the long first delay applies
            // again.
            navRepeat[k] = 0;
            runNavigation(k, now);
            return;
        }
    if (!gotEvent) {
        for (int k = 0; k < 6; k++)
            if (navRepeat[k] && int(now - navDue) > 0) {
                runNavigation(k, now);
                return;
            }
        return;
    }
    switch (code) {
        case KeyReturn:
        case KeyReturnPad: {
            s.hideCursor();
            // The row is read before lineDown, which may scroll it away, and the cursor moves
            // before the command runs so that output starts on the next row. RETURN in column 0
            // only moves down.
            readLine(s.cursor.row);
            int column = s.cursor.column;
            s.cursor.column = 0;
            lineDown();
            if (column != 0) executeLine();
            currentScreen->showCursor();
            currentScreen->present();
            return;
        }
        case KeyBackspace:
            s.hideCursor();
            // In column 0 the cursor stays and the cell under it is blanked. Text to the right is
            // not pulled in.
            if (s.cursor.column > 0) s.cursor.column--;
            s.putCell(32, s.cursor.column, s.cursor.row);
            s.showCursor();
            s.present();
            return;
        case KeyF1: showHelpPage(); return;
        case KeyF2: showVicStatus(); return;
        case KeyF3: showCia1Status(); return;
        case KeyF4: showCia2Status(); return;
        default: break;
    }
    if (code & 0x80) return;  // another release
    typeCharacter(character);
}

// One run of a navigation key's action; advances its repeat state.
int McMonitor::runNavigation(int key, unsigned now) {
    navDue = now + repeatDelay(navRepeat[key], navigationKeys[key].page);
    navRepeat[key]++;
    TextScreen& s = *currentScreen;
    switch (key) {
        case KeyRight:
        case KeyLeft:
            s.hideCursor();
            if (key == KeyRight && s.cursor.column < 39) s.cursor.column++;
            if (key == KeyLeft && s.cursor.column > 0) s.cursor.column--;
            s.showCursor();
            s.present();
            break;
        case KeyUp: continueListing(1); break;
        case KeyDown: continueListing(0); break;
        case KeyPageUp:
        case KeyPageDown: {
            const int up = key == KeyPageUp;
            // Starting on the edge makes every one of the 24 turns scroll the region and continue
            // the listing there. The region has 22 rows, so a full page of listing is replaced
            // entirely.
            s.cursor.row = up ? firstRow : lastRow;
            s.setVisible(0);
            for (int i = 0; i < 24; i++) {
                s.hideCursor();
                if (up) lineUp();
                else lineDown();
                listOnAtEdge(up);
                s.showCursor();
            }
            s.setVisible(1);
            s.renderAll();
            s.present();
            break;
        }
        default: break;
    }
    return 1;
}

void McMonitor::typeCharacter(int character) {
    TextScreen& s = *currentScreen;
    s.hideCursor();
    if (character == 0) {
        s.showCursor();
        s.present();
        return;
    }
    // Comes before the digit is typed. Alt+3 selects screens[2], and the old screen gets its
    // cursor back before it is left.
    if (links.altHeld() && character >= '1' && character <= '8') {
        s.showCursor();
        switchScreen(character - '1');
        return;
    }
    int value = character;
    if (links.shiftHeld() && character >= '1' && character <= '9') value = 33 + character - '1';
    else if (links.shiftHeld() && std::strchr(":;,./", character)) {
        // Pairs by position, giving the screen codes of [ ] < > and ?.
        static const char from[] = ":;,./";
        static const int to[] = {27, 29, 60, 62, 63};
        value = to[std::strchr(from, character) - from];
    } else if (character >= 'A' && character <= 'Z') value = character - 'A' + 1;
    else if (character >= 'a' && character <= 'z') value = character - 'a' + 257;
    else if (character == '\\') value = 77;
    else if (character == '@') value = 0;
    // Nine bits cover the font's 512 glyphs of 8 bytes. Capitals become codes 1 to 26 and small
    // letters 257 to 282, in its second half.
    s.putCell(value & 0x1FF, s.cursor.column, s.cursor.row);
    if (s.cursor.column < 39) s.cursor.column++;
    s.showCursor();
    s.present();
}

void McMonitor::switchScreen(int index) {
    // The old bank is stored under the old index before screenIndex changes. showRegisters then
    // needs both the new bank and the new currentScreen, and limits the bank if its drive is gone.
    savedBank[screenIndex] = bank;
    bank = savedBank[index];
    currentScreen = screens[index];
    screenIndex = index;
    showRegisters();
    currentScreen->showCursor();
    currentScreen->renderAll();
    currentScreen->present();
}

void McMonitor::lineDown() {
    TextScreen& s = *currentScreen;
    if (s.cursor.row >= lastRow) {
        // Only rows 3 to 24 scroll, so the register lines and the rule above them stay in place.
        s.scrollUp(0, firstRow, 40, lastRow - firstRow + 1);
        s.cursor.row = lastRow;
        s.renderAll();
        s.present();
    } else {
        s.cursor.row++;
    }
}

void McMonitor::lineUp() {
    TextScreen& s = *currentScreen;
    if (s.cursor.row <= firstRow) {
        s.scrollDown(0, firstRow, 40, lastRow - firstRow + 1);
        s.cursor.row = firstRow;
        s.renderAll();
        s.present();
    } else {
        s.cursor.row--;
    }
}

// The first row from fromRow towards toRow (step +1 or -1) that is an I, M
// or D listing line with a readable address.
int McMonitor::findListingLine(int fromRow, int toRow, int step, int* kind, uint32_t* address) {
    for (int row = fromRow; step > 0 ? row <= toRow : row >= toRow; row += step) {
        // The low byte of the cell tells the listing: ' for characters, : for memory, a comma for
        // disassembly. A row reading ":1000" and its bytes gives kind : and address $1000.
        const int first = currentScreen->code[row * 40] & 0xFF;
        if (first != '\'' && first != ':' && first != ',') continue;
        char text[41];
        screenRowText(*currentScreen, row, text);
        int end, digits;
        if (!readHexNumber(text, 1, address, &end, &digits)) continue;
        *kind = first;
        return 1;
    }
    return 0;
}

// Lists the line that continues the listing whose line at `address` is of
// `kind`, at the cursor row: the next one, or with upwards the one before.
void McMonitor::listFrom(int kind, uint32_t address, int upwards) {
    TextScreen& s = *currentScreen;
    if (kind == '\'') {
        s.cursor.column = 0;
        // Addresses wrap within 64 KB, so the line before $0000 starts at $FFE0 here and at $FFF8
        // in a memory listing.
        printCharacterLine((address + (upwards ? -32u : 32u)) & 0xFFFF);
    } else if (kind == ':') {
        s.cursor.column = 0;
        printMemoryLine((address + (upwards ? -8u : 8u)) & 0xFFFF);
    } else if (!upwards) {
        uint8_t opcode;
        peek(address, 1, &opcode);
        printInstruction((address + uint32_t(instructionLength(opcode))) & 0xFFFF, ',');
    } else {
        // Walk forward from 32 bytes before to the instruction that ends at
        // the address (or straddles it).
        uint32_t d = (address - 32) & 0xFFFF, last = d;
        // 6502 instructions have 1 to 3 bytes and cannot be decoded backwards. The masked distance
        // starts at $FFE0 and falls to 0, 1 or 2 once d reaches or passes the address. For $1000,
        // a 3-byte instruction at $0FFD leads to distance 0, and last is $0FFD.
        while (((d - address) & 0xFFFF) > 3) {
            last = d;
            uint8_t opcode;
            peek(d, 1, &opcode);
            d = (d + uint32_t(instructionLength(opcode))) & 0xFFFF;
        }
        printInstruction(last, ',');
    }
}

// Up or Down: the cursor moves; when it was and stays on the region's edge
// (the region scrolled), the listing nearest that edge goes on there.
void McMonitor::continueListing(int upwards) {
    TextScreen& s = *currentScreen;
    s.setVisible(0);
    s.hideCursor();
    const int before = s.cursor.row, edge = upwards ? firstRow : lastRow;
    if (upwards) lineUp();
    else lineDown();
    // Moving from row 23 to 24 lists nothing; Down on row 24 scrolls and does.
    if (before == edge && s.cursor.row == edge) listOnAtEdge(upwards);
    s.showCursor();
    s.setVisible(1);
    s.renderAll();
    s.present();
}

void McMonitor::listOnAtEdge(int upwards) {
    int kind;
    uint32_t address;
    // The search starts one row inside the edge, because the edge row is the one just scrolled in,
    // and runs away from it to find the nearest listing line.
    if (upwards ? findListingLine(firstRow + 1, lastRow, 1, &kind, &address)
                : findListingLine(lastRow - 1, firstRow, -1, &kind, &address))
        listFrom(kind, address, upwards);
}

void McMonitor::showRegisters() {
    TextScreen& s = *currentScreen;
    const int b = checkedBank();
    const int shown = s.cursorShown;
    s.hideCursor();
    s.clearRect(0, 0, 40, 2);
    CpuRegisters r;
    getRegisters(&r);
    char text[64];
    uint8_t vector[2];
    if (b <= 7) {
        const uint16_t cycle = machine.getCurrentCycle();
        // Bit 1 of the bank maps in the KERNAL, whose handlers jump through the RAM vectors at
        // $0314 and $0318. Without it the processor's own vectors at $FFFE and $FFFA count. Bank 7
        // shows the former, bank 5 the latter.
        const int ramVectors = b & 2;
        peek(ramVectors ? 0x0314 : 0xFFFE, 2, vector);
        const unsigned irq = vector[0] | vector[1] << 8;
        peek(ramVectors ? 0x0318 : 0xFFFA, 2, vector);
        const unsigned nmi = vector[0] | vector[1] << 8;
        s.print(" PC   CY  SR AC XR YR SP IRQ  NMI  BANK", 0, 0, 40);
        std::snprintf(text, sizeof text, "%.4x %.4x %.2x %.2x %.2x %.2x %.2x %.4x %.4x %.2x", unsigned(r.PC),
                      unsigned(cycle), unsigned(r.SR), unsigned(r.A), unsigned(r.X), unsigned(r.Y), unsigned(r.SP),
                      irq, nmi, unsigned(b));
    } else {
        // The slot may be empty; the line then shows zero registers and cycle.
        C1541* drive = machine.drive[b - 8];
        const unsigned cycle = drive ? drive->getCycle() : 0;
        peek(0xFFFE, 2, vector);
        std::snprintf(text, sizeof text, " PC   CY  SR AC XR YR SP IRQ  1541-%d", b);
        s.print(text, 0, 0, 40);
        std::snprintf(text, sizeof text, "%.4x %.4x %.2x %.2x %.2x %.2x %.2x %.4x", unsigned(r.PC), cycle & 0xFFFF,
                      unsigned(r.SR), unsigned(r.A), unsigned(r.X), unsigned(r.Y), unsigned(r.SP),
                      unsigned(vector[0] | vector[1] << 8));
    }
    s.printUppercase(text, 0, 1, 40);
    const int foreground = s.currentForeground;
    for (int c = 0; c < 40; c++) {
        // Row 2 starts at cell 80. The rule is written straight into the cell arrays, so it
        // appears only with the renderAll below.
        s.code[80 + c] = 64;
        s.foreground[80 + c] = 12;
    }
    s.currentForeground = foreground;
    if (shown) s.showCursor();
    s.renderAll();
    s.present();
}

// --- helpers the commands share ---

void McMonitor::peek(uint32_t address, int count, uint8_t* out) {
    // Bytes that peekMemory leaves unfilled read as 0.
    std::memset(out, 0, size_t(count));
    machine.peekMemory(address & 0xFFFF, count, out, checkedBank());
}

void McMonitor::poke(uint32_t address, int count, const uint8_t* bytes) {
    machine.pokeMemory(address & 0xFFFF, uint32_t(count), bytes, checkedBank());
}

// The processor the bank belongs to: -1 the C64's, else a drive index.
int McMonitor::cpuBank() const {
    // Same limits as checkedBank, but bank itself is not changed because the method is const.
    int b = bank < 0 ? 0 : bank > highestBank() ? highestBank() : bank;
    return b <= 7 ? -1 : b - 8;
}

int McMonitor::getRegisters(CpuRegisters* out) {
    *out = CpuRegisters();
    checkedBank();
    const int d = cpuBank();
    if (d < 0) {
        machine.getCpuRegisters(out);
        return 1;
    }
    if (C1541* drive = machine.drive[d]) {
        drive->getRegisters(out);
        return 1;
    }
    // The drive is absent: the caller gets cleared registers and 0.
    return 0;
}

void McMonitor::setRegisters(const CpuRegisters& in) {
    checkedBank();
    const int d = cpuBank();
    if (d < 0) machine.setCpuRegisters(in);
    else if (C1541* drive = machine.drive[d]) drive->setRegisters(in);
}

void McMonitor::printRow(const char* text) {
    TextScreen& s = *currentScreen;
    s.clearRect(0, s.cursor.row, 40, 1);
    s.printUppercase(text, 0, s.cursor.row, 40);
}

void McMonitor::finishRow() {
    // Draws the row the cursor is on, so it must run before lineDown.
    currentScreen->renderRows(currentScreen->cursor.row, 1);
    currentScreen->present();
}

int McMonitor::listingKeyStop() {
    int character;
    // The key read is consumed, so anything other than Escape typed during a listing is dropped.
    return links.nextKeyEvent(&character) == KeyEscape || links.quitRequested();
}

// Address lists: "%.4x " items side by side, eight to a row.
void McMonitor::addressItem(uint32_t address, int* column) {
    if (*column == 0) currentScreen->clearRect(0, currentScreen->cursor.row, 40, 1);
    char text[8];
    std::snprintf(text, sizeof text, "%.4x ", unsigned(address & 0xFFFF));
    currentScreen->printUppercase(text, *column, currentScreen->cursor.row, 5);
    *column += 5;
    // Items start at columns 0, 5 and so on to 35; after the eighth the column is 40 and the row
    // is finished.
    if (*column > 35) {
        finishRow();
        lineDown();
        *column = 0;
    }
}

void McMonitor::endAddressList(int column) {
    // Column 0 means that no item is pending: the list was empty or its last row was full and
    // already finished.
    if (column == 0) return;
    finishRow();
    lineDown();
}

int McMonitor::skipName(int column) const {
    int c = column;
    while (c < 40 && c < column + 4 && lineText[c] != ' ') c++;
    while (c < 40 && lineText[c] == ' ') c++;
    return c;
}

void McMonitor::closePrinter() {
    // Works with no file open too, so it can be called at any time.
    if (printerFile) std::fclose(printerFile);
    printerFile = nullptr;
    printerDevice = 0;
}

void McMonitor::writeRedirect(const char* text) {
    if (printerFile) std::fputs(text, printerFile);
}

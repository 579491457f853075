// The monitor's four full-screen pages: the scrolling help (F1) and the VIC-II
// and CIA registers (F2-F4), read from the machine's side-effect-free status
// records. Each page has its own screen and closes on the next key press.
#include <cstring>

#include "machine/c64.h"
#include "monitor/mc_monitor.h"

// Each page takes the same path: openPage allocates a screen with title and divider, the page's
// method writes its rows, and closePage displays it, runs the key loop and deletes it. The status
// pages read the machine once, before closePage, so their numbers stand still while shown. Only
// the help page changes on display: scrollHelp turns key codes into a new helpTop and drawHelp
// repaints from there, using state that showHelpPage must set first. The line table ends in
// nullptr, which stops both the line count and drawHelp.
const char* const McMonitor::helpLines[] = {
    "F1",
    " - Show (this) help page",
    "F2",
    " - Show VIC status",
    "F3",
    " - Show CIA1 status",
    "F4",
    " - Show CIA2 status",
    "BANK <xx>",
    "* <xx>",
    " - Change C64 Memory bank (0-7) or 1541",
    "   Drive (8-11)",
    "A [<xxxx>]",
    " - Assemble 6510 mnemonics",
    "BR <xx>",
    " - Remove breakpoints",
    "BA <xxxx>[-<xxxx>] [R|W|X] [[<xx>]-<xx>]",
    " - Add breakpoints",
    "B",
    " - Show breakpoints",
    "C <xxxx> <xxxx> <xxxx>",
    " - Compare memory",
    "CD <\"...\">",
    " - Change directory",
    "D [<xxxx> [<xxxx>]]",
    " - Disassemble memory",
    "DIR <\"...\">",
    " - Show directory contents",
    "F <xxxx> <xxxx> [<xx>|<\"...\">]+",
    " - Fill memory",
    "HD <xxxx> <xxxx> <\"...\">",
    " - Hunt disassemble for patterns",
    "H <xxxx> <xxxx> [<xx>|<\"...\">|XX]+",
    " - Hunt memory for patterns",
    "I [<xxxx> [<xxxx>]]",
    " - Interpret memory as ascii/chars",
    "M [<xxxx> [<xxxx>]]",
    " - Show memory as hex",
    "L <\"...\"> <xxxx> [<xxxx>]",
    " - Load memory from file",
    "LP <\"...\"> [<xxxx>] [<xxxx>]",
    " - Load memory from file (.prg)",
    "P <xx>",
    " - Printer redirect",
    "Q <xxxx>",
    " - Quicktrace execution",
    "R <x=xx>+",
    " - Change register contents",
    "S <\"...\"> <xxxx> <xxxx>",
    " - Save memory to file",
    "SP <\"...\"> <xxxx> <xxxx>",
    " - Save memory to file (.prg)",
    "T <xxxx> <xxxx> <xxxx>",
    " - Transfer memory",
    "W [<xxxx>]",
    " - Walktrace execution",
    "X",
    " - Exits monitor",
    "? ([$|#]<xx>(+|-|*|%)<xx>)+",
    " - Evaluate expression",
    "",
    "Explanation of the syntax:",
    "<x> - parameter",
    "[x] - optional",
    "x|x - or",
    "x+  - one or more repetitions",
    nullptr,
};

// The returned screen is heap-allocated and belongs to the caller until closePage deletes it, so
// each openPage needs exactly one closePage.
TextScreen* McMonitor::openPage(const char* title) {
    TextScreen* screen = new TextScreen(font);
    screen->setBackground(textScreenSettings().MENUCOLOR0);
    screen->setForeground(textScreenSettings().MENUCOLOR1);
    screen->clear();
    screen->print(title, 15, 0, 40);
    // Index 80 is the start of row 2 (2 * 40), so this draws a divider across all 40 columns; the
    // status pages start their text on row 3.
    for (int c = 0; c < 40; c++) {
        screen->code[80 + c] = 64;
        screen->foreground[80 + c] = 12;
    }
    return screen;
}

// Shows the page until a key press (or the quit request), then the monitor's
// screen again.
void McMonitor::closePage(TextScreen* shown, int help) {
    page = shown;
    page->renderAll();
    page->present();
    for (;;) {
        links.waitNextFrame();
        if (links.quitRequested()) break;
        int character;
        const int code = links.nextKeyEvent(&character);
        // Help sees the code first: a scroll key redraws and must not reach the test below, which
        // would close the page. With `help` 0 the same key closes the page.
        if (help && scrollHelp(code)) {
            drawHelp(page);
            continue;
        }
        // Codes with bit 7 set are releases, so letting go of the key that opened the page does
        // not close it.
        if (code > 0 && !(code & 0x80)) break;
    }
    // The page drew only on its own screen; currentScreen still holds its cells and just needs
    // rendering again.
    delete page;
    page = nullptr;
    currentScreen->renderAll();
    currentScreen->present();
}

// Clears the whole text area before printing, since a shorter line would leave the tail of the old
// one behind.
void McMonitor::drawHelp(TextScreen* help) {
    help->clearRect(0, firstRow, 40, helpRows);
    for (int i = 0; i < helpRows && helpLines[helpTop + i]; i++) help->print(helpLines[helpTop + i], 0, firstRow + i, 40);
    help->renderAll();
    help->present();
}

void McMonitor::showHelpPage() {
    TextScreen* help = openPage("Help Page");
    int lines = 0;
    while (helpLines[lines]) lines++;
    helpTop = 0;
    helpTopCount = lines - 21;
    helpRows = 22;
    for (int& state : helpRepeat) state = 0;
    drawHelp(help);
    closePage(help, 1);
}

// Returns 1 when the page must be redrawn, even if helpTop was already at its limit, and 0 when
// the code is not a scroll. Must also be called with code -1, because held keys repeat on those
// calls.
int McMonitor::scrollHelp(int code) {
    // -2: the page keys have no keypad twin.
    static constexpr int press[4][2] = {{0xE048, 0x48}, {0xE050, 0x50}, {0xE049, -2}, {0xE051, -2}};
    // Each release code is its press code plus 0x80. The filler is not -1, which would match the
    // code that drives the repeat.
    static constexpr int release[4][2] = {{0xE0C8, 0xC8}, {0xE0D0, 0xD0}, {0xE0C9, -2}, {0xE0D1, -2}};
    static constexpr int step[4] = {-1, 1, -15, 15};
    const unsigned now = links.tick();
    const int last = helpTopCount - 1;
    if (code == 0xE047) {
        helpTop = 0;
        return 1;
    }
    if (code == 0xE04F) {
        helpTop = last;
        return 1;
    }
    int key = -1;
    for (int k = 0; k < 4; k++) {
        if (code == release[k][0] || code == release[k][1]) {
            helpRepeat[k] = 0;
            return 0;
        }
        if (code == press[k][0] || code == press[k][1]) {
            key = k;
            helpRepeat[k] = 0;
        }
    }
    // A key repeats while its helpRepeat is nonzero, from press to release. All four share one
    // repeatTick, and the lowest index wins if several are held. The signed difference survives a
    // wrap of the tick counter.
    if (key < 0 && code == -1) {
        for (int k = 0; k < 4 && key < 0; k++)
            if (helpRepeat[k] && int(now - repeatTick) > 0) key = k;
    }
    if (key < 0) return 0;
    const int state = helpRepeat[key];
    // The wait shrinks as the key is held: 15 ticks after the press, 2 after each of the first two
    // repeats, 1 after the next two, then 0, which still needs the tick to advance by one.
    repeatTick = now + (state == 0 ? 15 : state <= 2 ? 2 : state <= 4 ? 1 : 0);
    helpRepeat[key]++;
    helpTop += step[key];
    if (helpTop > last) helpTop = last;
    if (helpTop < 0) helpTop = 0;
    return 1;
}

void McMonitor::showVicStatus() {
    TextScreen* shown = openPage("VIC Status");
    VicInfo info;
    machine.getVicInfo(&info);
    uint8_t regs[47];
    // Values 0 to 2 of the record are the beam and compare positions; the 46 registers from $D000
    // follow at index 3.
    for (int i = 0; i < 46; i++) regs[i] = uint8_t(info.values[3 + i]);
    // The record stops at $D02D; the last colour register comes from the peek.
    machine.peekMemory(0xD02E, 1, &regs[46], 7);
    char text[64];
    std::snprintf(text, sizeof text, "BEAM-X:%.2x BEAM-Y:%.3x COMPARE-Y:%.3x", unsigned(info.values[0]),
                  unsigned(info.values[1]), unsigned(info.values[2]));
    shown->printUppercase(text, 0, 3, 40);
    for (int row = 0; row < 6; row++) {
        const uint8_t* r = regs + row * 8;
        // Five rows of eight cover 40 registers. The last row has only seven, $28 to $2E, and an
        // eighth would read past regs[46].
        if (row < 5)
            std::snprintf(text, sizeof text, "REGS %.2x-%.2x:%.2x %.2x %.2x %.2x %.2x %.2x %.2x %.2x", row * 8, row * 8 + 7,
                          r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
        else
            std::snprintf(text, sizeof text, "REGS 28-2E:%.2x %.2x %.2x %.2x %.2x %.2x %.2x", r[0], r[1], r[2], r[3], r[4],
                          r[5], r[6]);
        shown->printUppercase(text, 0, 4 + row, 40);
    }
    closePage(shown, 0);
}

void McMonitor::showCiaStatus(const char* title, int second) {
    TextScreen* shown = openPage(title);
    CiaInfo info;
    if (second) machine.getCia2Info(&info);
    else machine.getCia1Info(&info);
    const int* v = info.values;
    char text[64];
    for (int port = 0; port < 2; port++) {
        // Three values per port, A first. REG is what a read of the port gives: an output bit is
        // low if either the latch or the line is low, an input bit follows the line. IN FF, OUT
        // 97, DDR 3F gives REG D7.
        const int in = v[port * 3], out = v[port * 3 + 1], ddr = v[port * 3 + 2];
        std::snprintf(text, sizeof text, "PORT %c IN:%.2x OUT:%.2x DDR:%.2x REG:%.2x", 'A' + port, unsigned(in & 0xFF),
                      unsigned(out & 0xFF), unsigned(ddr & 0xFF), unsigned(in & (out | ~ddr) & 0xFF));
        shown->printUppercase(text, 0, 3 + port, 40);
    }
    for (int timer = 0; timer < 2; timer++) {
        // The timers follow the six port values, four each: counter low, counter high, latch low,
        // latch high. Low 25 and high 40 print as 4025.
        const int* t = v + 6 + timer * 4;
        std::snprintf(text, sizeof text, "TIMER %c COUNTER:%.4x LATCH:%.4x", 'A' + timer, unsigned(t[1] << 8 | t[0]),
                      unsigned(t[3] << 8 | t[2]));
        shown->printUppercase(text, 0, 5 + timer, 40);
    }
    closePage(shown, 0);
}

void McMonitor::showCia1Status() { showCiaStatus("CIA1 Status", 0); }
void McMonitor::showCia2Status() { showCiaStatus("CIA2 Status", 1); }

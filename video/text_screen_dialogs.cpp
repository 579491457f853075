// The text screen's message box, yes/no question, short delay and its
// 320 x 200 screenshot.
#include <cstring>

#include "foundation/frame_timer.h"
#include "video/bmp_file.h"
#include "video/display.h"
#include "video/palettes.h"
#include "video/text_screen.h"

namespace {

// Builds a framed message box, two timed waits and a screenshot on top of the cell grid.
// messageBox fills the cells, renders them and presents, while askYesNo only polls for an answer,
// so the question must already be on screen. Both waits count 20 ms ticks from tickNow, which
// prefers the installed clock.
unsigned tickNow() { return textScreenInput.tick ? textScreenInput.tick() : FrameTimer::tick20ms(); }

}  // namespace

void TextScreen::messageBox(const char* text) {
    // Up to five lines, split at line feeds; a sixth and later are dropped.
    const char* lineStart[5];
    int lineLength[5];
    int n = 0;
    const char* p = text ? text : "";
    while (n < 5) {
        const char* end = std::strchr(p, '\n');
        lineStart[n] = p;
        lineLength[n] = end ? int(end - p) : int(std::strlen(p));
        n++;
        if (!end) break;
        p = end + 1;
    }
    setBackground(textScreenSettings().MENUCOLOR1);
    setForeground(textScreenSettings().MENUCOLOR3);
    clear();
    // Keeps the frame centred at n + 4 rows: one line gives rows 10 to 14, five lines give 8 to
    // 16.
    int top = 10 - (n - 1) / 2;
    int bottom = 14 + n / 2;
    for (int c = 1; c <= 38; c++) {
        putCell(64, c, top);
        putCell(64, c, bottom);
    }
    for (int r = top + 1; r < bottom; r++) {
        putCell(66, 0, r);
        putCell(66, 39, r);
    }
    putCell(112, 0, top);
    putCell(110, 39, top);
    putCell(109, 0, bottom);
    putCell(125, 39, bottom);
    for (int k = 0; k < n; k++) {
        // 38 is the room between the side borders and also leaves space in line for the
        // terminator. Five characters start at column 17.
        int length = lineLength[k] > 38 ? 38 : lineLength[k];
        char line[40];
        std::memcpy(line, lineStart[k], size_t(length));
        line[length] = 0;
        print(line, (40 - length) / 2, top + 2 + k, length);
    }
    renderRows(top, n + 5);
    present();
}

int TextScreen::askYesNo() {
    unsigned start = tickNow();
    for (;;) {
        if (textScreenInput.quitRequested && textScreenInput.quitRequested()) return 0;
        if (textScreenInput.nextKey) {
            int character = 0;
            const int code = textScreenInput.nextKey(&character);
            if (code != -1) {
                if (character == 'Y') return 1;
                if (code == 1 || character == 'N') return 0;
                // Other keys are dropped without sleeping, so waiting events are drained quickly.
                continue;
            }
        }
        // Unsigned subtraction stays right when the tick counter wraps; 500 ticks are 10 seconds.
        if (tickNow() - start >= 500) return 0;
        sleepMilliseconds(1);
    }
}

// Waits 30 ticks, about 600 ms, without looking at keys or the quit request.
void TextScreen::shortDelay() {
    unsigned start = tickNow();
    while (tickNow() - start < 30) sleepMilliseconds(1);
}

int TextScreen::saveScreenshot() {
    const uint32_t* colours = textScreenSettings().PALETTEMODE <= 0 ? basePalette : palPalette;
    std::vector<uint8_t> file = bmpHeader(320, 200, 4, colours);
    // Two pixels share a byte, so a row takes 160 bytes, already the multiple of four that BMP
    // rows need.
    std::vector<uint8_t> pixels(size_t(160) * 200);
    for (int y = 0; y < 200; y++) {
        // Each text row is rendered once, just before its eight pixel lines are read from the
        // strip.
        if (y % 8 == 0) renderRows(y / 8, 1);
        // Bottom row first.
        uint8_t* out = pixels.data() + size_t(199 - y) * 160;
        const uint8_t* strip = textStrip + (y % 8) * 320;
        // The left pixel goes into the high half: colours 14 and 6 make 0xE6.
        for (int x = 0; x < 160; x++) out[x] = uint8_t((strip[2 * x] & 15) << 4 | (strip[2 * x + 1] & 15));
    }
    file.insert(file.end(), pixels.begin(), pixels.end());
    return writeNumberedBmp(file);
}

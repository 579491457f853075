// The text screen's cells, its three text encodings, rendering into strips
// and the cursor.
#include "video/text_screen.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "video/display.h"

// Keeps a 40 x 25 grid of character codes with two colours per cell and turns rows of it into
// pixels. The print methods translate bytes into font codes and store them through putCode, while
// the clear, scroll and invert methods change the same arrays inside a clipped rectangle. None of
// these draw: a change shows only after renderRows has expanded the row into textStrip and passed
// it to textScreenDisplay. The cursor methods are the exception and render their own row. The
// strip holds just the row rendered last.
uint8_t textStrip[320 * 8];
TextScreenInput textScreenInput;
Display* textScreenDisplay = nullptr;

// The static defaults are built on the first call and live until the program ends, so the returned
// reference also holds without a display.
const VideoSettings& textScreenSettings() {
    static const VideoSettings defaults;
    return textScreenDisplay ? textScreenDisplay->settings() : defaults;
}

TextScreen::TextScreen(const uint8_t* characterRom) : font(characterRom) {
    cursor.set(0, 0);
    // Has to come before renderAll, because the cell arrays have no initial values. The colours it
    // stores are the 6 and 14 from the member initialisers.
    clear();
    renderAll();
}

void TextScreen::putCell(int value, int column, int row) {
    // Only the linear index is checked, so column 40 of row 0 is the first cell of row 1. The
    // 64-bit product keeps extreme rows from overflowing.
    int64_t cell = int64_t(row) * columns + column;
    if (cell < 0 || cell >= cells) return;
    code[cell] = value;
    foreground[cell] = currentForeground;
    background[cell] = currentBackground;
}

void TextScreen::clear() {
    for (int cell = 0; cell < cells; cell++) {
        code[cell] = 32;
        foreground[cell] = currentForeground;
        background[cell] = currentBackground;
    }
}

void TextScreen::clearRect(int column, int row, int width, int height) {
    if (!clip(column, row, width, height)) return;
    for (int r = row; r < row + height; r++)
        for (int c = column; c < column + width; c++) putCell(32, c, r);
}

// Cuts a rectangle down to the screen; 0 when nothing of it is left.
int TextScreen::clip(int& column, int& row, int& width, int& height) const {
    // The far edges are summed in 64 bits, so a huge width cannot wrap. Column -3 with width 10
    // gives left 0 and right 7, hence width 7. On a 0 result the caller's values stay as they
    // were.
    int64_t left = column, top = row, right = int64_t(column) + width, bottom = int64_t(row) + height;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > columns) right = columns;
    if (bottom > rows) bottom = rows;
    if (left >= right || top >= bottom) return 0;
    column = int(left);
    row = int(top);
    width = int(right - left);
    height = int(bottom - top);
    return 1;
}

void TextScreen::scrollUp(int column, int row, int width, int height) {
    if (!clip(column, row, width, height)) return;
    // Runs from the top down, so that each row is copied up before it is itself overwritten. With
    // height 1 the loop does nothing and only the clearing below takes effect.
    for (int r = row; r < row + height - 1; r++) {
        for (int c = column; c < column + width; c++) {
            if (!inside(c, r) || !inside(c, r + 1)) continue;
            int to = r * columns + c, from = to + columns;
            code[to] = code[from];
            foreground[to] = foreground[from];
            background[to] = background[from];
        }
    }
    clearRect(column, row + height - 1, width, 1);
}

void TextScreen::scrollDown(int column, int row, int width, int height) {
    if (!clip(column, row, width, height)) return;
    // Runs from the bottom up for the same reason; the other direction would smear the top row
    // over the whole rectangle.
    for (int r = row + height - 1; r > row; r--) {
        for (int c = column; c < column + width; c++) {
            if (!inside(c, r) || !inside(c, r - 1)) continue;
            int to = r * columns + c, from = to - columns;
            code[to] = code[from];
            foreground[to] = foreground[from];
            background[to] = background[from];
        }
    }
    clearRect(column, row, width, 1);
}

// Flips bit 7 of each code, which selects the reversed glyph in the C64 character set: 1 becomes
// 129, and a second call brings back 1. The colours stay.
void TextScreen::invertRect(int column, int row, int width, int height) {
    if (!clip(column, row, width, height)) return;
    for (int r = row; r < row + height; r++)
        for (int c = column; c < column + width; c++) code[r * columns + c] ^= 0x80;
}

// Writes one code and moves on, wrapping past column 39 (64-bit positions:
// a caller's start far outside the screen writes nothing and cannot overflow).
void TextScreen::putCode(int value, int64_t& column, int64_t& row) {
    int64_t cell = row * columns + column;
    if (cell >= 0 && cell < cells) {
        // The mask keeps the code within the font's 512 glyphs, also for negative values: byte
        // 0xC1 reaches here from print as -63 and is stored as 449.
        code[cell] = value & 0x1FF;
        foreground[cell] = currentForeground;
        background[cell] = currentBackground;
    }
    column++;
    if (column >= columns) {
        // Wrapping goes to column 0, whereas a line feed in print returns to the start column.
        column = 0;
        row++;
    }
}

// The ASCII characters both ASCII encodings share; they part only in where
// the lowercase letters go (257 is 'a' in the font's second, lowercase half).
static int asciiCode(int byte, int lowercaseA) {
    // 'A' gives 1 in both encodings. 'a' gives 257 from print and 1 from printUppercase, which is
    // how the latter shows capitals only.
    if (byte >= 'A' && byte <= 'Z') return byte - 'A' + 1;
    if (byte >= 'a' && byte <= 'z') return byte - 'a' + lowercaseA;
    switch (byte) {
        case '\\': return 77;
        case '@': return 0;
        case '[': return 27;
        case ']': return 29;
        case '|': return 66;
        default: return byte;
    }
}

int TextScreen::print(const char* text, int startColumn, int startRow, int maxCharacters) {
    int64_t column = startColumn, row = startRow;
    int taken = 0;
    // Signed bytes make 0xFF arrive as -1, the escape tested below.
    const signed char* p = reinterpret_cast<const signed char*>(text);
    while (*p && taken < maxCharacters) {
        int byte = *p++;
        taken++;
        int value;
        if (byte == '\n') {
            column = startColumn;
            row++;
            continue;
        } else if (byte == -1) {
            // An escape directly before the end writes nothing.
            if (!*p) break;
            // The byte after the escape is stored as a font code without translation. The pair
            // counts as one character towards maxCharacters, and so does a line feed.
            value = *p++;
        } else {
            value = asciiCode(byte, 257);
        }
        putCode(value, column, row);
    }
    // Nonzero means that maxCharacters ended the loop with text left over.
    return uint8_t(*p);
}

int TextScreen::printPetscii(const char* text, int startColumn, int startRow, int maxCharacters) {
    int64_t column = startColumn, row = startRow;
    int taken = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p && taken < maxCharacters) {
        int byte = *p++;
        taken++;
        int value = byte;
        // Maps PETSCII to screen codes by range: 65 becomes 1, 97 becomes 65, 18 becomes 146, 161
        // becomes 97 and 193 becomes 65. Bytes 32 to 63 and 128 to 159 match no branch and keep
        // their value.
        if (byte >= 64 && byte <= 95) value = byte - 64;
        else if (byte >= 96 && byte <= 127) value = byte - 32;
        else if (byte <= 31) value = byte + 128;
        else if (byte >= 160 && byte <= 191) value = byte - 64;
        else if (byte >= 192 && byte <= 254) value = byte - 128;
        else if (byte == 255) value = 94;
        putCode(value, column, row);
    }
    return *p;
}

int TextScreen::printUppercase(const char* text, int startColumn, int startRow, int maxCharacters) {
    int64_t column = startColumn, row = startRow;
    int taken = 0;
    const signed char* p = reinterpret_cast<const signed char*>(text);
    while (*p && taken < maxCharacters) {
        taken++;
        putCode(asciiCode(*p++, 1), column, row);
    }
    return uint8_t(*p);
}

void TextScreen::renderRows(int firstRow, int count) {
    if (!visible) return;
    int column = 0, width = columns;
    // Column and width are throwaway values here; the call serves to cut the row range to 0 to 24.
    if (!clip(column, firstRow, width, count)) return;
    for (int row = firstRow; row < firstRow + count; row++) {
        for (int c = 0; c < columns; c++) {
            int cell = row * columns + c;
            // With at most 511, the last font byte read is 511 * 8 + 7 = 4095, the end of the
            // image.
            int glyph = code[cell] & 0x1FF;
            uint8_t fg = uint8_t(foreground[cell] & 15), bg = uint8_t(background[cell] & 15);
            for (int r = 0; r < 8; r++) {
                uint8_t bits = font ? font[glyph * 8 + r] : 0;
                uint8_t* out = textStrip + r * 320 + c * 8;
                for (int b = 0; b < 8; b++) out[b] = (bits & (0x80 >> b)) ? fg : bg;
            }
        }
        if (textScreenDisplay) textScreenDisplay->blitStrip(textStrip, row * 8);
    }
}

void TextScreen::present() {
    if (visible && autoPresent) presentIfDrawn();
}

void TextScreen::showCursor() {
    // Returning when already shown keeps the saved values from being replaced by the cursor's own
    // look.
    if (cursorShown || !inside(cursor.column, cursor.row)) return;
    cursorShown = 1;
    int cell = cursor.row * columns + cursor.column;
    savedCode = code[cell];
    savedBackground = background[cell];
    savedForeground = foreground[cell];
    code[cell] ^= 0x80;
    background[cell] = 8;
    renderRows(cursor.row, 1);
}

void TextScreen::hideCursor() {
    if (!cursorShown) return;
    cursorShown = 0;
    if (!inside(cursor.column, cursor.row)) return;
    // The cell is found from cursor again, so cursor must not move between showCursor and this
    // call.
    int cell = cursor.row * columns + cursor.column;
    code[cell] = savedCode;
    background[cell] = savedBackground;
    foreground[cell] = savedForeground;
    renderRows(cursor.row, 1);
}

int loadTextFont(uint8_t* font, const char* const* folders, int count) {
    std::memset(font, 0, 4096);
    for (int i = 0; i < count; i++) {
        // Skipping empty names keeps the loader from trying "char.rom" in the current directory.
        if (!folders[i] || !folders[i][0]) continue;
        const std::string path = std::string(folders[i]) + "char.rom";
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) continue;
        const size_t n = std::fread(font, 1, 4096, f);
        std::fclose(f);
        // A longer file also passes, since only its first 4,096 bytes are requested.
        if (n == 4096) return 1;
        std::memset(font, 0, 4096);
    }
    return 0;
}

// A 40 x 25 character screen in the manner of the C64's own, drawn with the
// C64 character set over the C64's text area of the picture. The menu, the
// monitor, the overlay messages and questions and the Display's status rows
// write into TextScreens and render rows of them; each rendered row becomes a
// 320 x 8 strip that the Display's strip blitter puts on frame lines 51 to 250
// at pixel 128. A TextScreen does not own the picture: it is drawn over what
// the display last rendered. Emulation thread only.
#pragma once
#include <cstdint>

class Display;
struct VideoSettings;

struct CellPos {
    int column;
    int row;

    CellPos() {}  // leaves the pair unset
    CellPos& set(int newColumn, int newRow) {
        column = newColumn;
        row = newRow;
        return *this;
    }
    CellPos& assign(const CellPos& other) { return set(other.column, other.row); }
};

class TextScreen {
public:
    static constexpr int columns = 40;
    static constexpr int rows = 25;
    static constexpr int cells = columns * rows;

    // text_screen.cpp
    // font: a 4,096-byte character ROM image owned by the caller (NULL draws blanks).
    explicit TextScreen(const uint8_t* font);
    void setVisible(int flag) { visible = flag; }
    void setAutoPresent(int flag) { autoPresent = flag; }
    void setBackground(int colour) { currentBackground = colour & 15; }
    void setForeground(int colour) { currentForeground = colour & 15; }
    void putCell(int code, int column, int row);
    void clear();
    void clearRect(int column, int row, int width, int height);
    void scrollUp(int column, int row, int width, int height);
    void scrollDown(int column, int row, int width, int height);
    void invertRect(int column, int row, int width, int height);
    // Each returns the byte it stopped at (0 at the end of the text).
    int print(const char* text, int column, int row, int maxCharacters);
    int printPetscii(const char* text, int column, int row, int maxCharacters);
    int printUppercase(const char* text, int column, int row, int maxCharacters);
    void renderRows(int firstRow, int count);
    void renderAll() { renderRows(0, rows); }
    void present();
    void showCursor();
    void hideCursor();

    // text_screen_dialogs.cpp
    void messageBox(const char* text);
    // 1 for "Y"; 0 for Escape, "N", the quit request or 10 seconds without an answer.
    int askYesNo();
    void shortDelay();
    // The whole screen as a 320 x 200 16-colour "vrn%d.bmp"; the file number,
    // or -1 when no file could be written.
    int saveScreenshot();

    int code[cells];
    int foreground[cells];
    int background[cells];
    const uint8_t* font;
    int currentBackground = 6;
    int currentForeground = 14;
    CellPos cursor;
    int cursorShown = 0;
    int savedCode = 0, savedBackground = 0, savedForeground = 0;
    int visible = 1;
    int autoPresent = 1;

private:
    bool inside(int column, int row) const { return column >= 0 && column < columns && row >= 0 && row < rows; }
    void putCode(int value, int64_t& column, int64_t& row);
    int clip(int& column, int& row, int& width, int& height) const;
};

// text_screen.cpp
// Fills font (4,096 bytes) with "char.rom" of the first folder (ending in
// "/") that holds the whole file; all zeros (blank glyphs) when none does,
// so a short file never leaves glyphs unset. 1 when found.
int loadTextFont(uint8_t* font, const char* const* folders, int count);

// The one strip buffer all TextScreens share (320 x 8 colour indexes).
extern uint8_t textStrip[320 * 8];

// What the question loops need of the input side; the input handler and the
// session install these. NULL members: no quit request, no keys, the host's
// 20 ms clock.
struct TextScreenInput {
    int (*quitRequested)() = nullptr;
    // The next key event's PC key code, -1 when none is waiting; *character
    // its character (upper case, 0 for none).
    int (*nextKey)(int* character) = nullptr;
    unsigned (*tick)() = nullptr;  // 20 ms ticks
};
extern TextScreenInput textScreenInput;

// The Display every TextScreen draws its rows on and takes its colours and
// palette from; the session sets it. NULL: rows go nowhere and the built-in
// settings stand.
extern Display* textScreenDisplay;
// text_screen.cpp: the settings of textScreenDisplay, the built-in ones
// without it.
const VideoSettings& textScreenSettings();

// The recording of one VIC-II frame, kept twice, and the line renderer that
// turns a finished recording into raster lines of PixelBytes.
//
// The VIC-II draws nothing: while a frame runs it records its fetched data,
// the register values at the frame start and every timed change into the
// recording half. At the frame end the machine hands the half over (when the
// renderer has finished a frame since the last hand-over) and records into
// the other one. The renderer reads only the half it was handed.
//
// Appends into a half are bounded: a frame with more changes, sprite items or
// character rows than a half holds keeps the first ones, and the excess is
// counted (dropped*) instead of written past the arrays.
#pragma once
#include <cstdint>

class StateWriter;
class StateReader;

// One rendered pixel: bits 0-3 the C64 colour, 0x10 background class, 0x20
// border, sprite, or a foreground pixel covering a sprite behind it.
using PixelByte = uint8_t;

enum PixelClass : uint8_t {
    pixelBackground = 0x10,
    pixelTaken = 0x20,
};

// One timed change of the VIC-II log: cycle since the frame start, kind, value.
struct VicChangeEntry {
    uint32_t cycle;
    uint32_t kind;
    uint32_t value;
};

// One sprite register change: pixel position since the frame start, next item
// of its list (0 = end), kind 0-21, value. Item 0 of each half ends all lists.
struct SpriteChangeItem {
    uint32_t position;
    uint32_t next;
    uint32_t kind;
    uint32_t value;
};

// Kinds of the change log.
enum VicChangeKind : uint32_t {
    changeVerticalBorder = 3,
    changeModeBits = 4,          // $D011 & 0x60
    changeControl2 = 5,          // $D016 written
    changeNothing = 6,
    changeBorderColor = 7,
    changeBackground0 = 8,
    changeBackground1 = 9,
    changeBackground2 = 10,
    changeBackground3 = 11,
    changeNextRow = 12,
    changeDisplayToIdle = 13,
    changeIdleToDisplay = 14,
    changeIdleByte = 15,
};

// Kinds of sprite change items (0-7 x low of sprite n, 14-21 colour of sprite n).
enum SpriteChangeKind : uint32_t {
    spriteChangeXLow = 0,
    spriteChangeXHigh = 8,
    spriteChangePriority = 9,
    spriteChangeMulticolour = 10,
    spriteChangeExpandX = 11,
    spriteChangeMulti0 = 12,
    spriteChangeMulti1 = 13,
    spriteChangeColor = 14,
};

class ScreenRecord {
public:
    static constexpr int changeLogEntries = 5120;      // terminator included
    static constexpr int spriteItems = 5120;           // item 0 included
    static constexpr int rowValues = 80;               // 40 matrix bytes, 40 colours
    static constexpr int savedRows = 200;              // rows of the "VIC" section's record
    static constexpr int charRows = 202;               // a full FLI needs 201 with row 0
    static constexpr int charValues = charRows * rowValues;
    static constexpr int maxLines = 312;
    static constexpr int gfxValues = maxLines * 40;
    static constexpr int spriteWords = maxLines * 8;
    static constexpr int lineBufferSize = 4032;
    static constexpr uint32_t endOfLog = 0xFFFF;
    static constexpr uint32_t endOfList = 0xFFFFFF;

    // One frame's recording; the "VIC" section keeps each array under the
    // tag noted.
    struct Half {
        uint32_t registersAtStart[64];                 // "mos6566VICcopy"
        VicChangeEntry changeLog[changeLogEntries];    // "memGfxSaveData"
        SpriteChangeItem spriteChanges[spriteItems];   // "memSpriteSaveData"
        uint32_t rowData[charValues];                  // character rows ("memVicCharDmaData")
        uint32_t gfxData[gfxValues];                   // 40 graphics bytes a line ("gfxDmaDataMem")
        uint32_t spriteData[spriteWords];              // 8 sprite words a line ("spriteDmaDataMem")
        uint32_t lineSprites[maxLines];                // fetching sprites a line ("memSpriteActiveSave")
        uint32_t spriteListHeads[9];                   // "spriteSaveIndexcopy"
        uint32_t middleBorderAtStart;                  // "saveVicMiddleBorder"
    };

    // screen_record.cpp
    ScreenRecord();
    ~ScreenRecord() = default;
    void setVideoStandard(int standard);
    void reset();
    // Empties both halves: change logs ended at once, sprite lists empty.
    void resetHalves();
    int framesRendered() const { return int(frameCounter); }
    void setNextHalf(int h) { nextIndex = uint32_t(h & 1); }

    // Recording (the machine's side): bounded appends into half h.
    // Returns the next free index; excess entries are dropped and counted.
    uint32_t appendChange(int h, uint32_t at, uint32_t cycle, uint32_t kind, uint32_t value) {
        if (at >= uint32_t(changeLogEntries - 1)) {
            droppedChanges++;
            return at;
        }
        VicChangeEntry& e = half[h].changeLog[at];
        e.cycle = cycle;
        e.kind = kind;
        e.value = value;
        return at + 1;
    }
    // Closes the log of half h at index at (always room: appends keep one).
    void closeChangeLog(int h, uint32_t at) {
        if (at > uint32_t(changeLogEntries - 1)) at = changeLogEntries - 1;
        half[h].changeLog[at].cycle = endOfLog;
    }

    // screen_state.cpp: the "VIC" section; loadState returns 0 for a section
    // whose pairs or indexes are out of range and leaves the record reset.
    int saveState(StateWriter& writer);
    int loadState(StateReader& reader);

    // line_renderer.cpp
    PixelByte* renderLine();
    void skipLine();

    // Line pixels of each sprite's fetch slot (the 16 pixels its three data
    // bytes are read in): sprites 0-2 fetch at the end of the line before the
    // data's line, sprites 3-7 at the start of the data's line.
    static constexpr int32_t spriteFetchSlot[8] = {456, 472, 488, 0, 16, 32, 48, 64};
    static constexpr int32_t noRearm = 0x7FFFFFFF;
    // A sprite already shown in a line is armed again by its fetch at the
    // line's end, from the slot's last pixel on (sprite 0: pixel 471, x 367),
    // and starts once more where the beam meets its x after that. Sprites
    // 3-7 fetch after the line has ended.
    static constexpr int32_t spriteRearmPixel(int n) {
        return n < 3 ? spriteFetchSlot[n] + 15 : noRearm;
    }

    // Global painter tables (built by the constructor).
    static int spriteXMap[512];
    static uint32_t colorReplicate[256];

    // Counts of appends dropped since reset because a half was full.
    uint32_t droppedChanges = 0;
    uint32_t droppedItems = 0;
    uint32_t droppedRows = 0;

    // ---- renderer state (state-file names) ----
    uint32_t screenEvents = 0;          // index into the active half's log
    uint32_t screenRaster = 0;
    uint32_t screenMiddleBorder = 1;
    uint32_t screenBorder = 1;
    uint32_t screenHorizShrink = 0;
    uint32_t screenGfxEnable = 0;
    uint32_t screenGfxMode = 0;
    uint32_t screenScrollX = 0;
    uint32_t screenOldScrollX = 0;
    uint32_t screenEventType = 0;
    uint32_t screenEventCycle = endOfLog;
    uint32_t screenMultiScrollCycle = endOfLog;
    uint32_t screenGfxModeCycle = endOfLog;
    uint32_t screenEnableCycle = endOfLog;
    uint32_t screenMultiScrollData = 0;
    uint32_t screenGfxModeData = 0;
    uint32_t screenGfxIdleCycle = endOfLog;
    uint32_t screenGfxIdleData = 0;
    uint32_t screenDelayedCycle = endOfLog;
    uint32_t screenDelayedType = 0;
    uint32_t screenBorderColor = 0;
    uint32_t screenBackColor[4] = {};
    uint32_t screenDmaChars = 0;        // index into rowData
    uint32_t screenDmaColors = 40;      // always screenDmaChars + 40
    uint32_t screenIdleGfx = 0;
    uint32_t screenLastChar = 0;
    uint32_t screenLastColor = 0;
    uint32_t screenLastData = 0;
    uint32_t screenGfxDmaData = 0;      // index into gfxData
    uint32_t spriteEvents = 0;          // item index (the half's item 0)
    uint32_t spriteActive = 0;
    uint32_t spriteCurrent = 8;
    uint32_t spriteCurrents[8] = {};
    int32_t spriteCyPixels[8] = {};
    uint32_t spriteIndex[9] = {};
    uint32_t spriteX[8] = {};
    uint32_t spriteXHi = 0;
    uint32_t spriteNr = 0;
    uint32_t spriteBuffer = 0;
    uint32_t spriteFraction = 0;
    int32_t spriteRealX[8] = {};
    uint32_t spriteGfxMode[8] = {};
    uint32_t spriteGfxModeMul = 0;
    uint32_t spriteGfxModePri = 0;
    uint32_t spriteGfxModeExp = 0;
    uint32_t spriteGfxModeValid = 0xFF;
    uint32_t spriteColor[8] = {};
    uint32_t spriteMulti0Color = 0;
    uint32_t spriteMulti1Color = 0;
    uint32_t spriteTemporary[4] = {};
    uint32_t spriteActiveSave = 0;      // index into lineSprites
    uint32_t lineSpriteDmaData = 0;     // index into spriteData
    uint32_t regs[48] = {};
    PixelByte screen[lineBufferSize] = {};
    uint32_t frameCounter = 0;
    uint32_t screenNew = 1;
    uint32_t screenCycle = 0;
    uint32_t screenPixel = 0;
    uint32_t cyclesFrame = 19656;
    uint32_t cyclesLine = 63;
    uint32_t linesFrame = 312;
    uint32_t pixelsLine = 504;
    uint32_t nextIndex = 0;
    uint32_t activeIndex = 0;

    Half half[2];

private:
    // line_renderer.cpp
    void startFrame();
    void drawLine(int paint);
    void paintCycle(int lc, int changed);
    void paintCycleAfterColourChange(int lc, int changed, const uint32_t before[5]);
    void switchModeInCell(int lc, uint32_t from, uint32_t to, uint32_t border);
    uint32_t replayVicChanges(uint32_t cycle);
    void applyLogEntry(const VicChangeEntry& e, uint32_t cycle);
    void applyDelayed();
    void updateDelayedChange();
    uint32_t nextChangeCycle() const;
    void drawCells(int count, int pixel, int firstCell);
    void drawPartialCell(int count, int pixel);
    void fillBackground(int pixel, int count);
    void fillBorder(int pixel, int count);
    void fillPixels(int pixel, int count, PixelByte colour);
    void drawSpriteLine(int sprite, int paint);
    void skipSpriteLine(int sprite);
    void restoreLineStart(int sprite);
    int32_t replaySpriteChanges();
    void paintSprite(int sprite, int x, int count);
    uint32_t lastCellColour(int bitIndex) const;

    // $D01B, $D01C, $D01D at the start of the line being drawn: set and used
    // within one line, so not part of the saved state.
    uint32_t lineStartPriority = 0;
    uint32_t lineStartMulticolour = 0;
    uint32_t lineStartExpandX = 0;
    int painting = 1;  // 0 while skipLine walks a line without writing pixels
    // MCM set in the middle of a cell whose last pixels lie in the next
    // cycle: that cycle's overhang repaint shows pair 00 (one cycle's use).
    int screenOverhangBlank = 0;
};

// Line renderer: recorded frames built by hand, rendered lines compared with
// pixel tables computed here from the C64's documented display rules.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/documented_pixels.h"
#include "video/record/screen_record.h"

namespace {

constexpr int displayLine = 0x40;          // a line inside the display window
constexpr uint32_t lineCycle(int line) { return uint32_t(line) * 63; }

// A PAL frame with the display window open from line 0x33, row 1 of the
// character data in force, and the given registers at the frame start.
struct Scene {
    std::unique_ptr<ScreenRecord> rec = std::make_unique<ScreenRecord>();
    ScreenRecord::Half& h = rec->half[0];
    uint32_t logAt = 0;
    uint32_t itemAt = 1;
    uint32_t tails[9] = {};

    Scene() {
        rec->resetHalves();
        rec->reset();
        reg(0x11, 0x1B);
        reg(0x16, 0x08);
        reg(0x20, 14);
        reg(0x21, 6);
        reg(0x22, 1);
        reg(0x23, 2);
        reg(0x24, 3);
    }
    void reg(int r, uint32_t v) { h.registersAtStart[r] = v; }
    void log(uint32_t cycle, uint32_t kind, uint32_t value = 0) {
        logAt = rec->appendChange(0, logAt, cycle, kind, value);
        rec->closeChangeLog(0, logAt);
    }
    // The window open with these mode registers at the frame start.
    void openDisplay(uint32_t d011, uint32_t d016) {
        reg(0x11, d011);
        reg(0x16, d016);
        openDisplay();
    }
    void openDisplay() {
        log(lineCycle(0x33), changeVerticalBorder, 0);
        log(lineCycle(0x33), changeIdleToDisplay);
        log(lineCycle(0x33) + 13, changeNextRow);
    }
    void cell(int c, uint32_t matrix, uint32_t colour) {
        h.rowData[80 + c] = matrix;
        h.rowData[120 + c] = colour;
    }
    void graphics(int line, int c, uint32_t g) { h.gfxData[line * 40 + c] = g; }
    void sprite(int line, int n, uint32_t word) {
        h.lineSprites[line] |= 1u << n;
        h.spriteData[line * 8 + n] = word;
    }
    void item(int list, uint32_t position, uint32_t kind, uint32_t value) {
        SpriteChangeItem& it = h.spriteChanges[itemAt];
        it = {position, 0, kind, value};
        if (tails[list]) h.spriteChanges[tails[list]].next = itemAt;
        else h.spriteListHeads[list] = itemAt;
        tails[list] = itemAt++;
    }
    std::vector<PixelByte> render(int line) {
        std::vector<PixelByte> out;
        for (int l = 0; l <= line; l++) {
            PixelByte* p = rec->renderLine();
            if (l == line) out.assign(p, p + rec->pixelsLine);
        }
        return out;
    }
};

struct ModeCase {
    const char* name;
    int mode;
    uint32_t d011, d016;
};

class RenderModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RenderModes, CellsFollowTheDocumentedColourRules) {
    const ModeCase& m = GetParam();
    Scene s;
    s.openDisplay(m.d011, m.d016);
    for (int c = 0; c < 40; c++) {
        s.cell(c, (c * 37 + 11) & 0xFF, (c * 5 + 3) & 15);
        s.graphics(displayLine, c, (c * 73 + 0x5A) & 0xFF);
    }
    const std::vector<PixelByte> line = s.render(displayLine);
    const int bg[4] = {6, 1, 2, 3};
    for (int c = 0; c < 40; c++) {
        for (int i = 0; i < 8; i++) {
            const Expect e = documented(m.mode, (c * 37 + 11) & 0xFF, (c * 5 + 3) & 15,
                                        (c * 73 + 0x5A) & 0xFF, i, bg);
            const PixelByte p = line[128 + 8 * c + i];
            ASSERT_EQ(p & 15, e.colour) << m.name << " cell " << c << " pixel " << i;
            ASSERT_EQ((p & 0x10) != 0, e.background != 0) << m.name << " cell " << c << " pixel " << i;
            ASSERT_EQ(p & 0x20, 0) << m.name;
        }
    }
    for (int x = 0; x < 128; x++) ASSERT_EQ(line[x], 14 | 0x20) << "left border " << x;
    for (int x = 448; x < 504; x++) ASSERT_EQ(line[x], 14 | 0x20) << "right border " << x;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RenderModes,
    ::testing::Values(ModeCase{"text", 0, 0x1B, 0x08}, ModeCase{"multicolourText", 1, 0x1B, 0x18},
                      ModeCase{"bitmap", 2, 0x3B, 0x08}, ModeCase{"multicolourBitmap", 3, 0x3B, 0x18},
                      ModeCase{"extendedColour", 4, 0x5B, 0x08}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Renderer, ClosedVerticalBorderGivesAWholeBorderLine) {
    Scene s;  // no border opening logged
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int x = 0; x < 504; x++) ASSERT_EQ(line[x], 14 | 0x20) << x;
}

// A colour written in line cycle n shows from pixel 8n + 1: pixel 8n (and
// the border's 135 and 439, painted with cycles 17 and 55) keeps the colour
// before it.
struct ColourChange {
    const char* name;
    uint32_t kind;
    int cycle;
    bool openBorder;  // the display window open (background visible)
    uint32_t d016;
    int oldFrom;      // first pixel checked for the old colour
    int firstNew;     // first pixel showing the new colour
    int lastNew;      // last pixel of the stretch checked
};

class RendererColourChange : public ::testing::TestWithParam<ColourChange> {};

TEST_P(RendererColourChange, NewColourFromPixel8nPlus1) {
    const ColourChange& k = GetParam();
    Scene s;
    s.reg(0x16, k.d016);
    if (k.openBorder) s.openDisplay();  // cells of colour 0 over background 6
    s.log(lineCycle(displayLine) + uint32_t(k.cycle), k.kind, 2);
    const std::vector<PixelByte> line = s.render(displayLine);
    const int oldColour = k.kind == changeBorderColor ? 14 : 6;
    for (int x = k.oldFrom; x < k.firstNew; x++)
        EXPECT_EQ(line[x] & 15, oldColour) << "pixel " << x;
    for (int x = k.firstNew; x <= k.lastNew; x++) EXPECT_EQ(line[x] & 15, 2) << "pixel " << x;
}

INSTANTIATE_TEST_SUITE_P(
    Colours, RendererColourChange,
    ::testing::Values(ColourChange{"borderLeft", changeBorderColor, 5, false, 0x08, 0, 41, 503},
                      ColourChange{"borderInsideTheCells", changeBorderColor, 30, false, 0x08, 0, 241, 503},
                      ColourChange{"borderCycle17", changeBorderColor, 17, false, 0x08, 0, 137, 503},
                      ColourChange{"border38ColumnsCycle55", changeBorderColor, 55, true, 0x00, 439, 441, 503},
                      ColourChange{"border40ColumnsCycle56", changeBorderColor, 56, true, 0x08, 448, 449, 503},
                      ColourChange{"backgroundCells", changeBackground0, 30, true, 0x08, 128, 241, 447},
                      ColourChange{"backgroundScrolled", changeBackground0, 30, true, 0x0B, 128, 241, 447}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Renderer, BorderColourOfCycle55KeepsPixel439) {
    Scene s;
    s.reg(0x16, 0x00);  // 38 columns: pixel 439 is border, painted with cycle 55
    s.openDisplay();
    s.log(lineCycle(displayLine) + 55, changeBorderColor, 2);
    const std::vector<PixelByte> line = s.render(displayLine);
    EXPECT_EQ(line[439], 14 | 0x20);
    EXPECT_EQ(line[440], 14 | 0x20);
    EXPECT_EQ(line[441], 2 | 0x20);
}

TEST(Renderer, ThirtyEightColumnsCoverPixels128To134AndTheRightCell) {
    Scene s;
    s.reg(0x16, 0x00);  // 38 columns, scroll 0
    s.openDisplay();
    for (int c = 0; c < 40; c++) {
        s.cell(c, 0, 1);
        s.graphics(displayLine, c, 0xFF);
    }
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int x = 128; x < 135; x++) EXPECT_EQ(line[x], 14 | 0x20) << x;
    EXPECT_EQ(line[135], 1);  // the eighth pixel of cell 0
    EXPECT_EQ(line[438], 1);
    for (int x = 439; x < 448; x++) EXPECT_EQ(line[x], 14 | 0x20) << x;
}

TEST(Renderer, IdleStateShowsTheIdleByteInBlack) {
    Scene s;
    s.reg(63, 0xF0);
    s.log(lineCycle(0x33), changeVerticalBorder, 0);  // border open, no display state
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int c = 0; c < 40; c++)
        for (int i = 0; i < 8; i++)
            ASSERT_EQ(line[128 + 8 * c + i], i < 4 ? 0 : (6 | 0x10)) << c << " " << i;
}

TEST(Renderer, ScrollShiftsCellsAndFillsTheGapWithBackground) {
    Scene s;
    s.reg(0x16, 0x0B);  // 40 columns, scroll 3
    s.openDisplay();
    for (int c = 0; c < 40; c++) {
        s.cell(c, 0, 1);
        s.graphics(displayLine, c, 0x80);
    }
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int x = 128; x < 131; x++) EXPECT_EQ(line[x], 6 | 0x10) << x;
    EXPECT_EQ(line[131], 1);
    EXPECT_EQ(line[132], 6 | 0x10);
    EXPECT_EQ(line[139], 1);
}

// A mode written in line cycle n changes the output from pixel 8n + 4 (a bit
// set, or MCM either way) or 8n + 6 (ECM or BMM cleared), whatever the x
// scroll, decoding each cell's byte in the new mode; at scroll 0 that is
// the middle of the cell shown in cycle n. The cells keep their own pixel
// phase: MCM cleared, the pixel that completes the pair under the switch
// repeats the pair's first bit; MCM set, the rest of the cell under the
// switch shows pair 00 (into the next cycle when the scroll moves it there).
struct ModeSwitch {
    const char* name;
    uint32_t kind, value;        // the log entry (a $D016 value without the scroll)
    uint32_t d011, d016;         // at the frame start, without the scroll
    int oldMode, newMode, from;  // from: the first output pixel of cycle n in the new mode
    int mcmClearedRepeat;        // MCM cleared: the pair under the switch repeats its first bit
    int mcmSetBlank;             // MCM set: the rest of the cell under the switch shows pair 00
};

class RendererModeSwitch : public ::testing::TestWithParam<ModeSwitch> {};

TEST_P(RendererModeSwitch, OutputFromTheSwitchPixelShowsTheNewMode) {
    const ModeSwitch& k = GetParam();
    for (int scroll = 0; scroll < 8; scroll++) {
        SCOPED_TRACE("x scroll " + std::to_string(scroll));
        Scene s;
        s.openDisplay(k.d011, k.d016 | uint32_t(scroll));
        const uint32_t v = 0xC5, colour = 13, g = 0xB6;  // 1011 0110
        for (int c = 0; c < 40; c++) {
            s.cell(c, v, colour);
            s.graphics(displayLine, c, g);
        }
        const int cycle = 30;
        const uint32_t value = k.kind == changeControl2 ? k.value | uint32_t(scroll) : k.value;
        s.log(lineCycle(displayLine) + cycle, k.kind, value);
        const std::vector<PixelByte> line = s.render(displayLine);
        const int bg[4] = {6, 1, 2, 3};
        const int switchPixel = 8 * cycle + k.from;
        const int switchedCell = (switchPixel - 128 - scroll) >> 3;
        for (int x = 8 * cycle - 16; x < 8 * cycle + 24; x++) {
            const int rel = x - 128 - scroll, c = rel >> 3, i = rel & 7;
            const int mode = x < switchPixel ? k.oldMode : k.newMode;
            int bit = i;
            if (k.mcmClearedRepeat && (i & 1) && x >= switchPixel && x - switchPixel <= 1) bit = i - 1;
            Expect e = documented(mode, v, colour, g, bit, bg);
            if (k.mcmSetBlank && x >= switchPixel && c == switchedCell) e = {bg[0], 1};
            const PixelByte p = line[size_t(x)];
            EXPECT_EQ(p & 15, e.colour) << "pixel " << x << " (cell " << c << " pixel " << i << ")";
            EXPECT_EQ((p & 0x10) != 0, e.background != 0) << "pixel " << x << " (cell " << c << " pixel " << i << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RendererModeSwitch,
    ::testing::Values(ModeSwitch{"ecmSet", changeModeBits, 0x40, 0x1B, 0x08, 0, 4, 4, 0, 0},
                      ModeSwitch{"bmmSet", changeModeBits, 0x20, 0x1B, 0x08, 0, 2, 4, 0, 0},
                      ModeSwitch{"ecmCleared", changeModeBits, 0x00, 0x5B, 0x08, 4, 0, 6, 0, 0},
                      ModeSwitch{"bmmCleared", changeModeBits, 0x00, 0x3B, 0x08, 2, 0, 6, 0, 0},
                      ModeSwitch{"mcmCleared", changeControl2, 0x08, 0x1B, 0x18, 1, 0, 4, 1, 0},
                      ModeSwitch{"mcmSet", changeControl2, 0x18, 0x1B, 0x08, 0, 1, 4, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sprites ----

struct SpriteScene : Scene {
    SpriteScene() {
        openDisplay();
        // Left half of the screen foreground, right half background.
        for (int c = 0; c < 40; c++) {
            cell(c, 0, 1);
            graphics(displayLine, c, c < 20 ? 0xFF : 0x00);
        }
        for (int n = 0; n < 8; n++) reg(0x27 + n, 8 + n);
    }
    void x(int n, int xpos) {
        reg(2 * n, uint32_t(xpos) & 0xFF);
        uint32_t hi = h.registersAtStart[0x10] & ~(1u << n);
        if (xpos & 0x100) hi |= 1u << n;
        reg(0x10, hi);
    }
};

TEST(RendererSprites, InFrontCoversBehindKeepsForeground) {
    SpriteScene s;
    s.x(0, 24 + 8 * 18);  // pixel 272: cells 18-20, foreground then background
    s.sprite(displayLine, 0, 0xFFFFFF);
    s.x(1, 24 + 8 * 18);
    s.reg(0x1B, 0x02);  // sprite 1 behind
    s.sprite(displayLine, 1, 0xFFFFFF);
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int x = 272; x < 296; x++) ASSERT_EQ(line[x], 8 | 0x20) << "lower sprite wins " << x;

    SpriteScene t;
    t.x(1, 24 + 8 * 18);
    t.reg(0x1B, 0x02);
    t.sprite(displayLine, 1, 0xFFFFFF);
    const std::vector<PixelByte> b = t.render(displayLine);
    for (int x = 272; x < 288; x++) ASSERT_EQ(b[x], 1 | 0x20) << "foreground kept " << x;
    for (int x = 288; x < 296; x++) ASSERT_EQ(b[x], 9 | 0x20) << "over background " << x;
}

TEST(RendererSprites, BehindSpriteUnderForegroundStillHidesHigherSprite) {
    SpriteScene s;
    s.x(0, 24 + 8 * 2);
    s.reg(0x1B, 0x01);
    s.sprite(displayLine, 0, 0xFFFFFF);
    s.x(1, 24 + 8 * 2);
    s.sprite(displayLine, 1, 0xFFFFFF);
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int x = 144; x < 168; x++) ASSERT_EQ(line[x], 1 | 0x20) << x;
}

TEST(RendererSprites, ExpandedAndMulticolourPixels) {
    SpriteScene s;
    s.x(2, 24 + 8 * 22);  // pixel 304, over background
    s.reg(0x1D, 0x04);    // x-expanded
    s.sprite(displayLine, 2, 0xA00000);  // bits 1010 0000 ...
    s.x(3, 24 + 8 * 30);  // pixel 368
    s.reg(0x1C, 0x08);    // multicolour
    s.reg(0x25, 4);
    s.reg(0x26, 5);
    s.sprite(displayLine, 3, 0x1B0000);  // pairs 00 01 10 11
    const std::vector<PixelByte> line = s.render(displayLine);
    const int expanded[8] = {10, 10, -1, -1, 10, 10, -1, -1};
    for (int i = 0; i < 8; i++) {
        if (expanded[i] < 0) EXPECT_EQ(line[304 + i], 6 | 0x10) << i;
        else EXPECT_EQ(line[304 + i], expanded[i] | 0x20) << i;
    }
    for (int x = 312; x < 352; x++) ASSERT_EQ(line[x], 6 | 0x10) << x;  // 48 pixels wide, rest empty
    const int multi[8] = {-1, -1, 4, 4, 11, 11, 5, 5};
    for (int i = 0; i < 8; i++) {
        if (multi[i] < 0) EXPECT_EQ(line[368 + i], 6 | 0x10) << i;
        else EXPECT_EQ(line[368 + i], multi[i] | 0x20) << i;
    }
}

TEST(RendererSprites, XFrom400WrapsToTheLineStartAndNeverCoversTheBorder) {
    SpriteScene s;
    s.x(4, 400 + 90);  // pixel 90: left border
    s.sprite(displayLine, 4, 0xFFFFFF);
    s.x(5, 400 + 103);  // pixel 103..126, still border
    s.sprite(displayLine, 5, 0xFFFFFF);
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int x = 0; x < 128; x++) ASSERT_EQ(line[x], 14 | 0x20) << x;
    EXPECT_EQ(ScreenRecord::spriteXMap[400], 0);
    EXPECT_EQ(ScreenRecord::spriteXMap[503], 103);
    EXPECT_EQ(ScreenRecord::spriteXMap[504], 504);
    EXPECT_EQ(ScreenRecord::spriteXMap[0], 104);
    EXPECT_EQ(ScreenRecord::spriteXMap[399], 503);

    // Opened side border: a sprite at x 400+ shows on pixels 0-103.
    SpriteScene o;
    // 40 columns switched to 38 at cycle 55: the right border stays open into
    // the next line's first 16 cycles, which show the background.
    o.log(lineCycle(displayLine - 1) + 55, changeControl2, 0x00);
    o.x(7, 400 + 16);
    o.sprite(displayLine, 7, 0xFFFFFF);
    const std::vector<PixelByte> open = o.render(displayLine);
    for (int x = 0; x < 16; x++) ASSERT_EQ(open[x], 6 | 0x10) << x;
    for (int x = 16; x < 40; x++) ASSERT_EQ(open[x], 15 | 0x20) << x;
    for (int x = 40; x < 128; x++) ASSERT_EQ(open[x], 6 | 0x10) << x;
}

TEST(RendererSprites, MidLineColourChangeLandsOnItsPixel) {
    SpriteScene s;
    s.x(0, 24 + 8 * 24);  // pixel 320
    s.sprite(displayLine, 0, 0xFFFFFF);
    s.item(0, displayLine * 504 + 330, spriteChangeColor + 0, 3);
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int x = 320; x < 330; x++) ASSERT_EQ(line[x], 8 | 0x20) << x;
    for (int x = 330; x < 344; x++) ASSERT_EQ(line[x], 3 | 0x20) << x;
}

// A sprite starts where the beam meets its x as it stands at that pixel: a
// change at pixel d to a start p >= d shows it at p; a start the beam has
// passed shows nothing until a later change gives one ahead of the beam.
struct XChange {
    const char* name;
    int startX;                   // x at the line start
    std::vector<std::pair<int, int>> changes;  // (line pixel, new x)
    int shownAt;                  // line pixel, -1 not shown
};

class RendererSpriteX : public ::testing::TestWithParam<XChange> {};

TEST_P(RendererSpriteX, StartsOnlyAheadOfTheBeam) {
    const XChange& k = GetParam();
    SpriteScene s;
    for (int c = 0; c < 40; c++) s.graphics(displayLine, c, 0x00);  // plain background
    s.x(0, k.startX);
    s.sprite(displayLine, 0, 0x800000);  // one pixel wide
    for (const auto& [pixel, x] : k.changes)
        s.item(0, uint32_t(displayLine * 504 + pixel), spriteChangeXLow, uint32_t(x));
    const std::vector<PixelByte> line = s.render(displayLine);
    int shown = -1;
    for (int x = 128; x < 448; x++)
        if (line[x] == (8 | 0x20)) {
            EXPECT_EQ(shown, -1) << "second start at " << x;
            shown = x;
        }
    EXPECT_EQ(shown, k.shownAt);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, RendererSpriteX,
    ::testing::Values(XChange{"noChange", 100, {}, 204},
                      XChange{"movedAheadBeforeTheStart", 100, {{160, 150}}, 254},
                      XChange{"movedBackBehindTheBeam", 150, {{240, 100}}, -1},
                      XChange{"movedBackThenAheadAgain", 150, {{240, 100}, {280, 200}}, 304},
                      XChange{"movedOntoTheChangePixel", 150, {{240, 136}}, 240},
                      XChange{"changeAfterTheStartDoesNotRestart", 60, {{200, 150}}, 164}),
    [](const auto& info) { return std::string(info.param.name); });

// A sprite shown in a line is armed again by its own fetch at the line's
// end (sprite 0 from pixel 471, sprite 1 from 487, sprite 2 from 503): an x
// met from there on starts it a second time, with the data that fetch read
// (the next line's), and cuts the first start short. The right border is
// opened (38 columns from cycle 55) so that the line's end shows.
struct SecondStart {
    const char* name;
    int sprite;
    int startX;                                // x at the line start
    std::vector<std::pair<int, int>> changes;  // (line pixel, new x; bit 8 as at the start)
    bool fetchAtEnd;                           // the sprite fetches for the next line
    std::vector<std::pair<int, int>> shown;    // [first, end) pixels: own data, then the next line's
};

class RendererSpriteSecondStart : public ::testing::TestWithParam<SecondStart> {};

TEST_P(RendererSpriteSecondStart, OnlyAfterTheSpritesOwnFetch) {
    const SecondStart& k = GetParam();
    SpriteScene s;
    for (int c = 0; c < 40; c++) s.graphics(displayLine, c, 0x00);
    s.log(lineCycle(displayLine) + 55, changeControl2, 0x00);
    const int n = k.sprite;
    s.x(n, k.startX);
    const uint32_t words[2] = {0xFFFFFF, 0xF0F0F0};
    s.sprite(displayLine, n, words[0]);
    if (k.fetchAtEnd) s.sprite(displayLine + 1, n, words[1]);
    for (const auto& [pixel, x] : k.changes) {
        s.item(n, uint32_t(displayLine * 504 + pixel), spriteChangeXLow + uint32_t(n), uint32_t(x) & 0xFF);
    }
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int x = 128; x < 504; x++) {
        bool opaque = false;
        for (size_t i = 0; i < k.shown.size(); i++)
            if (x >= k.shown[i].first && x < k.shown[i].second)
                opaque = (words[i] >> (23 - (x - k.shown[i].first))) & 1;
        ASSERT_EQ(line[size_t(x)], opaque ? PixelByte((8 + n) | 0x20) : PixelByte(6 | 0x10)) << "pixel " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, RendererSpriteSecondStart,
    ::testing::Values(
        SecondStart{"sprite0At367", 0, 300, {{440, 367}}, true, {{404, 428}, {471, 495}}},
        SecondStart{"sprite0At366", 0, 300, {{440, 366}}, true, {{404, 428}}},
        SecondStart{"sprite0At365", 0, 300, {{440, 365}}, true, {{404, 428}}},
        SecondStart{"noFetchAtTheLinesEnd", 0, 300, {{440, 367}}, false, {{404, 428}}},
        SecondStart{"firstStartAfterTheFetchIsTheOnlyOne", 0, 380, {{488, 395}}, true, {{484, 504}}},
        SecondStart{"secondStartCutsTheFirst", 0, 356, {{464, 370}}, true, {{460, 474}, {474, 498}}},
        SecondStart{"sprite1At383", 1, 300, {{440, 383}}, true, {{404, 428}, {487, 504}}},
        SecondStart{"sprite1At382", 1, 300, {{440, 382}}, true, {{404, 428}}},
        SecondStart{"sprite3FetchesInTheNextLine", 3, 300, {{440, 380}}, true, {{404, 428}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sprite drawn after another replayed the line's shared changes still
// starts the line with the shared values of the line start.
TEST(RendererSprites, ExpansionChangeLaterInTheLineLeavesAnEarlierSpriteUnexpanded) {
    SpriteScene s;
    for (int c = 0; c < 40; c++) s.graphics(displayLine, c, 0x00);
    s.x(0, 24 + 8 * 4);   // pixel 160
    s.sprite(displayLine, 0, 0xFFFFFF);
    s.x(1, 24 + 8 * 10);  // pixel 208, 24 pixels: ends at 231
    s.sprite(displayLine, 1, 0xFFFFFF);
    // Sprite 1 x-expanded from pixel 400, after it was drawn.
    s.item(8, displayLine * 504 + 400, spriteChangeExpandX, 0x02);
    const std::vector<PixelByte> line = s.render(displayLine);
    for (int x = 208; x < 232; x++) ASSERT_EQ(line[x], 9 | 0x20) << x;
    for (int x = 232; x < 256; x++) ASSERT_EQ(line[x], 6 | 0x10) << "unexpanded: " << x;
}

}  // namespace

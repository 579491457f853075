// The output layer: mode list and viewport, line blitters with scale,
// rotation, scanlines and clipping, output palettes, doubling filters, the
// fallback surface and the present path.
#include <gtest/gtest.h>

#include <vector>

#include "tests/video/video_fixture.h"
#include "video/video_output.h"

using namespace videotest;

namespace {

// The first three fields are the input, the others what computeViewport must write. The last pixel
// and line are exclusive, so in an unturned mode (lastX - firstX) * scaleX + 2 * marginX is the
// buffer width. The table below fills the fields by position, so their order must not change.
struct ViewportCase {
    int width, height, rotation;
    int scaleX, scaleY, firstX, lastX, firstLine, lastLine, marginX, marginY, bufferWidth, bufferHeight;
};

// For 1920x1080 the height limits the scale: 282 lines times 4 would need 1128 rows, so it is 3,
// and (1080 - 846) / 2 leaves a margin of 117. In the turned 1024x768 mode frame pixels run along
// the 768 side: 384 * 2 fills it, and the lines leave (1024 - 564) / 2 = 230 on the other.
const ViewportCase viewportCases[] = {
    {320, 200, 0, 1, 1, 128, 448, 51, 251, 0, 0, 320, 200},
    {640, 480, 0, 2, 2, 128, 448, 31, 271, 0, 0, 640, 480},
    {640, 350, 0, 2, 1, 128, 448, 16, 298, 0, 34, 640, 350},
    {800, 600, 0, 2, 2, 88, 488, 16, 298, 0, 18, 800, 600},
    {1024, 576, 0, 3, 2, 118, 458, 16, 298, 2, 6, 1024, 576},
    {1024, 768, 0, 3, 3, 118, 458, 23, 279, 2, 0, 1024, 768},
    {1920, 1080, 0, 3, 3, 88, 488, 16, 298, 360, 117, 1920, 1080},
    {1024, 768, 1, 2, 2, 96, 480, 16, 298, 0, 230, 1024, 768},
    {640, 480, 1, 1, 2, 88, 488, 16, 298, 40, 38, 640, 480},
};

}  // namespace

TEST_F(VideoTest, ComputeViewportMatchesTheWorkedExamples) {
    for (const ViewportCase& c : viewportCases) {
        DisplayMode m = makeMode(c.width, c.height, FormatX8R8G8B8);
        // The rotation must be in the mode before the call, because it decides which side of the
        // buffer the frame pixels run along.
        m.rotation = c.rotation;
        computeViewport(m);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " rotation " << c.rotation);
        EXPECT_EQ(m.scaleX, c.scaleX);
        EXPECT_EQ(m.scaleY, c.scaleY);
        EXPECT_EQ(m.firstX, c.firstX);
        EXPECT_EQ(m.lastX, c.lastX);
        EXPECT_EQ(m.firstLine, c.firstLine);
        EXPECT_EQ(m.lastLine, c.lastLine);
        EXPECT_EQ(m.marginX, c.marginX);
        EXPECT_EQ(m.marginY, c.marginY);
        EXPECT_EQ(m.bufferWidth, c.bufferWidth);
        EXPECT_EQ(m.bufferHeight, c.bufferHeight);
    }
}

TEST_F(VideoTest, ModeListHasWindowsThenSizesPerFormatWithTheirRates) {
    fakeModes() = {{640, 480, 60, FormatX8R8G8B8}, {640, 480, 72, FormatX8R8G8B8}, {640, 480, 75, FormatX8R8G8B8},
                   {800, 600, 60, FormatX8R8G8B8}, {640, 480, 60, FormatR5G6B5},   {640, 480, 72, FormatR5G6B5},
                   {640, 480, 75, FormatR5G6B5},   {1024, 768, 60, FormatX1R5G5B5}};
    // Eight reported modes make four entries, since those that differ only in their rate share
    // one. The entries are ordered by depth, 32 then 15 then 16 bits, and not as reported:
    // 1024x768x15 comes last from the host but stands before 640x480x16.
    DisplayModeList list;
    EXPECT_EQ(initVideoOutput(list), 1);
    const char* names[] = {"Window", "Window 2x", "Window 3x", "640x480x32", "800x600x32", "1024x768x15", "640x480x16"};
    // The count is asserted first because at() gives a pointer that the lines below follow.
    ASSERT_EQ(list.count(), 7);
    for (int i = 0; i < 7; i++) EXPECT_STREQ(list.at(i)->name.c_str(), names[i]);
    const int sizes[3][2] = {{384, 282}, {768, 564}, {1152, 846}};
    for (int i = 0; i < 3; i++) {
        const DisplayMode& w = *list.at(i);
        EXPECT_EQ(w.windowed, 1);
        EXPECT_EQ(w.bufferWidth, sizes[i][0]);
        EXPECT_EQ(w.bufferHeight, sizes[i][1]);
        EXPECT_EQ(w.scaleX, i + 1);
        EXPECT_EQ(w.firstX, 96);
        EXPECT_EQ(w.lastX, 480);
        EXPECT_EQ(w.firstLine, 16);
        EXPECT_EQ(w.lastLine, 298);
        EXPECT_EQ(w.refreshRates.count(), 0);
    }
    // These two sizes were reported with three rates, which must be kept in the order in which
    // they came. A full-screen 640x480 mode gets scale 2.
    for (int index : {3, 6}) {
        const DisplayMode& m = *list.at(index);
        ASSERT_EQ(m.refreshRates.count(), 3);
        EXPECT_EQ(*m.refreshRates.at(0), 60);
        EXPECT_EQ(*m.refreshRates.at(1), 72);
        EXPECT_EQ(*m.refreshRates.at(2), 75);
        EXPECT_EQ(m.windowed, 0);
        EXPECT_EQ(m.scaleX, 2);
    }
}

TEST_F(VideoTest, FailedOutputKeepsTheWindowEntriesAndStartsTheFallback) {
    // With the open call failing, the 640x480 mode that the host reports must not reach the list,
    // so just the three windows are left.
    fakeOpenResult() = 0;
    fakeModes() = {{640, 480, 60, FormatX8R8G8B8}};
    DisplayModeList list;
    initVideoOutput(list);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(videoOutput.fallback, 1);
    // The fallback draws the "Window" geometry unturned: line 16 pixel 96 at
    // (0, 0), line 297 pixel 479 at (281, 383), clipped to the surface.
    setDisplayMode(*list.at(0), 0, Rotation180, FilterNone);
    // Pure red in entry 5 becomes 0xF800 in the 16-bit surface, and any pixel not drawn stays
    // different from it.
    uint8_t rgb[256][3] = {};
    rgb[5][0] = 255;
    buildPixelPalette(rgb);
    uint8_t run[400];
    std::memset(run, 5, sizeof run);
    blitIndexLine(run, 1, 96, 16);
    blitIndexLine(run, 1, 479, 297);
    blitIndexLine(run, 400, 80, 16);  // wider than the surface: clipped
    EXPECT_EQ(videoOutput.fallbackSurface[0], 0xF800);
    EXPECT_EQ(videoOutput.fallbackSurface[281 * 384 + 383], 0xF800);
    int before = videoOutput.presents;
    presentIfDrawn();
    presentIfDrawn();  // the fallback blits even when nothing was drawn
    EXPECT_EQ(videoOutput.presents, before + 2);
}

TEST_F(VideoTest, OutputPalettesInAllThreeFormats) {
    uint8_t rgb[256][3] = {};
    rgb[0][0] = rgb[0][1] = rgb[0][2] = 255;
    rgb[1][0] = 0x10, rgb[1][1] = 0x20, rgb[1][2] = 0x30;
    const int formats[3] = {FormatX1R5G5B5, FormatR5G6B5, FormatX8R8G8B8};
    const uint32_t white[3] = {0x7FFF, 0xFFFF, 0x00FFFFFF};
    // 0x10, 0x20, 0x30 lose their low bits. In 5-6-5 they become 2, 8 and 6, so 2 << 11 | 8 << 5 |
    // 6 = 0x1106; in 5-5-5 green keeps one bit less and becomes 4, so 2 << 10 | 4 << 5 | 6 =
    // 0x0886.
    const uint32_t other[3] = {0x0886, 0x1106, 0x00102030};
    for (int f = 0; f < 3; f++) {
        // The mode is set before the palette is built, so each round checks the table that belongs
        // to the current format.
        useMode(640, 480, formats[f]);
        buildPixelPalette(rgb);
        uint32_t e0 = f == 0 ? videoOutput.outputPalette15[0] : f == 1 ? videoOutput.outputPalette16[0]
                                                                       : videoOutput.outputPalette32[0];
        uint32_t e1 = f == 0 ? videoOutput.outputPalette15[1] : f == 1 ? videoOutput.outputPalette16[1]
                                                                       : videoOutput.outputPalette32[1];
        EXPECT_EQ(e0, white[f]);
        EXPECT_EQ(e1, other[f]);
    }
}

TEST_F(VideoTest, WindowBlitPlacesTheFrameCorners) {
    useMode(384, 282, FormatX8R8G8B8, 0, 0, 1);
    uint8_t p = 7;
    blitIndexLine(&p, 1, 96, 16);
    blitIndexLine(&p, 1, 479, 297);
    // After useMode a palette index shows up as 0x100 plus itself, here 0x107, so a drawn pixel is
    // never 0 and countNonZero can prove that nothing else was touched.
    EXPECT_EQ(pixel(0, 0), 0x107u);
    EXPECT_EQ(pixel(383, 281), 0x107u);
    EXPECT_EQ(countNonZero(), 2);
}

TEST_F(VideoTest, ScaledBlitsWithScanlinesAndEveryRotation) {
    uint8_t p = 0x21;  // class bits kept: entry 0x21, not 1
    useMode(640, 480, FormatR5G6B5);
    blitIndexLine(&p, 1, 128, 31);
    EXPECT_EQ(pixel(0, 0), 0x121u);
    EXPECT_EQ(pixel(1, 0), 0x121u);
    EXPECT_EQ(pixel(0, 1), 0x121u);
    EXPECT_EQ(pixel(1, 1), 0x121u);
    EXPECT_EQ(countNonZero(), 4);

    // With scanlines the second row of the block stays black, which halves the count to two.
    useMode(640, 480, FormatR5G6B5, 0, FilterScanlines);
    blitIndexLine(&p, 1, 128, 31);
    EXPECT_EQ(pixel(0, 0), 0x121u);
    EXPECT_EQ(pixel(1, 0), 0x121u);
    EXPECT_EQ(countNonZero(), 2);

    useMode(640, 480, FormatX8R8G8B8, Rotation180);
    blitIndexLine(&p, 1, 128, 31);
    // Half a turn sends the first pixel's block to the opposite corner, the last two columns and
    // rows.
    for (int c : {639, 638})
        for (int r : {479, 478}) EXPECT_EQ(pixel(c, r), 0x121u);
    EXPECT_EQ(countNonZero(), 4);

    useMode(640, 480, FormatX1R5G5B5, Rotation90);
    blitIndexLine(&p, 1, 88, 16);
    // On its side, 640x480 has scale 1 along the frame pixels with margin 40, and scale 2 along
    // the lines with margin 38. The picture place is u = 40, v = 38 and 39, so the columns are 639
    // - 38 = 601 and 600, and the row is 40.
    EXPECT_EQ(pixel(601, 40), 0x121u);
    EXPECT_EQ(pixel(600, 40), 0x121u);
    EXPECT_EQ(countNonZero(), 2);

    useMode(640, 480, FormatX1R5G5B5, Rotation270);
    blitIndexLine(&p, 1, 88, 16);
    // The other quarter turn mirrors both axes: v is the column itself and the row is 479 - 40 =
    // 439.
    EXPECT_EQ(pixel(38, 439), 0x121u);
    EXPECT_EQ(pixel(39, 439), 0x121u);
    EXPECT_EQ(countNonZero(), 2);
}

TEST_F(VideoTest, RunsOutsideTheBufferAreClippedInEveryRotation) {
    // 320 x 200 turned by 90 degrees shows frame pixels 188-388 only; the text
    // strips cover 128-448 and lines up to 258; nothing may land outside
    // (the sanitizers check the buffer's ends).
    uint8_t strip[520];
    std::memset(strip, 3, sizeof strip);
    for (int rotation = 0; rotation < 4; rotation++) {
        for (int filter : {FilterNone, FilterScale}) {
            useMode(320, 200, FormatR5G6B5, rotation, filter);
            for (int line = 0; line < 312; line++) blitIndexLine(strip, 520, 0, line);
            blitIndexLine(strip, 520, -600, 100);
            blitIndexLine(strip, 520, 100000, 100);
            presentScreen();
            // Clipping everything away would also keep the buffer's ends intact, so some pixels
            // must have arrived.
            EXPECT_GT(countNonZero(), 0);
        }
        useMode(640, 480, FormatX8R8G8B8, rotation, FilterAntialias);
        // The lines run from before the frame to past its end and the strip starts at -10. These
        // runs go through the store that the filter reads at the present, so that store has to
        // clip them as well.
        for (int line = -5; line < 320; line++) blitIndexLine(strip, 520, -10, line);
        presentScreen();
    }
}

TEST_F(VideoTest, ScaleFilterDrawsOnlyAtThePresent) {
    useMode(640, 480, FormatX8R8G8B8, 0, FilterScale);
    // An isolated pixel: E differs from its four equal neighbours.
    uint8_t row[3] = {1, 1, 1};
    uint8_t middle[3] = {1, 2, 1};
    // The runs begin one pixel left of and one line above the visible area at (128, 31). The
    // filter needs these neighbours, so they are stored although they are never shown.
    blitIndexLine(row, 3, 127, 30);
    blitIndexLine(middle, 3, 127, 31);
    blitIndexLine(row, 3, 127, 32);
    EXPECT_EQ(countNonZero(), 0);  // stored, not drawn
    // The rectangle holds first line, end line, first pixel and end pixel, with both ends
    // exclusive. A first line of -1 means empty, which is the state after the present.
    EXPECT_EQ(videoOutput.dirtyRect[0], 30);
    EXPECT_EQ(videoOutput.dirtyRect[1], 33);
    EXPECT_EQ(videoOutput.dirtyRect[2], 127);
    EXPECT_EQ(videoOutput.dirtyRect[3], 130);
    presentScreen();
    EXPECT_EQ(videoOutput.dirtyRect[0], -1);
    for (int c : {0, 1})
        for (int r : {0, 1}) EXPECT_EQ(pixel(c, r), 0x102u);
}

TEST_F(VideoTest, FiltersAtScaleOneDrawLikeNone) {
    for (int filter : {FilterScale, FilterAntialias}) {
        // At scale 1 there is no block to shape, so the run must be drawn at once and leave the
        // dirty rectangle empty.
        useMode(384, 282, FormatX8R8G8B8, 0, filter, 1);
        uint8_t p = 9;
        blitIndexLine(&p, 1, 96, 16);
        EXPECT_EQ(pixel(0, 0), 0x109u);
        EXPECT_EQ(videoOutput.dirtyRect[0], -1);
    }
}

TEST_F(VideoTest, ScaleRulesOnADiagonalAndOnClassBits) {
    // The centre e and its neighbours above, left, right and below, followed by the four expected
    // output pixels of the centre's block.
    struct Case {
        uint8_t e, b, d, f, h;
        uint8_t tl, tr, bl, br;
    };
    // A corner takes the neighbours' value where the two next to it agree and the opposite ones do
    // not continue the same value. In the first row B = D = 5 while F = 7 and H = 9, so the
    // top-left becomes 5. In the second all four agree, which would eat the pixel up, so it stays.
    // In the third 0x26 and 0x06 are the same colour in different classes, yet they count as
    // different.
    const Case cases[] = {
        {2, 5, 5, 7, 9, 5, 2, 2, 2},          // D = B, F and H differ: D top-left only
        {2, 3, 3, 3, 3, 2, 2, 2, 2},          // isolated pixel stays whole
        {0x06, 0x26, 0x26, 0x07, 0x08, 0x26, 0x06, 0x06, 0x06},  // class bits count
    };
    for (const Case& c : cases) {
        useMode(640, 480, FormatX8R8G8B8, 0, FilterScale);
        // The rules look at the four direct neighbours, so the diagonal ones are just filled with
        // 0. The middle of the 3 x 3 patch lands on the first visible pixel.
        uint8_t top[3] = {0, c.b, 0}, mid[3] = {c.d, c.e, c.f}, bottom[3] = {0, c.h, 0};
        blitIndexLine(top, 3, 127, 30);
        blitIndexLine(mid, 3, 127, 31);
        blitIndexLine(bottom, 3, 127, 32);
        presentScreen();
        EXPECT_EQ(pixel(0, 0), 0x100u + c.tl);
        EXPECT_EQ(pixel(1, 0), 0x100u + c.tr);
        EXPECT_EQ(pixel(0, 1), 0x100u + c.bl);
        EXPECT_EQ(pixel(1, 1), 0x100u + c.br);
    }
    // Scale 3: corners by the rules, the cross of E.
    useMode(1024, 768, FormatX8R8G8B8, 0, FilterScale);
    uint8_t top[3] = {0, 5, 0}, mid[3] = {5, 2, 7}, bottom[3] = {0, 9, 0};
    blitIndexLine(top, 3, 117, 22);
    blitIndexLine(mid, 3, 117, 23);
    blitIndexLine(bottom, 3, 117, 24);
    presentScreen();
    EXPECT_EQ(pixel(2, 0), 0x105u);
    for (int i = 1; i < 9; i++) EXPECT_EQ(pixel(2 + i % 3, i / 3), 0x102u);
}

TEST_F(VideoTest, AntialiasMixesChannelsOfTheNeighbours) {
    useMode(640, 480, FormatX8R8G8B8, 0, FilterAntialias);
    // The entries are replaced after useMode, which fills the palette with its own test values.
    videoOutput.outputPalette32[0] = 0;
    videoOutput.outputPalette32[1] = 0xFFFFFF;
    videoOutput.outputPalette32[0x21] = 0;  // same colour as 0 under another class
    uint8_t top[3] = {0, 1, 0}, mid[3] = {1, 0x21, 0}, bottom[3] = {0, 0, 0};
    blitIndexLine(top, 3, 127, 30);
    blitIndexLine(mid, 3, 127, 31);
    blitIndexLine(bottom, 3, 127, 32);
    presentScreen();
    // Two white neighbours over a black centre give (255 + 255) / 4 = 127.5, rounded to 0x80 per
    // channel; one gives 63.75, rounded to 0x40. The bottom-right corner touches no white and
    // stays black.
    EXPECT_EQ(pixel(0, 0), 0x808080u);
    EXPECT_EQ(pixel(1, 0), 0x404040u);
    EXPECT_EQ(pixel(0, 1), 0x404040u);
    EXPECT_EQ(pixel(1, 1), 0x000000u);
    // Scale 3: an edge of white next to a black centre is 0x808080; a uniform
    // area keeps its colour.
    useMode(1024, 768, FormatR5G6B5, 0, FilterAntialias);
    videoOutput.outputPalette16[0] = 0;
    videoOutput.outputPalette16[1] = 0xFFFF;
    videoOutput.outputPalette16[4] = 0x1234;
    uint8_t t3[3] = {0, 1, 0}, m3[3] = {0, 0, 0}, b3[3] = {0, 0, 0};
    blitIndexLine(t3, 3, 117, 22);
    blitIndexLine(m3, 3, 117, 23);
    blitIndexLine(b3, 3, 117, 24);
    uint8_t uniform[3] = {4, 4, 4};
    for (int line = 40; line < 43; line++) blitIndexLine(uniform, 3, 117, line);
    presentScreen();
    // The top edge is an even mix of centre and upper neighbour, worked out per channel: 31 / 2
    // rounds to 16 and 63 / 2 to 32. Mixing the packed 16-bit word as one number would carry bits
    // from one channel into the next.
    EXPECT_EQ(pixel(3, 0), uint32_t(16 << 11 | 32 << 5 | 16));
    for (int i = 0; i < 9; i++) EXPECT_EQ(pixel(2 + i % 3, 54 + i / 3), 0x1234u);
}

TEST_F(VideoTest, DirtyRectangleGrowsWithRunsAndIsSetAfreshAfterAPass) {
    useMode(800, 600, FormatX8R8G8B8, 0, FilterScale);
    uint8_t line[400] = {};
    blitIndexLine(line, 400, 88, 100);
    blitIndexLine(line, 320, 128, 60);  // a text strip inside: only the top moves
    EXPECT_EQ(videoOutput.dirtyRect[0], 60);
    EXPECT_EQ(videoOutput.dirtyRect[2], 88);
    EXPECT_EQ(videoOutput.dirtyRect[3], 488);
    presentScreen();
    blitIndexLine(line, 320, 128, 200);
    EXPECT_EQ(videoOutput.dirtyRect[0], 200);
    EXPECT_EQ(videoOutput.dirtyRect[1], 201);
    EXPECT_EQ(videoOutput.dirtyRect[2], 128);
    EXPECT_EQ(videoOutput.dirtyRect[3], 448);
    // A wider run pushes both sides out again, from 128 and 448 to 88 and 488.
    blitIndexLine(line, 400, 88, 150);
    EXPECT_EQ(videoOutput.dirtyRect[2], 88);
    EXPECT_EQ(videoOutput.dirtyRect[3], 488);
}

TEST_F(VideoTest, InactiveApplicationDrawsAndPresentsNothing) {
    useMode(640, 480, FormatX8R8G8B8);
    setAppActive(0);
    uint8_t p = 1;
    // This pixel is dropped for good and not kept for later: after the return the buffer is made
    // again and holds nothing.
    blitIndexLine(&p, 1, 128, 31);
    int before = videoOutput.presents;
    presentScreen();
    EXPECT_EQ(videoOutput.presents, before);
    // Full screen: the buffer is released while inactive and made again after.
    EXPECT_EQ(videoOutput.device.load(), 0);
    setAppActive(1);
    presentScreen();
    EXPECT_EQ(videoOutput.device.load(), 1);
    EXPECT_EQ(videoOutput.presents, before + 1);
    EXPECT_EQ(countNonZero(), 0);
}

TEST_F(VideoTest, PresentIfDrawnSkipsUnchangedPictures) {
    useMode(384, 282, FormatX8R8G8B8, 0, 0, 1);
    presentIfDrawn();  // the clear counts as drawing
    // The count is read after the first call, which has used up the mark left by the clear. The
    // second call then finds nothing new and must not present.
    int before = videoOutput.presents;
    presentIfDrawn();
    EXPECT_EQ(videoOutput.presents, before);
    uint8_t p = 1;
    blitIndexLine(&p, 1, 100, 100);
    presentIfDrawn();
    EXPECT_EQ(videoOutput.presents, before + 1);
}

TEST_F(VideoTest, RgbBlittersWriteOnlyTheirOwnFormat) {
    useMode(640, 480, FormatR5G6B5);
    uint32_t v32 = 0xABCDEF;
    uint16_t v16 = 0x1234;
    // These take finished colours and no palette indexes. In a 16-bit mode the 32-bit and 15-bit
    // versions must do nothing, because their values would be stored with the wrong size or
    // channel layout.
    blitRgbLine32(&v32, 1, 128, 31);
    blitRgbLine15(&v16, 1, 128, 31);
    EXPECT_EQ(countNonZero(), 0);
    blitRgbLine16(&v16, 1, 128, 31);
    // The value arrives unchanged and is still scaled to a 2 x 2 block.
    EXPECT_EQ(pixel(0, 0), 0x1234u);
    EXPECT_EQ(pixel(1, 1), 0x1234u);
}

namespace {
struct ShapeCall {
    int windowed, save, restore, width, height;
};
std::vector<ShapeCall> shapeCalls;
// Stands in for the host's window call and notes what it was asked for. The numbers are copied out
// of the mode, so the notes do not depend on how long the mode lives. The host table holds plain
// functions, hence the vector outside the test.
int recordShape(const DisplayMode& mode, int save, int restore) {
    shapeCalls.push_back({mode.windowed, save, restore, mode.bufferWidth, mode.bufferHeight});
    return 1;
}
}  // namespace

TEST_F(VideoTest, WindowPlaceIsSavedOnceAndRestoredWhenBackInAWindow) {
    // The host is handed over by address, so it is static and still exists after the test body has
    // ended.
    static VideoHost host = {fakeOpen, fakeDesktop, fakeList, recordShape, nullptr, nullptr};
    setVideoHost(&host);
    fakeModes() = {{640, 480, 60, FormatX8R8G8B8}, {800, 600, 60, FormatX8R8G8B8}};
    DisplayModeList list;
    initVideoOutput(list);
    // Drops whatever was noted while the output started, so that the indexes below count the four
    // switches alone.
    shapeCalls.clear();
    // The route is window, full screen, another full screen, window. Saving again at the third
    // step would replace the window's place with that of a full-screen view.
    for (int index : {1, 3, 4, 1}) setDisplayMode(*list.at(index), 0, 0, 0);
    ASSERT_EQ(shapeCalls.size(), 4u);
    EXPECT_EQ(shapeCalls[0].width, 768);
    EXPECT_EQ(shapeCalls[1].save, 1);  // from the window: its place is kept
    EXPECT_EQ(shapeCalls[2].save, 0);  // between full-screen modes: not again
    EXPECT_EQ(shapeCalls[3].restore, 1);
    EXPECT_EQ(shapeCalls[3].windowed, 1);
    // "Window" turned: the view is asked for 282 x 384.
    setDisplayMode(*list.at(0), 0, Rotation90, 0);
    EXPECT_EQ(shapeCalls.back().width, 282);
    EXPECT_EQ(shapeCalls.back().height, 384);
}

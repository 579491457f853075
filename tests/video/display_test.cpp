// The Display: modes, rendering into the back buffer, pacing by UPDATEMODE,
// SKIPFRAMES and SYNCRATE, the PAL path, status rows and grabbed frames.
#include <atomic>

#include "tests/video/display_fixture.h"
#include "video/palettes.h"
#include "video/text_screen.h"

using namespace videotest;

// Setting 5 would be the fifth rate of the mode's list, and a window mode has an empty list, so
// the requested rate must be 0. The two bad indexes enter by different ways, 99 through the
// constructor and -3 through setScreenMode, which returns the index it settled on.
TEST_F(DisplayTest, ScreenModeIndexesOutsideTheListMeanWindow) {
    config->REFRESHRATE = 5;  // no list entry 4: the default rate
    makeDisplay(99);
    EXPECT_EQ(display->screenModeIndex(), 0);
    EXPECT_EQ(display->setScreenMode(-3), 0);
    EXPECT_EQ(display->screenModeIndex(), 0);
    display->setScreenMode(2);
    EXPECT_EQ(videoOutput.requestedMode.scaleX, 3);
    EXPECT_EQ(videoOutput.requestedMode.refreshRate, 0);
    // The Video page's F4 test switches with the configured rate: the
    // first entry of a list that a window mode does not have.
    config->REFRESHRATE = 1;
    display->setScreenMode(0);
    EXPECT_EQ(videoOutput.requestedMode.scaleX, 1);
    EXPECT_EQ(videoOutput.requestedMode.refreshRate, 0);
    // A setting of -1 names no list entry, so it must give 50 although this window's rate list is
    // empty.
    config->REFRESHRATE = -1;
    display->setScreenMode(1);
    EXPECT_EQ(videoOutput.requestedMode.refreshRate, 50);
}

TEST_F(DisplayTest, WindowShowsBorderAndBackgroundInTheBasePalette) {
    makeDisplay(0);
    display->redrawFrame();
    EXPECT_EQ(framePixel(96, 16), basePalette[14]);
    EXPECT_EQ(framePixel(127, 100), basePalette[14]);
    EXPECT_EQ(framePixel(128, 100), basePalette[6]);
    EXPECT_EQ(framePixel(447, 100), basePalette[6]);
    EXPECT_EQ(framePixel(448, 100), basePalette[14]);
    EXPECT_EQ(framePixel(479, 297), basePalette[14]);
}

TEST_F(DisplayTest, RotatedAndFilteredModesShowTheSamePicture) {
    config->SCREENROTATE = Rotation90;
    config->SCREENFILTER = FilterScale;
    makeDisplay(1);
    display->redrawFrame();
    // The quarter turn exchanges the sides of "Window 2x": 282 lines times 2 give the width, 384
    // pixels times 2 the height.
    EXPECT_EQ(videoOutput.requestedMode.bufferWidth, 564);
    EXPECT_EQ(videoOutput.requestedMode.bufferHeight, 768);
    // Picture pixel (u, v) sits at column W - 1 - v, row u.
    const DisplayMode& m = videoOutput.requestedMode;
    // framePixel does not apply the turn, so the place is worked out by hand. With firstX 96 and
    // firstLine 16, u = 208 and v = 168, which lands at column 564 - 1 - 168 = 395, row 208.
    int u = (200 - m.firstX) * 2, v = (100 - m.firstLine) * 2;
    EXPECT_EQ(pixel(m.bufferWidth - 1 - v, u), basePalette[6]);
    // The corner block's top-right pixel is the border itself (its top-left
    // corner takes the never-drawn pixels outside the window).
    EXPECT_EQ(pixel(m.bufferWidth - 1, 1), basePalette[14]);
}

TEST_F(DisplayTest, FrameModeSkipsAndRepeatsFrames) {
    makeDisplay(0);
    display->updateMode = UpdateFrame;
    // A positive count leaves out that many frames between two shown ones: six calls with 2 give
    // two presents. The record's own count also stands at 2, so skipped frames are not rendered
    // either.
    display->skipFrames = 2;
    int presents = videoOutput.presents;
    for (int i = 0; i < 6; i++) display->renderAndPace(FrameTimer::frameTick());
    EXPECT_EQ(videoOutput.presents - presents, 2);
    EXPECT_EQ(record->framesRendered(), 2);

    // A negative count works the other way: with -1 a single call presents twice.
    display->skipFrames = -1;
    presents = videoOutput.presents;
    display->renderAndPace(FrameTimer::frameTick());
    EXPECT_EQ(videoOutput.presents - presents, 2);

    display->skipFrames = 0;
    display->syncRate = SyncUnlimited;  // no wait
    presents = videoOutput.presents;
    int tick = FrameTimer::frameTick();
    // In frame mode a frame that is 1000 ticks late is still shown, unlike in automatic mode,
    // where lateness ends the call early.
    display->renderAndPace(tick - 1000);
    EXPECT_EQ(videoOutput.presents - presents, 1);
}

TEST_F(DisplayTest, FrameModeAtFiftyHertzWaitsForTheTick) {
    makeDisplay(0);
    display->updateMode = UpdateFrame;
    int tick = FrameTimer::frameTick();
    // The call may return only after the tick it was given has passed, so a fresh reading must
    // differ from it.
    display->renderAndPace(tick);
    EXPECT_NE(FrameTimer::frameTick(), tick);
}

namespace {
// A clock that moves half a millisecond per reading, so the chunked rendering
// below never depends on how fast the (sanitized, maybe loaded) host runs.
std::atomic<int64_t> steppedNow{0};
// The atomic += returns the new value, so successive readings differ. A period at 50 Hz is 20 ms,
// so 40 readings of half a millisecond move the tick on by one.
int64_t steppedClock() { return steppedNow += 500000; }
// Installs the stepped clock for one scope. It is seeded from the running counter before the
// switch, so time goes on from there instead of starting at 0. The destructor takes it out again
// at the end of the test body, before TearDown uses FrameTimer.
struct SteppedClock {
    SteppedClock() {
        steppedNow = FrameTimer::counter();
        FrameTimer::setClockSource(steppedClock);
    }
    ~SteppedClock() { FrameTimer::setClockSource(nullptr); }
};
}  // namespace

TEST_F(DisplayTest, AutomaticModeRendersInChunksAndPresentsWholeFrames) {
    makeDisplay(0);
    SteppedClock clock;
    int presents = videoOutput.presents;
    // Starting right after a tick change leaves the whole period for the chunks, so this frame is
    // completed and presented. The line number is then back at 0, ready for the next frame.
    int tick = freshTick();
    display->renderAndPace(tick);
    EXPECT_EQ(videoOutput.presents - presents, 1);
    EXPECT_EQ(display->currentLineNumber(), 0);
    EXPECT_NE(FrameTimer::frameTick(), tick);
    // A late frame (the tick has moved already): the first chunk only, no present.
    presents = videoOutput.presents;
    display->renderAndPace(FrameTimer::frameTick() - 5);
    EXPECT_EQ(display->currentLineNumber(), 52);
    EXPECT_EQ(videoOutput.presents - presents, 0);
    // The next call carries on from line 52.
    display->renderAndPace(FrameTimer::frameTick() - 5);
    // The record's raster has to keep step with the display's line, or the next chunk would draw
    // from the wrong state.
    EXPECT_EQ(int(record->screenRaster), display->currentLineNumber());
    EXPECT_EQ(display->currentLineNumber(), 52 + 52);
}

TEST_F(DisplayTest, PalBlendPathFillsTheWindowAtTheFrameEnd) {
    config->PALETTEMODE = 1;
    makeDisplay(0);
    display->redrawFrame();
    uint32_t centre = framePixel(300, 150);
    EXPECT_NE(centre, 0u);
    EXPECT_NE(centre, framePixel(96, 16));
    // The Scale filter takes the pair-palette path instead.
    config->SCREENFILTER = FilterScale;
    // Mode 1 is needed here, because at scale 1 the Scale filter draws like none.
    display->setScreenMode(1);
    display->redrawFrame();
    // A pair index holds one colour in each nibble. Both are the background 6, so the entry is 16
    // * 6 + 6 = 102.
    EXPECT_EQ(framePixel(300, 150), pairPalette[16 * 6 + 6]);
}

TEST_F(DisplayTest, NtscFrameShowsItsFirstLinesBelowTheLast) {
    record->setVideoStandard(1);
    makeDisplay(0);
    uint32_t* row = reinterpret_cast<uint32_t*>(videoOutput.backBuffer + (263 + 5 - 16) * videoOutput.lockedPitch);
    display->redrawFrame();
    // Column 10 is frame pixel 106, left of the text area at 128, so it shows the border.
    EXPECT_EQ(row[10], basePalette[14]);
}

TEST_F(DisplayTest, SpeedometerAndDriveRowsOnTheOverlay) {
    makeDisplay(0);
    TextScreen overlay(nullptr);
    display->links.overlay = &overlay;
    // The links stand in for two drives. The head mode returns the drive number, so the first
    // drive reads (0) and the second writes (1), and the LED is lit for the second alone.
    display->links.driveCount = [] { return 2; };
    display->links.driveInactive = [](int) { return 0; };
    display->links.driveLed = [](int drive) { return drive == 1 ? 1 : 0; };
    display->links.driveHeadMode = [](int drive) { return drive; };
    display->links.driveHalfTrack = [](int) { return 34; };
    display->showSpeedometer(1);
    display->showDriveStatus(1);
    for (int i = 0; i < 3; i++) display->renderAndPace(FrameTimer::frameTick());
    display->drawStatusRows();
    // The overlay holds screen codes in rows of 40, so 40 + n is column n of the second row.
    // Letters count from A = 1, which makes S 19, while digits keep their character values.
    EXPECT_EQ(overlay.code[0], 19);  // "S" of "Speed:"
    EXPECT_EQ(overlay.code[20], 6);  // "F" of "Frames/s:"
    EXPECT_EQ(overlay.code[40 + 1], 66);
    EXPECT_EQ(overlay.code[40 + 0], 18);  // "R", drive 8 reading
    EXPECT_EQ(overlay.code[40 + 2], 23);  // "W", drive 9 writing
    EXPECT_EQ(overlay.background[40 + 2], 2);  // its LED is on
    // Half-track 34 counts from 0 in steps of half a track: 34 / 2 + 1 = 18.
    EXPECT_EQ(overlay.code[40 + 9], '1');
    EXPECT_EQ(overlay.code[40 + 10], '8');
}

TEST_F(DisplayTest, GrabbedFrameIsReplayedWhilePaused) {
    makeDisplay(0);
    display->grabFrame();
    EXPECT_EQ(display->isGrabbed(), 1);
    // The grabbed picture has 504 bytes per line and is addressed by frame line and pixel, with no
    // window offset.
    EXPECT_EQ(display->frameBufferPixels()[100 * 504 + 300], 6);
    // The count is taken after the grab, so that it covers the redraw alone.
    int frames = record->framesRendered();
    display->redrawFrame();
    EXPECT_EQ(record->framesRendered(), frames);  // replayed, not rendered
    EXPECT_EQ(framePixel(300, 100), basePalette[6]);
}

TEST_F(DisplayTest, FallbackSurfaceShowsThePicture) {
    // The open result must be set before makeDisplay, since building the Display is what starts
    // the output.
    fakeOpenResult() = 0;
    config->SCREENROTATE = Rotation90;  // the fallback does not turn
    makeDisplay(0);
    ASSERT_EQ(videoOutput.fallback, 1);
    int presents = videoOutput.presents;
    display->redrawFrame();
    EXPECT_EQ(videoOutput.presents, presents + 1);
    // Palette entries are picked by colour and class bits together: 0x20 for the border, 0x10 for
    // the background.
    uint16_t border = videoOutput.outputPalette16[14 | 0x20];
    uint16_t background = videoOutput.outputPalette16[6 | 0x10];
    EXPECT_NE(border, background);
    EXPECT_EQ(videoOutput.fallbackSurface[0], border);
    EXPECT_EQ(videoOutput.fallbackSurface[100 * 384 + 200], background);
}

// The body compares nothing. It passes when all the calls return and the sanitizers stay quiet, so
// each new setting that ends up as an index or a size belongs in this loop.
TEST_F(DisplayTest, HostileSettingsNeverReachOutsideATable) {
    // Values a damaged or hostile C64.CFG could carry past its own checks.
    const int extremes[] = {-2147483647 - 1, -1000000, -1, 0, 7, 1000000, 2147483647};
    fakeModes() = {{320, 200, 60, FormatX8R8G8B8}, {640, 350, 70, FormatR5G6B5}, {1920, 1080, 60, FormatX1R5G5B5}};
    TextScreen overlay(nullptr);
    for (int value : extremes) {
        SCOPED_TRACE(value);
        config->SCREENROTATE = value;
        // The filter is the one setting cut to 0 to 3: here -1, 7 and 2147483647 give 3, the other
        // values 0.
        config->SCREENFILTER = value & 3;
        config->REFRESHRATE = value;
        config->PALETTEMODE = value;
        config->COLORSATURATION = value;
        config->PALSATURATION = config->PALBRIGHTNESS = config->PALCONTRAST = config->PALGAMMA = value;
        config->MENUCOLOR0 = config->MENUCOLOR1 = config->MENUCOLOR2 = value;
        makeDisplay(value);
        display->links.overlay = &overlay;
        display->showSpeedometer(1);
        display->skipFrames = value;
        display->rebuildPalette();
        for (int mode = 0; mode < display->modes.count(); mode++) {
            display->setScreenMode(mode);
            display->redrawFrame();
            display->finishFrame();
            overlay.messageBox("HOSTILE\nVALUES");
            overlay.renderAll();
            presentScreen();
        }
        // Position and size get the same extreme, so a plain sum such as 2147483647 + 2147483647
        // would overflow int before any clipping.
        overlay.print("x", value, value, value);
        overlay.clearRect(value, value, value, value);
        overlay.scrollUp(value, 0, 40, value);
        overlay.invertRect(0, value, value, 3);
        overlay.renderRows(value, value);
    }
}

TEST_F(DisplayTest, PalBlendPathInSixteenAndFifteenBitModes) {
    config->PALETTEMODE = 1;
    fakeModes() = {{640, 480, 60, FormatX1R5G5B5}, {640, 480, 60, FormatR5G6B5}};
    makeDisplay(0);
    // Three rows of one colour give a reference for the text area. Entry 16 + 8 is the ninth pixel
    // of the middle row, away from the ends where a blend has fewer neighbours.
    uint8_t uniform[3 * 16];
    for (uint8_t& p : uniform) p = 6;
    uint16_t expected15[3 * 16], expected16[3 * 16];
    renderPalLine15(uniform, 16, expected15, 16, 16, 3);
    renderPalLine16(uniform, 16, expected16, 16, 16, 3);
    // The three windows take indexes 0 to 2, and 15-bit entries come before 16-bit ones.
    display->setScreenMode(3);  // 640x480x15
    ASSERT_EQ(videoOutput.requestedMode.format, FormatX1R5G5B5);
    display->redrawFrame();
    EXPECT_EQ(framePixel(300, 150), expected15[16 + 8]);
    display->setScreenMode(4);  // 640x480x16
    ASSERT_EQ(videoOutput.requestedMode.format, FormatR5G6B5);
    display->redrawFrame();
    EXPECT_EQ(framePixel(300, 150), expected16[16 + 8]);
}

namespace {
ScreenRecord* recordForRun = nullptr;
// The run callback takes no arguments, so it reaches the record through recordForRun. Both halves
// are changed, so it does not matter which one is drawn next.
void changeBorderToRed() {
    for (ScreenRecord::Half& h : recordForRun->half) h.registersAtStart[0x20] = 2;
}
}  // namespace

TEST_F(DisplayTest, BlendedGrabHoldsTwoFramesInTheNibbles) {
    recordForRun = record.get();
    // makeDisplay sets no runFrame, so the machine is put together here.
    DisplayMachine machine;
    machine.record = record.get();
    machine.runFrame = changeBorderToRed;
    display = std::make_unique<Display>(0, machine, *config);
    textScreenDisplay = display.get();
    display->grabBlendedFrames();
    // The first frame goes to the low nibble, then the machine runs and the second goes to the
    // high one: light blue 14 and red 2 give 46.
    EXPECT_EQ(display->frameBufferPixels()[20 * 504 + 100], 16 * 2 + 14);  // border: red after light blue
    EXPECT_EQ(display->frameBufferPixels()[100 * 504 + 300], 16 * 6 + 6);
    // The former second frame moves down to the low nibble and a new one fills the high, so both
    // are red: 34.
    display->grabNextBlendedFrame();
    EXPECT_EQ(display->frameBufferPixels()[20 * 504 + 100], 16 * 2 + 2);
    // Shown through the blend palette: the mean of the two colours.
    display->rebuildBlendPalette();
    display->redrawFrame();
    EXPECT_EQ(framePixel(100, 100), basePalette[2]);
}

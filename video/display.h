// The Display: brings the recorded C64 picture to the screen once per
// emulated frame. It pulls raster lines out of the screen record, sends the
// visible ones to the line blitters, draws the status rows, presents, and
// paces the emulation to the host frame clock (UPDATEMODE, SKIPFRAMES,
// SYNCRATE). It owns the screen-mode switch, the output palette choice, a
// frame buffer for grabbed frames (paused redraw, blended two-frame view,
// screenshots, AVI frames) and the strip blitter of every TextScreen.
// Emulation thread only. The caller hands it the machine (or a record of its
// own), the settings it reads (video_settings.h) and where its start-up log
// line goes.
#pragma once
#include <cstdint>
#include <functional>

#include "foundation/log_sink.h"
#include "video/video_output.h"
#include "video/video_settings.h"

class C64;
class ScreenRecord;
class TextScreen;

// Where the lines come from: the machine's screen record in the program, a
// record driven by a test otherwise. runFrame runs the machine one frame (for
// the blended grab); the three timing calls feed the speedometer. None is
// called per line.
struct DisplayMachine {
    ScreenRecord* record = nullptr;
    std::function<void()> runFrame;
    std::function<double()> clockRate;      // machine cycles per second
    std::function<int()> cyclesPerFrame;
    std::function<int()> currentCycle;      // within the frame
    std::function<unsigned()> frameCount;   // machine frames run
};

// What the status rows and the pacing read of the rest of the program; every
// member may be NULL. The session and the input handler fill it.
struct DisplayLinks {
    TextScreen* overlay = nullptr;        // the input handler's overlay screen
    void (*drawTimedMessage)() = nullptr; // before each present
    // The 1541 row: drives that exist, and per drive its LED, head mode
    // (0 reading, 1 writing, 2 idle), half-track and sleep state.
    int (*driveCount)() = nullptr;
    int (*driveLed)(int drive) = nullptr;
    int (*driveHeadMode)(int drive) = nullptr;
    int (*driveHalfTrack)(int drive) = nullptr;
    int (*driveInactive)(int drive) = nullptr;
    int (*tapeMotorOn)() = nullptr;
    int (*tapeCounter)() = nullptr;
    // HARDSIDMODE 2: replays the queued SID writes, returns milliseconds to wait.
    int (*replayHardSidWrites)() = nullptr;
};

enum UpdateMode { UpdateAutomatic = 0, UpdateFrame = 1 };
enum SyncRate { Sync50Hz = 0, SyncScreen = 1, SyncUnlimited = 2 };

class Display {
public:
    static constexpr int frameBufferWidth = 504;
    static constexpr int frameBufferLines = 312;
    static constexpr int workStride = 400;
    static constexpr int workRows = 300;

    // display.cpp
    // settings must outlive the Display; it is read live, never copied.
    Display(int screenMode, const DisplayMachine& machine, const VideoSettings& settings, LogSink log = {});
    // display_machine.cpp: the picture of machine.
    Display(int screenMode, C64& machine, const VideoSettings& settings, LogSink log = {});
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Switches the mode (0 for an index outside the list); returns the last
    // presented frame.
    int setScreenMode(int index);
    void renderAndPace(int previousTick);
    void redrawFrame();
    void finishFrame();
    void presentIfNewFrame();
    void clearScreen();
    // Line renderers (DisplayMode callbacks).
    static void renderLines(Display& display, int count);
    // The PAL-model path into a true-colour format: index lines to Pixel
    // values, then each line onto the surface.
    template <class Pixel>
    using PalLineRenderer = void (*)(const uint8_t*, int, Pixel*, int, int, int);
    template <class Pixel>
    using RgbLineBlitter = void (*)(const Pixel*, int, int, int);
    template <class Pixel, PalLineRenderer<Pixel> renderPal, RgbLineBlitter<Pixel> blitRgb>
    static void renderLinesPalRgb(Display& display, int count);
    static void renderLinesPalIndexed(Display& display, int count);
    // The 8 rows of a 320-pixel strip at frame pixel 128, frame lines y + 51 on.
    static void blitTextStrip(Display& display, const uint8_t* strip, int textRow);
    void blitStrip(const uint8_t* strip, int textRow) { mode().blitStrip(*this, strip, textRow); }

    // display_palette.cpp
    void rebuildPalette();
    void rebuildBlendPalette();
    void setDesaturatedPalette(const uint32_t colours[16], int saturation);
    void setPairPalette(const uint32_t colours[256]);
    void setBlendPalette(const uint32_t colours[16], int saturation);
    void setPaletteByMode();
    void applyPaletteMode(void (Display::*setColours)(const uint32_t colours[16], int saturation));
    void takePalFactors();

    // display_status.cpp
    void showSpeedometer(int flag) { speedometerOn = flag; }
    void showDriveStatus(int flag) { driveStatusOn = flag; }
    void showTapeStatus(int flag) { tapeStatusOn = flag; }
    int speedometerShown() const { return speedometerOn; }
    int driveStatusShown() const { return driveStatusOn; }
    int tapeStatusShown() const { return tapeStatusOn; }
    void drawStatusRows();

    // display_grab.cpp: grabs and screenshots
    void grabFrame();
    void grabBlendedFrames();
    void grabNextBlendedFrame();
    void addAviFrame();
    // Each returns the file number written (0-999), or -1 with nothing written.
    int saveScreenshot4Bit();
    int saveBlendedScreenshot();
    int saveScreenshot24Bit();
    // The crop of screenshots and AVI frames: [x0, x1) x [y0, y1) frame pixels.
    void screenshotCrop(int& x0, int& x1, int& y0, int& y1) const;

    const DisplayMode& mode() const { return *modes.at(modeIndex); }
    const VideoSettings& settings() const { return videoSettings; }
    int screenModeIndex() const { return modeIndex; }
    int currentLineNumber() const { return currentLine; }
    int isGrabbed() const { return grabbed; }
    const uint8_t* frameBufferPixels() const { return frameBuffer; }

    DisplayModeList modes;
    DisplayLinks links;
    // Pacing settings: the session copies UPDATEMODE, SKIPFRAMES and SYNCRATE
    // in; the Video page writes them. All 0 after construction.
    int updateMode = 0;
    int skipFrames = 0;
    int skipCounter = 0;
    int syncRate = 0;

private:
    void construct(int screenMode, LogSink log);
    void installMode(int index);
    int recordLine() const;
    int linesFrame() const;
    int pixelsLine() const;
    int framesRendered() const;
    void renderRest();
    void advanceLine();
    template <class Blit> void renderLinesPalPath(int count, Blit convert);
    void renderIntoFrameBuffer(int shift, int keepLow);
    void finishFrameInProgress();
    void waitWhileTick(int tick);

    DisplayMachine machine;
    const VideoSettings& videoSettings;
    int currentLine = 0;
    int lastPresentedFrame = 0;
    int outputWidth = 0, outputHeight = 0;
    int refreshRate = 0;
    uint8_t* frameBuffer = nullptr;   // 504 x 312 PixelBytes
    int grabbed = 0;
    uint8_t* indexWork = nullptr;     // 300 rows of 400
    uint8_t* colourWork = nullptr;    // blended output rows, 300 x 400 x 4 bytes
    int paletteDirty = 0;
    int modeIndex = 0;
    int filter = 0;
    int speedometerOn = 0, driveStatusOn = 0, tapeStatusOn = 0;
    // Speedometer sums.
    int speedLastFrames = 0, speedLastLine = 0, speedFrameSum = 0;
    int speedLastTick = 0;
    unsigned speedLastMachineFrames = 0;
    int speedLastCycle = 0;
    int statusLastTick = 0;
};

// display_machine.cpp: the machine's side of the Display.
DisplayMachine machineDisplayLink(C64& machine);

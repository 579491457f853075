// The output layer: the screen-mode list, the viewport of a mode, the back
// buffer the blitters write, presenting, and the fallback surface.
//
// The back buffer lives in memory in the mode's pixel format (X8R8G8B8,
// R5G6B5 or X1R5G5B5); a present hands it to the window layer of the host
// (host/present.h), which paints it stretched over the view (window modes) or
// centred on a full-screen window. Without a host (tests, benchmarks) every
// operation works the same and the present only counts. When the primary
// output cannot show a window the fallback takes over for the rest of the run:
// one 384 x 282 R5G6B5 surface stretched to the view, no rotation, no
// full-screen modes, no doubling filters.
//
// Everything runs on the emulation thread. The GUI thread's side of
// deactivation is only the application-active flag (setAppActive below);
// while it is 0 nothing is drawn or shown, and it never waits for this thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/ptr_list.h"
#include "foundation/string.h"

// Back-buffer pixel formats, numbered as the configuration and the mode list know them.
enum PixelFormat { FormatX8R8G8B8 = 22, FormatR5G6B5 = 23, FormatX1R5G5B5 = 24 };
// SCREENROTATE: 0 none, 1 "90 degrees", 2 "180 degrees", 3 "270 degrees".
enum RotationAngle { RotationNone = 0, Rotation90 = 1, Rotation180 = 2, Rotation270 = 3 };
// SCREENFILTER: 0 "None", 1 "Scanlines", 2 "Scale", 3 "Antialias".
enum GraphicsFilter { FilterNone = 0, FilterScanlines = 1, FilterScale = 2, FilterAntialias = 3 };

class Display;
using RenderLinesCallback = void (*)(Display& display, int count);
using BlitStripCallback = void (*)(Display& display, const uint8_t* strip, int textRow);

// The refresh rates one full-screen size reported, in reporting order.
using RefreshRateList = OwningPtrList<int>;

// One screen mode. Copies are deep (name and rate list).
struct DisplayMode {
    String name;            // "Window", "Window %dx", "%dx%dx32", "%dx%dx15", "%dx%dx16"
    int windowed = 0;
    int format = 0;         // PixelFormat
    int clientWidth = 0, clientHeight = 0;  // window modes: the view's size, picture orientation
    int bufferWidth = 0, bufferHeight = 0;  // back buffer as the device has it (rotated)
    int marginX = 0, marginY = 0;           // picture offset inside the buffer, picture axes
    int firstLine = 0, lastLine = 0;        // visible frame lines [first, last)
    int firstX = 0, lastX = 0;              // visible frame pixels [first, last)
    int scaleX = 0, scaleY = 0;             // 1 to 3
    int refreshRate = 0;                    // Hz, 0 = default
    int rotation = RotationNone;            // RotationAngle
    int filter = FilterNone;                // GraphicsFilter
    RefreshRateList refreshRates;
    RenderLinesCallback renderLines = nullptr;
    BlitStripCallback blitStrip = nullptr;
    RenderLinesCallback renderLinesPal = nullptr;

    void assign(const DisplayMode& other) { *this = other; }
};
using DisplayModeList = OwningPtrList<DisplayMode>;

// One full-screen size and rate as the display server reports it.
struct ScreenModeInfo {
    int width, height, refreshRate, format;
};

// What the output layer needs of the window system; host/present.cpp fills it.
// Every member may be NULL (headless). All are called on the emulation thread;
// message boxes and the status text go through VideoNotices.
struct VideoHost {
    // 1 when the primary output is there and can show the picture in a window;
    // 0 sends the layer to the fallback.
    int (*openOutput)();
    // The desktop's pixel format (22, 23, 24, or another value for "none of them").
    int (*desktopFormat)();
    // Up to capacity full-screen modes; returns how many were written.
    int (*listScreenModes)(ScreenModeInfo* modes, int capacity);
    // Puts the window into the mode's shape: a window mode sizes the view's
    // client area to clientWidth x clientHeight (already turned for the
    // rotation) and restoreWindowPlace gives the window back the place it had
    // before full screen; a full-screen mode saves the window's place when
    // saveWindowPlace is set and covers the screen. Returns 1 when the output
    // can show the mode.
    int (*applyMode)(const DisplayMode& mode, int saveWindowPlace, int restoreWindowPlace);
    // Shows a finished picture: pixels in the format, pitch in bytes. For the
    // fallback the surface is always 384 x 282 R5G6B5. Waits (briefly, bounded)
    // until the window has shown the previous picture, as a vertical-refresh
    // interval would.
    void (*present)(const uint8_t* pixels, int pitch, int width, int height, int format, int windowed);
    // Minimises (1) or restores (0) the frame window for full-screen deactivation.
    void (*minimizeWindow)(int minimize);
};
// Where the output layer's notices go: the OK box of an output that cannot be
// had and the window mode's buffer size for the status bar. The session
// connects them to the window; NULL members (tests, benchmarks) show nothing.
struct VideoNotices {
    void (*messageBox)(const char* title, const char* text) = nullptr;
    void (*statusText)(const char* text) = nullptr;
};

// video_output.cpp
void setVideoHost(const VideoHost* host);   // NULL: headless
void setVideoNotices(const VideoNotices& notices);
// The application-active flag: the frame's activation handler sets it (0
// inactive) on the GUI thread; the output layer reads it. 1 at start.
void setAppActive(int state);
int appActive();

// The output layer's one set of state.
struct VideoOutput {
    int opened = 0;                  // the primary output was opened
    std::atomic<int> device{0};      // a back buffer for the requested mode exists
    uint8_t* backBuffer = nullptr;   // bufferHeight rows of lockedPitch bytes
    int backBufferBytes = 0;
    int backBufferLocked = 0;        // set by the first blit or clear of a frame, cleared by the present
    int lockedPitch = 0;
    uint8_t* lockedBits = nullptr;
    int drawnSincePresent = 0;
    DisplayMode requestedMode;       // what the blitters and filters draw for
    DisplayMode activeMode;          // what the present device was made for
    DisplayMode defaultWindowMode;   // list entry 0, "Window"
    int fallback = 0;                // the 384 x 282 fallback surface is in use for the rest of the run
    uint16_t* fallbackSurface = nullptr;
    int fallbackLocked = 0;
    uint16_t outputPalette15[256] = {};
    uint16_t outputPalette16[256] = {};
    uint32_t outputPalette32[256] = {};
    uint8_t* filterIndexBuffer = nullptr;  // see doubling_filters.cpp
    int dirtyRect[4] = {-1, -1, -1, -1};   // top, bottom, left, right; top -1 = clean
    int presents = 0;                      // presents handed to the host (tests count them)
};
extern VideoOutput videoOutput;

constexpr int fallbackWidth = 384;
constexpr int fallbackHeight = 282;
constexpr int filterRows = 312;
constexpr int filterColumns = 520;

// video_output.cpp
// Fills the list (the three window entries always, then the full-screen
// sizes) and opens the output or, failing that, the fallback. Always 1.
int initVideoOutput(DisplayModeList& list);
int initPrimaryOutput(DisplayModeList& list);
int initFallbackOutput();
// Scales, visible window, margins and buffer size from the sizes and the rotation.
void computeViewport(DisplayMode& mode);
// Stores the three values into mode, recomputes it, makes it the requested
// mode and builds the back buffer and the window shape for it. Always 1.
int setDisplayMode(DisplayMode& mode, int refreshRate, int rotation, int filter);
void presentScreen();
void presentIfDrawn();
void presentDirect3D();
void shutdownVideoOutput();
// The full-screen deactivation protocol (called on every key poll).
void suspendDevice();
void resumeDevice();

// line_blitters.cpp
void buildPixelPalette(const uint8_t rgb[256][3]);
void clearBackBuffer();
// The picture's extent along its own axes (the buffer turned back) and the
// byte steps in the buffer of one pixel along them.
void pictureGeometry(int& width, int& height, long& stepU, long& stepV);
// Back-buffer address of picture pixel (u, v) after rotation, or NULL outside.
uint8_t* pictureAddress(int u, int v);
void blitIndexLine(const uint8_t* pixels, int count, int startX, int frameLine);
void blitRgbLine32(const uint32_t* values, int count, int startX, int frameLine);
void blitRgbLine16(const uint16_t* values, int count, int startX, int frameLine);
void blitRgbLine15(const uint16_t* values, int count, int startX, int frameLine);

// doubling_filters.cpp
void storeFilterLine(const uint8_t* pixels, int count, int startX, int frameLine);
void scaleFilter();
void antialiasFilter();
void releaseFilterBuffer();

// Test hooks: the layer back to its program-start state (no modes, no host,
// no notices, active).
void resetVideoOutputForTest();

// The output layer's front: the mode list, the viewport of a mode, the mode
// switch with its back buffer, the presents, and the full-screen
// deactivation steps. The window system is reached only through VideoHost.
#include "video/video_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds the state that leads from a chosen screen mode to a shown picture. Start-up fills the mode
// list and opens the host's output or sets up the fallback surface; setDisplayMode then works out
// the viewport, copies the mode into videoOutput and builds a back buffer. The presents run the
// doubling filter where one is chosen and hand the buffer to the host. Before that they call
// suspendDevice and resumeDevice, which free or rebuild the buffer as a full-screen program loses
// or regains the active flag. The host has to be set before start-up, because the list is built
// from its answers.
VideoOutput videoOutput;

namespace {

// Only the pointer is kept, so the caller's VideoHost must stay alive while it is set; the notices
// are copied.
const VideoHost* host = nullptr;
VideoNotices notices;
std::atomic<int> activeState{1};

void message(const char* text) {
    if (notices.messageBox) notices.messageBox("Varno", text);
}

int bytesPerPixel(int format) { return format == FormatX8R8G8B8 ? 4 : 2; }

// Can be called without a buffer, since free accepts NULL; shutdownVideoOutput does so after a run
// on the fallback.
void releaseBackBuffer() {
    videoOutput.device.store(0);
    videoOutput.backBufferLocked = 0;
    videoOutput.lockedBits = nullptr;
    std::free(videoOutput.backBuffer);
    videoOutput.backBuffer = nullptr;
    videoOutput.backBufferBytes = 0;
}

// The memory back buffer for the requested mode, black. 0 when it cannot be had.
int createBackBuffer() {
    const DisplayMode& mode = videoOutput.requestedMode;
    if (mode.bufferWidth <= 0 || mode.bufferHeight <= 0) return 0;
    int pitch = mode.bufferWidth * bytesPerPixel(mode.format);
    // A 1920 x 1080 mode at 4 bytes has a pitch of 7,680 and needs 8,294,400 bytes. The 1 GiB
    // limit below keeps the total within the int that stores it.
    int64_t bytes = int64_t(pitch) * mode.bufferHeight;
    if (bytes > (int64_t(1) << 30)) return 0;
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
    if (!buffer) return 0;
    // The old pointer is overwritten without being freed, so callers must come here with device at
    // 0: setDisplayMode releases first and resumeDevice returns early.
    videoOutput.backBuffer = buffer;
    videoOutput.backBufferBytes = int(bytes);
    videoOutput.lockedPitch = pitch;
    videoOutput.device.store(1);
    return 1;
}

// An empty name marks a mode that was never set. Its windowed is 0 too, so without this test it
// would pass for full screen.
int isFullScreen(const DisplayMode& mode) { return !mode.name.length() ? 0 : !mode.windowed; }

void showPicture() {
    // Counted ahead of the host check, so that headless runs count their presents as well.
    videoOutput.presents++;
    if (!host || !host->present) return;
    if (videoOutput.fallback) {
        if (videoOutput.fallbackSurface)
            host->present(reinterpret_cast<const uint8_t*>(videoOutput.fallbackSurface), fallbackWidth * 2,
                          fallbackWidth, fallbackHeight, FormatR5G6B5, 1);
        return;
    }
    const DisplayMode& mode = videoOutput.requestedMode;
    host->present(videoOutput.backBuffer, videoOutput.lockedPitch, mode.bufferWidth, mode.bufferHeight, mode.format,
                  mode.windowed);
}

// Filter pass and unlock, then the picture to the window.
void finishAndShow() {
    if (videoOutput.fallback) {
        videoOutput.fallbackLocked = 0;
        showPicture();
        return;
    }
    // The flag limits the filter to pictures drawn since the last present; showing the same buffer
    // again must not filter it twice.
    if (videoOutput.backBufferLocked) {
        const DisplayMode& mode = videoOutput.requestedMode;
        if (mode.scaleX >= 2) {
            if (mode.filter == FilterScale) scaleFilter();
            if (mode.filter == FilterAntialias) antialiasFilter();
        }
        videoOutput.backBufferLocked = 0;
    }
    showPicture();
}

void appendWindowModes(DisplayModeList& list, int format) {
    for (int factor = 1; factor <= 3; factor++) {
        DisplayMode* mode = new DisplayMode;
        if (factor == 1) {
            mode->name = String("Window");
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "Window %dx", factor);
            mode->name = String(name);
        }
        mode->windowed = 1;
        mode->format = format;
        // The visible part set below is 480 - 96 = 384 pixels by 298 - 16 = 282 lines, so the
        // scaled picture fills the client area with no margins. Factor 2 gives 768 x 564.
        mode->bufferWidth = mode->clientWidth = 384 * factor;
        mode->bufferHeight = mode->clientHeight = 282 * factor;
        mode->firstX = 96;
        mode->lastX = 480;
        mode->firstLine = 16;
        mode->lastLine = 298;
        mode->scaleX = mode->scaleY = factor;
        // A mode the list did not take still belongs to this function and is freed here.
        if (!list.add(mode)) delete mode;
    }
    // A deep copy, so it outlives later changes to the list; shutdownVideoOutput returns to it.
    if (list.count() > 0) videoOutput.defaultWindowMode = *list.at(0);
}

DisplayMode* findFullScreenMode(DisplayModeList& list, int width, int height, int format) {
    for (int i = 0; i < list.count(); i++) {
        DisplayMode* mode = list.at(i);
        if (!mode->windowed && mode->format == format && mode->bufferWidth == width && mode->bufferHeight == height)
            return mode;
    }
    return nullptr;
}

}  // namespace

void setVideoHost(const VideoHost* newHost) { host = newHost; }
void setVideoNotices(const VideoNotices& newNotices) { notices = newNotices; }
void setAppActive(int state) { activeState.store(state ? 1 : 0); }
int appActive() { return activeState.load(); }

int initVideoOutput(DisplayModeList& list) {
    if (!initPrimaryOutput(list)) initFallbackOutput();
    return 1;
}

int initPrimaryOutput(DisplayModeList& list) {
    list.clear();
    int format = host && host->desktopFormat ? host->desktopFormat() : FormatX8R8G8B8;
    // Other answers are replaced because bytesPerPixel would count 2 bytes for anything that is
    // not X8R8G8B8.
    if (format != FormatX8R8G8B8 && format != FormatR5G6B5 && format != FormatX1R5G5B5) format = FormatX8R8G8B8;
    // The three window entries are always there, so the Display always has a
    // mode 0, also when the output cannot be opened.
    appendWindowModes(list, format);
    if (host && host->openOutput && !host->openOutput()) {
        message("Direct3D Init FAILED - No Windowed Mode");
        return 0;
    }
    videoOutput.opened = 1;
    if (!host || !host->listScreenModes) return 1;
    enum { capacity = 512 };
    ScreenModeInfo* modes = new ScreenModeInfo[capacity];
    int count = host->listScreenModes(modes, capacity);
    // Keeps the loops inside the array should the host report more modes than it was given room
    // for.
    if (count > capacity) count = capacity;
    static const int formatOrder[3] = {FormatX8R8G8B8, FormatX1R5G5B5, FormatR5G6B5};
    // Going through the formats on the outside sorts the entries 32, 15, then 16 bits, each group
    // in the host's order.
    for (int f = 0; f < 3; f++) {
        for (int i = 0; i < count; i++) {
            const ScreenModeInfo& info = modes[i];
            if (info.format != formatOrder[f] || info.width <= 0 || info.height <= 0) continue;
            // Repeated sizes become one entry with several rates: 800 x 600 at 60 and at 75 Hz is
            // listed once with both.
            if (DisplayMode* known = findFullScreenMode(list, info.width, info.height, info.format)) {
                known->refreshRates.add(new int(info.refreshRate));
                continue;
            }
            DisplayMode* mode = new DisplayMode;
            char name[48];
            std::snprintf(name, sizeof name, "%dx%dx%d", info.width, info.height,
                          f == 0 ? 32 : f == 1 ? 15 : 16);
            mode->name = String(name);
            mode->windowed = 0;
            mode->format = info.format;
            mode->bufferWidth = info.width;
            mode->bufferHeight = info.height;
            // Needs the buffer size set above. The rotation is still 0 here, so nothing is turned.
            computeViewport(*mode);
            mode->refreshRates.add(new int(info.refreshRate));
            if (!list.add(mode)) delete mode;
        }
    }
    delete[] modes;
    return 1;
}

int initFallbackOutput() {
    // Set before the allocation and kept when it fails; presents are then still counted, but the
    // host gets no picture.
    videoOutput.fallback = 1;
    videoOutput.fallbackSurface =
        static_cast<uint16_t*>(std::calloc(size_t(fallbackWidth) * fallbackHeight, sizeof(uint16_t)));
    if (!videoOutput.fallbackSurface) {
        message("DirectDraw Init FAILED - CreateSurface Back");
        return 0;
    }
    // The zeroed surface is black, so the window shows something defined before the first frame.
    showPicture();
    return 1;
}

// How many times the picture's size goes into the client side: 1 below
// twice, 3 from three times (where allowed), else 2.
static int fitScale(int size, int picture, bool threeAllowed) {
    // For picture width 320, a size of 639 gives 1, 800 gives 2 and 1024 gives 3.
    if (size < 2 * picture) return 1;
    return threeAllowed && size >= 3 * picture ? 3 : 2;
}

void computeViewport(DisplayMode& mode) {
    // Wraps any value into the four quarter turns: 5 becomes 1 and -1 becomes 3.
    mode.rotation &= 3;
    bool turned = mode.rotation == Rotation90 || mode.rotation == Rotation270;
    // c and e are the available width and height along the picture's own axes, so the steps below
    // need not know about the rotation.
    int c, e;
    if (mode.windowed) {
        c = mode.clientWidth;
        e = mode.clientHeight;
    } else {
        c = turned ? mode.bufferHeight : mode.bufferWidth;
        e = turned ? mode.bufferWidth : mode.bufferHeight;
    }
    mode.scaleX = fitScale(c, 320, true);
    // Widens the 320-pixel text area evenly on both sides. For 800 x 600, scaleX is 2 and d is
    // (400 - 320) / 2 = 40, which gives pixels 88 to 488, just within the limits.
    int d = (c / mode.scaleX - 320) / 2;
    mode.firstX = 128 - d;
    mode.lastX = 448 + d;
    if (mode.firstX < 88) mode.firstX = 88;
    if (mode.lastX > 488) mode.lastX = 488;
    // Three times the height is allowed only with three times the width.
    mode.scaleY = fitScale(e, 200, mode.scaleX == 3);
    int f = (e / mode.scaleY - 200) / 2;
    mode.firstLine = 51 - f;
    mode.lastLine = 251 + f;
    if (mode.firstLine < 16) {
        // Lines that do not fit above are added below. For 800 x 600, f is 50 and the range 1 to
        // 301 moves to 16 to 316, then is cut to 298.
        mode.lastLine += 16 - mode.firstLine;
        mode.firstLine = 16;
    }
    if (mode.lastLine > 298) mode.lastLine = 298;
    // Centres what is left over: 800 x 600 gets marginX 0 and marginY (600 - 282 * 2) / 2 = 18.
    mode.marginX = (c - (mode.lastX - mode.firstX) * mode.scaleX) / 2;
    mode.marginY = (e - (mode.lastLine - mode.firstLine) * mode.scaleY) / 2;
    if (mode.windowed) {
        mode.bufferWidth = turned ? mode.clientHeight : mode.clientWidth;
        mode.bufferHeight = turned ? mode.clientWidth : mode.clientHeight;
    } else {
        // Undoes the swap made when c and e were read, so a full-screen buffer keeps its size
        // however often this runs on the same mode.
        mode.bufferWidth = turned ? e : c;
        mode.bufferHeight = turned ? c : e;
    }
}

int setDisplayMode(DisplayMode& mode, int refreshRate, int rotation, int filter) {
    mode.filter = filter;
    mode.rotation = rotation;
    mode.refreshRate = refreshRate;
    computeViewport(mode);
    // The copy is what gets drawn and shown from here on; later changes to the caller's mode take
    // effect only through another call.
    videoOutput.requestedMode = mode;
    videoOutput.dirtyRect[0] = -1;
    if (videoOutput.fallback) return 1;
    int hadDevice = videoOutput.device.load();
    // The window's place is saved only when coming from a window or from no device. Between two
    // full-screen modes it would be replaced by the full-screen position. Both flags need the old
    // activeMode and so precede its update.
    int saveWindowPlace = !mode.windowed && (!hadDevice || !isFullScreen(videoOutput.activeMode));
    int restoreWindowPlace = mode.windowed && isFullScreen(videoOutput.activeMode);
    if (hadDevice) releaseBackBuffer();
    videoOutput.activeMode = videoOutput.requestedMode;
    int shown = 1;
    if (host && host->applyMode) shown = host->applyMode(videoOutput.requestedMode, saveWindowPlace, restoreWindowPlace);
    if (mode.windowed) {
        char text[32];
        std::snprintf(text, sizeof text, "%d x %d", mode.bufferWidth, mode.bufferHeight);
        if (notices.statusText) notices.statusText(text);
    }
    // A full-screen mode the screen cannot take stays without a buffer; the
    // next key poll tries again (resumeDevice).
    if (!shown && !mode.windowed) return 1;
    if (!createBackBuffer()) message("Direct3D Init FAILED - CreateDevice D3DERR_OUTOFVIDEOMEMORY");
    return 1;
}

void presentScreen() {
    // At most one of the two calls acts, depending on the active flag. The device is tested
    // afterwards because either may have changed it.
    suspendDevice();
    resumeDevice();
    if (!appActive()) return;
    if (!videoOutput.device.load() && !videoOutput.fallback) return;
    finishAndShow();
}

void presentIfDrawn() {
    suspendDevice();
    resumeDevice();
    if (!appActive()) return;
    if (videoOutput.fallback) {
        finishAndShow();
        return;
    }
    if (!videoOutput.device.load() || !videoOutput.drawnSincePresent) return;
    // Cleared only once the picture is about to be shown, so drawing done while the program is
    // inactive stays pending.
    videoOutput.drawnSincePresent = 0;
    finishAndShow();
}

// With the fallback this presents through it too, so a Display paced by the
// screen (UPDATEMODE 1, SYNCRATE 1 or 2) still shows its frames there.
void presentDirect3D() { presentScreen(); }

void suspendDevice() {
    if (appActive() || !isFullScreen(videoOutput.requestedMode) || !videoOutput.device.load())
        return;
    // Sets device to 0, which makes later calls return at once, so the window is minimised once
    // per deactivation.
    releaseBackBuffer();
    if (host && host->minimizeWindow) host->minimizeWindow(1);
}

void resumeDevice() {
    if (!appActive() || videoOutput.fallback || !isFullScreen(videoOutput.requestedMode) ||
        videoOutput.device.load())
        return;
    if (host && host->minimizeWindow) host->minimizeWindow(0);
    // On failure device stays 0 and the next call tries again. The saved window place is left
    // alone, hence the two zeros.
    if (host && host->applyMode && !host->applyMode(videoOutput.requestedMode, 0, 0)) return;
    createBackBuffer();
}

void shutdownVideoOutput() {
    if (videoOutput.fallback) {
        std::free(videoOutput.fallbackSurface);
        videoOutput.fallbackSurface = nullptr;
        videoOutput.fallback = 0;
    }
    if (videoOutput.device.load() && videoOutput.activeMode.windowed && videoOutput.defaultWindowMode.name.length()) {
        // Works on a copy because setDisplayMode writes rotation, filter and sizes into its
        // argument.
        DisplayMode window = videoOutput.defaultWindowMode;
        setDisplayMode(window, 0, 0, 0);
    }
    // Leaves full screen and gives the window its former place back. It has to run before
    // activeMode is reset below, which would make the test fail.
    if (isFullScreen(videoOutput.activeMode) && host && host->applyMode)
        host->applyMode(videoOutput.defaultWindowMode, 0, 1);
    releaseBackBuffer();
    releaseFilterBuffer();
    videoOutput.opened = 0;
    videoOutput.activeMode = DisplayMode();
    videoOutput.requestedMode = DisplayMode();
}

void resetVideoOutputForTest() {
    // Comes before the host is dropped, since shutting down may still need it to reshape the
    // window.
    shutdownVideoOutput();
    host = nullptr;
    notices = VideoNotices();
    setAppActive(1);
    videoOutput.drawnSincePresent = 0;
    videoOutput.presents = 0;
    videoOutput.defaultWindowMode = DisplayMode();
    std::memset(videoOutput.outputPalette15, 0, sizeof videoOutput.outputPalette15);
    std::memset(videoOutput.outputPalette16, 0, sizeof videoOutput.outputPalette16);
    std::memset(videoOutput.outputPalette32, 0, sizeof videoOutput.outputPalette32);
}

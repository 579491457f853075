// The Display's frame path: construction and mode switch, the line
// renderers, presenting and the two update modes' pacing.
#include "video/display.h"

#include <cstdlib>
#include <cstring>

#include "foundation/frame_timer.h"
#include "video/avi_writer.h"
#include "video/palettes.h"
#include "video/record/screen_record.h"

namespace {

// Takes raster lines from the screen record, or from the frame buffer while grabbed is set, and
// draws those inside the mode's window. renderAndPace drives a frame: it sets currentLine from the
// record, renders through the mode's renderLines callback, presents once the frame count has moved
// and holds to the host tick where the update mode asks for it. currentLine is the cursor the
// renderers share, and lastPresentedFrame stops presentIfNewFrame from showing a frame twice.
// Construction and mode switch both install the mode before they clear the screen and set the
// palette.
int inWindow(const DisplayMode& mode, int y) { return y >= mode.firstLine && y < mode.lastLine; }

}  // namespace

Display::Display(int screenMode, const DisplayMachine& link, const VideoSettings& settings, LogSink log)
    : machine(link), videoSettings(settings) {
    construct(screenMode, log);
}

void Display::construct(int screenMode, LogSink log) {
    initVideoOutput(modes);
    // The output layer lists the modes; the Display's own renderers go in.
    for (int i = 0; i < modes.count(); i++) {
        DisplayMode& m = *modes.at(i);
        m.renderLines = renderLines;
        m.blitStrip = blitTextStrip;
        // Each instantiation fixes the pixel type, so the format is tested here once and not per
        // frame. Formats other than the two 16-bit ones get the 32-bit path.
        m.renderLinesPal = m.format == FormatR5G6B5     ? renderLinesPalRgb<uint16_t, renderPalLine16, blitRgbLine16>
                           : m.format == FormatX1R5G5B5 ? renderLinesPalRgb<uint16_t, renderPalLine15, blitRgbLine15>
                                                        : renderLinesPalRgb<uint32_t, renderPalLine32, blitRgbLine32>;
    }
    if (screenMode < 0 || screenMode >= modes.count()) screenMode = 0;
    modeIndex = screenMode;
    filter = videoSettings.SCREENFILTER;
    log("Config - Screenmode: ");
    log(mode().name.c_str());
    log("\n");
    installMode(modeIndex);
    takePalFactors();
    buildPalPalette();
    // calloc zeroes the buffers, so a row not yet rendered converts as index 0. A failed
    // allocation leaves a null pointer, which the renderers test for.
    indexWork = static_cast<uint8_t*>(std::calloc(size_t(workRows) * workStride, 1));
    // Four bytes per pixel fit the widest format; the 16-bit and index paths fill only the front
    // part.
    colourWork = static_cast<uint8_t*>(std::calloc(size_t(workRows) * workStride, 4));
    frameBuffer = static_cast<uint8_t*>(std::calloc(size_t(frameBufferWidth) * frameBufferLines, 1));
    setPaletteByMode();
    clearScreen();
    paletteDirty = 1;
    currentLine = 0;
    // Counts the current frame as already presented, so the first present waits until the record
    // has finished another.
    lastPresentedFrame = framesRendered();
    grabbed = 0;
}

Display::~Display() {
    std::free(frameBuffer);
    std::free(indexWork);
    std::free(colourWork);
    shutdownVideoOutput();
    modes.clear();
}

// Sizes, the refresh rate and the output of mode index (steps shared by the
// constructor and the switch).
void Display::installMode(int index) {
    DisplayMode& chosen = *modes.at(index);
    const VideoSettings& c = videoSettings;
    outputWidth = chosen.bufferWidth;
    outputHeight = chosen.bufferHeight;
    // A rate index past the mode's list (window modes have none) means the
    // default rate.
    refreshRate = 0;
    // -1 takes REFRESHCUSTOM as it stands. Otherwise the setting counts from 1, so 1 reads list
    // entry 0.
    if (c.REFRESHRATE == -1) {
        refreshRate = c.REFRESHCUSTOM;
    } else if (c.REFRESHRATE >= 1 && c.REFRESHRATE <= chosen.refreshRates.count()) {
        refreshRate = *chosen.refreshRates.at(c.REFRESHRATE - 1);
    }
    setDisplayMode(chosen, refreshRate, c.SCREENROTATE, filter);
    // Taken again so that the sizes match the mode as setDisplayMode leaves it.
    outputWidth = chosen.bufferWidth;
    outputHeight = chosen.bufferHeight;
}

int Display::setScreenMode(int index) {
    if (index < 0 || index >= modes.count()) index = 0;
    modeIndex = index;
    filter = videoSettings.SCREENFILTER;
    installMode(index);
    clearScreen();
    setPaletteByMode();
    paletteDirty = 1;
    currentLine = 0;
    lastPresentedFrame = framesRendered();
    return lastPresentedFrame;
}

int Display::recordLine() const { return machine.record ? int(machine.record->screenRaster) : 0; }
int Display::linesFrame() const { return machine.record ? int(machine.record->linesFrame) : 312; }
int Display::pixelsLine() const { return machine.record ? int(machine.record->pixelsLine) : 504; }
int Display::framesRendered() const { return machine.record ? machine.record->framesRendered() : 0; }

// The wrap to 0 is also the signal for a complete frame, which renderLinesPalPath and
// renderAndPace test for.
void Display::advanceLine() {
    currentLine++;
    if (currentLine >= linesFrame()) currentLine = 0;
}

void Display::clearScreen() { clearBackBuffer(); }

void Display::renderLines(Display& d, int count) {
    const DisplayMode& m = d.mode();
    if (d.videoSettings.PALETTEMODE == 1) {
        // With these two filters the rows go out through blitIndexLine as pair indexes; otherwise
        // the renderer chosen for the mode's pixel format runs.
        if (d.filter == FilterScale || d.filter == FilterAntialias)
            renderLinesPalIndexed(d, count);
        else if (m.renderLinesPal)
            m.renderLinesPal(d, count);
        return;
    }
    int width = m.lastX - m.firstX;
    int lines = d.linesFrame();
    for (int i = 0; i < count; i++) {
        int y = d.currentLine;
        int target = inWindow(m, y) ? y : inWindow(m, y + lines) ? y + lines : -1;
        if (d.grabbed) {
            if (target >= 0 && d.frameBuffer)
                blitIndexLine(d.frameBuffer + y * d.pixelsLine() + m.firstX, width, m.firstX, target);
        } else if (d.machine.record) {
            // Called for hidden lines too, so the replay keeps going through the whole frame.
            if (d.videoSettings.HARDSIDMODE == 2 && d.links.replayHardSidWrites) d.links.replayHardSidWrites();
            if (target >= 0) {
                PixelByte* line = d.machine.record->renderLine();
                blitIndexLine(line + m.firstX, width, m.firstX, target);
            } else {
                // renderLine takes no line number, so a hidden line must be skipped in the record
                // to keep it in step with currentLine.
                d.machine.record->skipLine();
            }
        }
        d.advanceLine();
    }
}

// The PALETTEMODE 1 paths: the visible lines gather in the index work buffer
// and the whole window is converted once the frame is complete.
template <class Convert>
void Display::renderLinesPalPath(int count, Convert convert) {
    const DisplayMode& m = mode();
    int width = m.lastX - m.firstX;
    // A wider window is cut to the row length, so one line's copy cannot spill into the next row.
    if (width > workStride) width = workStride;
    int lines = linesFrame();
    for (int i = 0; i < count; i++) {
        int y = currentLine;
        int target = inWindow(m, y) ? y : inWindow(m, y + lines) ? y + lines : -1;
        // Rows count from the top of the window: with firstLine 20, a wrapped target of 317 is row
        // 297. The copy below drops rows outside the buffer.
        int row = target - m.firstLine;
        const uint8_t* source = nullptr;
        if (grabbed) {
            if (target >= 0 && frameBuffer) source = frameBuffer + y * pixelsLine() + m.firstX;
        } else if (machine.record) {
            if (videoSettings.HARDSIDMODE == 2 && links.replayHardSidWrites) links.replayHardSidWrites();
            if (target >= 0)
                source = machine.record->renderLine() + m.firstX;
            else
                machine.record->skipLine();
        }
        if (source && indexWork && row >= 0 && row < workRows) std::memcpy(indexWork + row * workStride, source, width);
        advanceLine();
        // Tested after the advance, so the frame's last line is already in the buffer when the
        // conversion starts.
        if (currentLine == 0 && indexWork && colourWork) {
            int rows = m.lastLine - m.firstLine;
            if (rows > workRows) rows = workRows;
            convert(width, rows);
        }
    }
}

template <class Pixel, Display::PalLineRenderer<Pixel> renderPal, Display::RgbLineBlitter<Pixel> blitRgb>
void Display::renderLinesPalRgb(Display& d, int count) {
    d.renderLinesPalPath(count, [&d](int width, int rows) {
        const DisplayMode& m = d.mode();
        Pixel* out = reinterpret_cast<Pixel*>(d.colourWork);
        // Both strides are in elements: the output one counts Pixels, not bytes, as out + r *
        // workStride does below.
        renderPal(d.indexWork, workStride, out, workStride, width, rows);
        for (int r = 0; r < rows; r++) blitRgb(out + r * workStride, width, m.firstX, m.firstLine + r);
    });
}

void Display::renderLinesPalIndexed(Display& d, int count) {
    d.renderLinesPalPath(count, [&d](int width, int rows) {
        const DisplayMode& m = d.mode();
        renderPairIndexLines(d.indexWork, workStride, d.colourWork, workStride, width, rows);
        for (int r = 0; r < rows; r++) blitIndexLine(d.colourWork + r * workStride, width, m.firstX, m.firstLine + r);
    });
}

void Display::blitTextStrip(Display&, const uint8_t* strip, int textRow) {
    for (int r = 0; r < 8; r++) blitIndexLine(strip + r * 320, 320, 128, textRow + 51 + r);
}

void Display::renderRest() {
    int remaining = linesFrame() - currentLine;
    if (remaining > 0) mode().renderLines(*this, remaining);
}

void Display::redrawFrame() {
    currentLine = 0;
    mode().renderLines(*this, linesFrame());
    // Presents without looking at the frame count, so a paused or grabbed picture can be shown
    // again.
    presentScreen();
}

void Display::finishFrame() {
    currentLine = recordLine();
    renderRest();
    presentIfNewFrame();
}

void Display::presentIfNewFrame() {
    int frames = framesRendered();
    if (frames == lastPresentedFrame) return;
    lastPresentedFrame = frames;
    if (links.drawTimedMessage) links.drawTimedMessage();
    drawStatusRows();
    // These are the cases in which renderAndPace does no tick wait of its own.
    if (updateMode == UpdateFrame && (syncRate == SyncScreen || syncRate == SyncUnlimited))
        presentDirect3D();
    else
        presentScreen();
    // Sets the palette once more after the first present that follows construction or a mode
    // switch.
    if (paletteDirty) {
        paletteDirty = 0;
        setPaletteByMode();
    }
}

// Waits for the frame tick to move on from tick: one sleep to the deadline,
// then short sleeps instead of a busy spin.
void Display::waitWhileTick(int tick) {
    while (FrameTimer::frameTick() == tick) {
        FrameTimer::waitNextFrame(tick);
        if (FrameTimer::frameTick() != tick) break;
        sleepMilliseconds(1);
    }
}

void Display::renderAndPace(int previousTick) {
    // Lines must come from the live record here, not from a frame grabbed earlier.
    grabbed = 0;
    currentLine = recordLine();
    // Read once up front: a recording opened during this call gets its first frame from the next
    // one.
    int aviOpen = isAviRecording();
    if (updateMode == UpdateFrame) {
        if (skipFrames >= 0) {
            skipCounter++;
            // With skipFrames 2 the counter passes 1 and 2 undrawn and draws at 3, so every third
            // call renders. The tick wait and the AVI frame below still happen on skipped calls.
            if (skipCounter > skipFrames) {
                skipCounter = 0;
                renderRest();
                presentIfNewFrame();
            }
        } else {
            // Negative values repeat the render: -1 gives 2 passes, -3 and below give 4.
            int passes = 1 - (skipFrames < -3 ? -3 : skipFrames);
            for (int pass = 0; pass < passes; pass++) {
                currentLine = recordLine();
                renderRest();
                presentIfNewFrame();
            }
        }
        if (syncRate == Sync50Hz) waitWhileTick(previousTick);
        if (aviOpen) addAviFrame();
        return;
    }
    int lines = linesFrame();
    int chunk = 52;
    int first = lines - currentLine < chunk ? lines - currentLine : chunk;
    mode().renderLines(*this, first);
    int presented = 0;
    for (;;) {
        // The host tick has moved on, so the lines still left are not drawn in this call.
        if (FrameTimer::frameTick() != previousTick) break;
        if (currentLine == 0) {
            presentIfNewFrame();
            presented = 1;
            // The replay has to go on during the wait, so this branch polls the tick itself and
            // does not use waitWhileTick.
            if (videoSettings.HARDSIDMODE == 2 && links.replayHardSidWrites) {
                while (FrameTimer::frameTick() == previousTick) {
                    // Short sleeps, never a bare spin: 1 to 3 ms as the card
                    // asks, else 1 ms.
                    int ms = links.replayHardSidWrites();
                    sleepMilliseconds(ms >= 1 && ms <= 3 ? ms : 1);
                }
            } else {
                waitWhileTick(previousTick);
            }
            break;
        }
        // Smaller chunks check the tick more often as the frame goes on: 52, 39, 30, 23, 18, 14,
        // then 12 from there on.
        chunk -= chunk / 4;
        if (chunk < 12) chunk = 12;
        int next = lines - currentLine < chunk ? lines - currentLine : chunk;
        mode().renderLines(*this, next);
    }
    if (aviOpen) addAviFrame();
    // Reached when the tick ended the loop; it still shows a frame whose last line was drawn just
    // before.
    if (!presented) presentIfNewFrame();
}

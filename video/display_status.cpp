// The status rows on the overlay screen: the speedometer, the 1541 row and
// the C2N row (the last two share a row; the one drawn last wins).
#include <cstdio>

#include "foundation/frame_timer.h"
#include "video/display.h"
#include "video/record/screen_record.h"
#include "video/text_screen.h"

namespace {

// The colours are set before the clear and stay set afterwards, so the prints that follow use them
// until they choose others.
void clearRow(TextScreen& screen, int row, int background, int foreground) {
    screen.setBackground(background);
    screen.setForeground(foreground);
    screen.clearRect(0, row, 40, 1);
}

}  // namespace

void Display::drawStatusRows() {
    TextScreen* overlay = links.overlay;
    if (!overlay) return;
    const VideoSettings& c = videoSettings;
    int tick = FrameTimer::frameTick();
    if (speedometerOn) {
        int lines = linesFrame();
        int frames = framesRendered();
        speedFrameSum += (frames - speedLastFrames) * lines + currentLine - speedLastLine;
        speedLastFrames = frames;
        speedLastLine = currentLine;
        int ticks = tick - speedLastTick;
        // The figures are renewed after 50 ticks, or at once if the tick counter has gone
        // backwards; in that case the time is taken as one second.
        if (ticks >= 50 || ticks < 0) {
            double cyclesPerFrame = machine.cyclesPerFrame ? machine.cyclesPerFrame() : 19656;
            double rate = (machine.clockRate ? machine.clockRate() : 985248.0) / cyclesPerFrame;
            // Ticks are converted at the machine's own frame rate. With the default values the
            // rate is about 50.12 frames a second, so 50 ticks count as about 0.998 seconds.
            double seconds = ticks > 0 ? ticks / rate : 1.0;
            unsigned machineFrames = machine.frameCount ? machine.frameCount() : 0;
            int cycle = machine.currentCycle ? machine.currentCycle() : 0;
            // The cycle difference may be negative: 50 frames on, at cycle 100 after 300, gives 50
            // * 19656 - 200 = 982600 cycles.
            double emulated = cyclesPerFrame * double(machineFrames - speedLastMachineFrames) + cycle - speedLastCycle;
            // Emulated frames per second as a percentage of the nominal rate: 50 frames in 50
            // ticks give 100.
            int speed = int((emulated / cyclesPerFrame / seconds) / (rate / 100.0));
            int fps = int(double(speedFrameSum) / lines / seconds);
            char text[16];
            clearRow(*overlay, 0, c.MENUCOLOR0, c.MENUCOLOR1);
            overlay->print("Speed:", 0, 0, 40);
            overlay->print("Frames/s:", 20, 0, 40);
            overlay->setForeground(c.MENUCOLOR2);
            std::snprintf(text, sizeof text, "%d %%", speed);
            overlay->print(text, 7, 0, 12);
            std::snprintf(text, sizeof text, "%d", fps);
            overlay->print(text, 30, 0, 10);
            speedFrameSum = 0;
            speedLastTick = tick;
            speedLastMachineFrames = machineFrames;
            speedLastCycle = cycle;
        }
        overlay->renderRows(0, 1);
    }
    int row = speedometerOn ? 1 : 0;
    // The row's text changes at most every second tick, but renderRows below still runs on each
    // call while the row is shown.
    bool redraw = tick - statusLastTick >= 2 || tick < statusLastTick;
    bool drew = false;
    if (driveStatusOn && links.driveCount) {
        int drives = links.driveCount();
        bool awake = false;
        // One active drive is enough to show the row, and without a driveInactive link every drive
        // counts as active.
        for (int j = 0; j < drives; j++)
            if (!links.driveInactive || !links.driveInactive(j)) awake = true;
        if (awake) {
            if (redraw) {
                clearRow(*overlay, row, c.MENUCOLOR0, c.MENUCOLOR2);
                // The separators stand between the fields: head letters at columns 0, 2, 4 and 6,
                // track numbers from 9, 14, 19 and 24. That leaves room for four drives.
                static const int bars[7] = {1, 3, 5, 8, 13, 18, 23};
                for (int column : bars) overlay->putCell(66, column, row);
                for (int j = 0; j < drives && j < 4; j++) {
                    char text[16];
                    int halfTrack = links.driveHalfTrack ? links.driveHalfTrack(j) : 36;
                    // Two half-tracks share a number, counted from 1: 0 and 1 show 1, 34 shows 18.
                    std::snprintf(text, sizeof text, "%d", halfTrack / 2 + 1);
                    overlay->setBackground(c.MENUCOLOR0);
                    overlay->setForeground(c.MENUCOLOR1);
                    overlay->print(text, 5 * j + 9, row, 3);
                    int headMode = links.driveHeadMode ? links.driveHeadMode(j) : 2;
                    int led = links.driveLed ? links.driveLed(j) : 0;
                    overlay->setBackground(led ? 2 : c.MENUCOLOR0);
                    overlay->print(headMode == 0 ? "R" : headMode == 1 ? "W" : " ", 2 * j, row, 1);
                }
                drew = true;
            }
            overlay->renderRows(row, 1);
        }
    }
    if (tapeStatusOn && links.tapeMotorOn && links.tapeMotorOn()) {
        if (redraw) {
            clearRow(*overlay, row, c.MENUCOLOR0, c.MENUCOLOR1);
            overlay->print("C2N:", 0, row, 4);
            char text[16];
            std::snprintf(text, sizeof text, "%d", links.tapeCounter ? links.tapeCounter() : 0);
            overlay->setForeground(c.MENUCOLOR2);
            overlay->print(text, 5, row, 12);
            drew = true;
        }
        overlay->renderRows(row, 1);
    }
    // Set only after both rows, so that the drive and tape parts act on the same redraw decision.
    if (drew) statusLastTick = tick;
}

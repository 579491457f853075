// The Joystick and JoyAdapter Calibration pages: the stick's live position
// in a box of 10 x 10 cells with the dead zone the four triggers leave, the
// directions and buttons the input handler would report, the triggers, and
// a restart of the range learning. The two pages differ only in where the
// sample comes from and in showing two or three buttons.
#include <algorithm>

#include "menu/menu_handler.h"

namespace {

const MenuItem calibrationItems[] = {
    {2, 3, "Joystick Device", "", {}, 0},
    {3, 4, "Up trigger", "", {}, 0},
    {3, 5, "Down trigger", "", {}, 0},
    {3, 6, "Left trigger", "", {}, 0},
    {3, 7, "Right trigger", "", {}, 0},
    {2, 9, "Reset", "", {}, 0},
};
constexpr int calibrationCount = int(sizeof calibrationItems / sizeof calibrationItems[0]);
// The box's cells: columns 5-14, rows 11-20.
constexpr int boxColumn = 5, boxRow = 11, boxSize = 10;

// Each trigger row: the value it edits and its range on this page.
struct Trigger {
    CalibrationValue value;
    int lowest, highest;
};
constexpr Trigger triggers[4] = {{CalibrationValue::UpY, 0, 50}, {CalibrationValue::DownY, 50, 100},
                                 {CalibrationValue::UpX, 0, 50}, {CalibrationValue::DownX, 50, 100}};

// Which page runs: the adapter reads both sticks of PC joystick 1.
int adapterPage = 0;

void takeSample(MenuHandler& m) {
    MenuDeviceLinks& devices = m.links.devices();
    JoystickSample sample;
    if (!adapterPage) {
        sample = devices.readJoystick(m.calibrationJoystick + 1, 0);
    } else {
        sample = devices.readJoystick(1, 1);
        if (m.calibrationJoystick == 1) {
            sample.x = sample.r;
            sample.y = sample.z;
            sample.button[0] = sample.button[2];
            sample.button[1] = sample.button[3];
            sample.r = sample.z = 0;
        }
        sample.button[2] = sample.button[3] = 0;
    }
    m.calibrationSample = sample;
    devices.calibrateJoystick(sample, m.calibrationJoystick);
}

// A cell of the box for a position in the learned range; outside the range
// (a stick that went away after it was learned) the marker stays on the
// box's edge.
int markerCell(int value, int minimum, int maximum) {
    if (minimum == -1 || maximum == -1 || minimum == maximum) return 0;
    return std::clamp(int((int64_t(value) - minimum) * boxSize / (int64_t(maximum) - minimum)), 0, boxSize);
}

void paintCalibrationValues(MenuHandler& m) {
    MenuDeviceLinks& devices = m.links.devices();
    TextScreen& screen = *m.textScreen;
    const int set = m.calibrationJoystick;
    auto value = [&](CalibrationValue v) { return devices.calibration(set, v); };
    m.paintValue(3, String(set + 1).c_str());
    for (int t = 0; t < 4; t++) m.paintValue(4 + t, (String(value(triggers[t].value)) + String(" %")).c_str());

    screen.setBackground(m.colour(2));
    screen.clearRect(boxColumn, boxRow, boxSize, boxSize);
    // The dead zone, from triggers that a hand-edited file may hold at any
    // value: only cells inside the box.
    auto zoneCell = [](int percent) { return std::clamp(percent / 10, 0, boxSize); };
    const int left = zoneCell(value(CalibrationValue::UpX)), right = zoneCell(value(CalibrationValue::DownX));
    const int top = zoneCell(value(CalibrationValue::UpY)), bottom = zoneCell(value(CalibrationValue::DownY));
    screen.setBackground(m.colour(0));
    if (right > left && bottom > top) screen.clearRect(boxColumn + left, boxRow + top, right - left, bottom - top);

    const JoystickSample& sample = m.calibrationSample;
    const int px = markerCell(sample.x, value(CalibrationValue::MinX), value(CalibrationValue::MaxX));
    const int py = markerCell(sample.y, value(CalibrationValue::MinY), value(CalibrationValue::MaxY));
    // The marker: its code in MENUCOLOR1 over the cell's own background.
    const int markerCell = (boxRow + py) * TextScreen::columns + boxColumn + px;
    screen.code[markerCell] = 0x5B;
    screen.foreground[markerCell] = m.colour(1) & 15;
    m.restoreColours();
    // The frame: codes only, over whatever colours the cells have.
    auto frameCell = [&](int code, int column, int row) { screen.code[row * TextScreen::columns + column] = code; };
    for (int i = 0; i < boxSize; i++) {
        frameCell(0x62, boxColumn + i, boxRow - 1);
        frameCell(0xE2, boxColumn + i, boxRow + boxSize);
        frameCell(0xE1, boxColumn - 1, boxRow + i);
        frameCell(0x61, boxColumn + boxSize, boxRow + i);
    }
    frameCell(0x6C, boxColumn - 1, boxRow - 1);
    frameCell(0x7B, boxColumn + boxSize, boxRow - 1);
    frameCell(0x7C, boxColumn - 1, boxRow + boxSize);
    frameCell(0x7E, boxColumn + boxSize, boxRow + boxSize);

    const int bits = devices.joystickDirection(sample, set);
    auto lit = [&](const char* text, int row, int on) {
        screen.setForeground(m.colour(on ? 1 : 2));
        m.printOnRow(text, 23, row);
    };
    lit("Up", 12, bits & 1);
    lit("Down", 13, bits & 2);
    lit("Left", 14, bits & 4);
    lit("Right", 15, bits & 8);
    lit("Button 1", 17, sample.button[0]);
    lit("Button 2", 18, sample.button[1]);
    if (!adapterPage) lit("Button 3", 19, sample.button[2]);
    m.restoreColours();
    if (m.selectedRow == 0) m.paintHints(23, "F1=Next", "F2=Previous");
    else if (m.selectedRow <= 4) m.paintHints(23, "F1=Plus 1", "F2=Minus 1");
    else m.paintHints(23, "F1=Control");
}

unsigned sampleTick = 0;

int actCalibration(MenuHandler& m, MenuPass& pass) {
    const unsigned now = m.links.tick();
    if (now != sampleTick) {
        sampleTick = now;
        takeSample(m);
        pass.repaint = 1;
    }
    MenuDeviceLinks& devices = m.links.devices();
    const int item = m.selectedRow, set = m.calibrationJoystick;
    const int forward = pass.first(), back = pass.second();
    if (!(forward || back)) return MenuPage::KeepOpen;
    if (item == 0) {
        m.calibrationJoystick ^= 1;
    } else if (item <= 4) {
        const Trigger& t = triggers[item - 1];
        int& value = devices.calibration(set, t.value);
        value = std::clamp(value + (forward ? 1 : -1), t.lowest, t.highest);
    } else if (forward) {
        for (CalibrationValue v : {CalibrationValue::MinX, CalibrationValue::MaxX, CalibrationValue::MinY,
                                   CalibrationValue::MaxY})
            devices.calibration(set, v) = -1;
    }
    return MenuPage::KeepOpen;
}

int runCalibration(MenuHandler& m, int adapter) {
    adapterPage = adapter;
    takeSample(m);
    sampleTick = m.links.tick();
    MenuPage page{adapter ? MenuPageId::AdapterCalibration : MenuPageId::JoystickCalibration,
                  adapter ? "JoyAdapter Calibration" : "Joystick Calibration", calibrationItems, calibrationCount};
    // Never changed: both pages open on "Joystick Device".
    static int firstRow = 0;
    page.remembered = &firstRow;
    page.paintValues = paintCalibrationValues;
    page.ownAltLetter = 'I';
    page.act = actCalibration;
    return m.runPage(page);
}

}  // namespace

int MenuHandler::runJoystickCalibrationPage() { return runCalibration(*this, 0); }
int MenuHandler::runJoyAdapterCalibrationPage() { return runCalibration(*this, 1); }

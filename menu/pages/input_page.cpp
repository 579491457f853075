// The Input page: the device in each control port and where it takes its
// input from on the PC, swapping the ports, and the pages that calibrate
// joysticks and define key sets, special buttons and the keyboard map. The
// settings go straight into the configuration, which the input handler
// reads every frame.
#include "menu/menu_handler.h"

namespace {

// Edits the two control ports through the references that links.setting returns, so a step or swap
// changes the stored number in place and nothing has to be applied. A port is a pair of settings,
// and what the mode means depends on the device: an index into a name list, or for paddles two
// indexes packed in one byte. paintPort decodes the pair, actInput steps or swaps it, and the
// lower items open further pages whose result decides whether this one closes too.
const MenuItem inputItems[] = {
    {2, 3, "Control Port 1", "", {}, 0},
    {3, 4, "Mode", "", {}, 0},
    {2, 6, "Control Port 2", "", {}, 0},
    {3, 7, "Mode", "", {}, 0},
    {2, 9, "Switch Control Ports", "Alt+F10", {}, 0},
    {2, 11, "Calibrate Joysticks...", "", {}, 0},
    {2, 12, "Calibrate JoyAdapter...", "", {}, 0},
    {2, 14, "Define Joystick Keyset...", "", {}, 0},
    {2, 16, "Define Joystick Special...", "", {}, 0},
    {2, 18, "Keyboard...", "", {}, 0},
};
constexpr int inputCount = int(sizeof inputItems / sizeof inputItems[0]);
// Same order as inputItems; the entries from Calibrate on also index the page list in actInput.
enum InputItem { Port1, Mode1, Port2, Mode2, Switch, Calibrate, CalibrateAdapter, Keyset, Special, Keyboard };
// The stored device numbers, which also index deviceNames; Paddles is the upper bound for checks
// and stepping.
enum PortDevice { NoDevice, Joystick, Mouse, Paddles };

const char* const deviceNames[] = {"None", "Joystick", "Mouse C1351", "Paddles"};
const char* const joystickModes[] = {"PC Gameport 1", "PC Gameport 2", "Key-Set 1", "Key-Set 2",
                                     "Key-Set 3", "Adapter Port 1", "Adapter Port 2"};
const char* const mouseModes[] = {"PC Mouse", "PC Gameport 1", "PC Gameport 2", "Key-Set 1", "Key-Set 2", "Key-Set 3"};
const char* const paddleSources[] = {"PC Mouse", "PC Gameport 1", "PC Gameport 2", "Key-Set 1",
                                     "Key-Set 2", "Key-Set 3", "PC Analogue 1", "PC Analogue 2"};
constexpr int joystickModeCount = 7, mouseModeCount = 6, paddleSourceCount = 8;

struct PortKeys {
    MenuSetting device, mode;
};
constexpr PortKeys portKeys[2] = {{MenuSetting::ControlPort1, MenuSetting::ControlPort1Mode},
                                  {MenuSetting::ControlPort2, MenuSetting::ControlPort2Mode}};

// Writes up to three rows: device, mode and, for paddles, the second source. Port 1 starts at row
// 3 and port 2 at row 6, so three just fit. A mode outside its list leaves its row without a
// value.
void paintPort(MenuHandler& m, int port, int row) {
    const int device = m.links.setting(portKeys[port].device);
    const int mode = m.links.setting(portKeys[port].mode);
    if (device < 0 || device > Paddles) return;
    m.paintValue(row, deviceNames[device]);
    if (device == Joystick && mode >= 0 && mode < joystickModeCount) m.paintValue(row + 1, joystickModes[mode]);
    if (device == Mouse && mode >= 0 && mode < mouseModeCount) m.paintValue(row + 1, mouseModes[mode]);
    // The low nibble is the first source, the high nibble the second: 0x61 shows PC Gameport 1 and
    // PC Analogue 1. The limit 0x77 bounds the high nibble; the low one needs its own test, since
    // 0x0F is below that limit.
    if (device == Paddles && mode >= 0 && mode <= 0x77 && (mode & 0x0F) < paddleSourceCount) {
        m.paintValue(row + 1, (String(paddleSources[mode & 0x0F]) + String(" +")).c_str());
        m.paintValue(row + 2, paddleSources[mode >> 4]);
    }
}

int portDevice(MenuHandler& m, int port) { return m.links.setting(portKeys[port].device); }

void paintInputValues(MenuHandler& m) {
    paintPort(m, 0, 3);
    paintPort(m, 1, 6);
    switch (m.selectedRow) {
        case Port1: case Port2: m.paintHints(23, "F1=Next", "F2=Previous", "F3=Switch Ports"); break;
        case Mode1: case Mode2:
            // The comparison gives 0 or 1, which is the port index.
            if (portDevice(m, m.selectedRow == Mode2) != NoDevice) m.paintHints(23, "F1=Next", "F2=Previous");
            break;
        case Switch: m.paintHints(23, "F1=Switch Ports"); break;
        default: m.paintHints(23, "F1=Control"); break;
    }
}

void switchPorts(MenuHandler& m) {
    // Round 0 swaps the devices, round 1 the modes. Both must move, since a mode makes sense only
    // with its device.
    for (int k = 0; k < 2; k++) {
        int& first = m.links.setting(k ? portKeys[0].mode : portKeys[0].device);
        int& second = m.links.setting(k ? portKeys[1].mode : portKeys[1].device);
        const int kept = first;
        first = second;
        second = kept;
    }
}

// The paddle pair as one count of 64: the low source first. Either nibble
// past 7 (a hand-edited value) wraps as 7 would.
int stepPaddles(int mode, int forward) {
    int low = mode & 0x0F, high = (mode >> 4) & 0x0F;
    // Carry and borrow between the nibbles: 0x17 steps to 0x20 and back again, and 0x77 wraps to
    // 0x00.
    if (forward) {
        if (low >= 7) {
            low = 0;
            high = high >= 7 ? 0 : high + 1;
        } else {
            low++;
        }
    } else if (low == 0 || low > 7) {
        low = 7;
        high = high == 0 || high > 7 ? 7 : high - 1;
    } else {
        low--;
    }
    return high << 4 | low;
}

const MenuShortcut inputShortcuts[] = {{0x44, 0, Switch, 1}};  // F10

int actInput(MenuHandler& m, MenuPass& pass) {
    const int item = m.selectedRow;
    m.remembered.input = item;
    switch (item) {
        case Port1: case Port2: {
            int& device = m.links.setting(portKeys[item == Port2].device);
            // Enter swaps the ports on this row, so forward is spelled out as F1 or Right.
            const int forward = pass.function == 1 || pass.right;
            if (forward || pass.second()) device = stepWithin(device, NoDevice, Paddles, forward);
            else if (pass.function == 3 || pass.enter) switchPorts(m);
            break;
        }
        case Mode1: case Mode2: {
            const int port = item == Mode2, device = portDevice(m, port);
            int& mode = m.links.setting(portKeys[port].mode);
            const int forward = pass.first(), back = pass.second();
            if (!(forward || back)) break;
            // A mode outside the device's list (its device changed under it)
            // steps forward to the first.
            if (device == Joystick) mode = stepWithin(mode, 0, joystickModeCount - 1, forward);
            else if (device == Mouse) mode = stepWithin(mode, 0, mouseModeCount - 1, forward);
            else if (device == Paddles) mode = stepPaddles(mode, forward);
            break;
        }
        case Switch:
            if (pass.anyKey()) switchPorts(m);
            break;
        default: {
            if (!pass.first()) break;
            // Listed in item order from Calibrate on: Keyset is item 7, and 7 - 5 = 2 picks the
            // third entry. A new page needs the same place in the item table, the enum and this
            // list.
            int (MenuHandler::*const pages[])() = {
                &MenuHandler::runJoystickCalibrationPage, &MenuHandler::runJoyAdapterCalibrationPage,
                &MenuHandler::runKeysetPage, &MenuHandler::runJoystickSpecialPage, &MenuHandler::runKeyboardPage};
            // A nonzero result closes this page as well; 0 stays on it.
            if ((m.*pages[item - Calibrate])()) return 1;
            break;
        }
    }
    return MenuPage::KeepOpen;
}

}  // namespace

int MenuHandler::runInputPage() {
    MenuPage page{MenuPageId::Input, "Input", inputItems, inputCount};
    page.remembered = &remembered.input;
    page.paintValues = paintInputValues;
    page.ownAltLetter = 'I';
    page.setShortcuts(inputShortcuts);
    page.act = actInput;
    return runPage(page);
}

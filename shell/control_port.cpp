// Host joystick and mouse readers, port kinds and sources with their names,
// key-set codes and the network-play merge.
#include "shell/control_port.h"

#include <cstdio>

namespace {
// Stands in until a real reader is installed. It ignores the index and reports -1 axes, so callers
// need no null check on the pointer.
PcJoystickState absentJoystick(int) { return kAbsentJoystick; }
PcMouseState stillMouse() { return {0, 0, 0, 0, 0}; }

// The position in these lists is the number stored in the port settings, so inserting a name
// anywhere but at the end would change what existing settings mean.
const char* const kKindNames[] = {"None", "Joystick", "Mouse C1351", "Paddles"};
const char* const kJoystickSources[] = {"PC Gameport 1", "PC Gameport 2", "Key-Set 1", "Key-Set 2",
                                        "Key-Set 3", "Adapter Port 1", "Adapter Port 2"};
const char* const kMouseSources[] = {"PC Mouse", "PC Gameport 1", "PC Gameport 2",
                                     "Key-Set 1", "Key-Set 2", "Key-Set 3"};
const char* const kPaddleSources[] = {"PC Mouse", "PC Gameport 1", "PC Gameport 2", "Key-Set 1",
                                      "Key-Set 2", "Key-Set 3", "PC Analogue 1", "PC Analogue 2"};

// N is deduced from the array, so the bound follows when a list grows. Negative or too large
// numbers, which a settings file can hold for the mode, give "" instead of reading outside the
// list.
template <int N>
const char* nameIn(const char* const (&names)[N], int index) {
    return index >= 0 && index < N ? names[index] : "";
}
}  // namespace

HostInputDevices hostInputDevices = {absentJoystick, stillMouse};

PcJoystickState readPcJoystick(int number) { return hostInputDevices.readJoystick(number == 1 ? 0 : 1); }
PcJoystickState readPcJoystickPad(int number) { return hostInputDevices.readJoystick(number == 1 ? 0 : 1); }
PcMouseState readPcMouse() { return hostInputDevices.readMouse(); }

const char* portKindName(int kind) { return nameIn(kKindNames, kind); }
const char* joystickSourceName(int source) { return nameIn(kJoystickSources, source); }
const char* mouseSourceName(int source) { return nameIn(kMouseSources, source); }
const char* paddleSourceName(int source) { return nameIn(kPaddleSources, source); }

// Repeated calls walk through the joystick sources 0 to 6, the mouse sources 0 to 5, the 64 paddle
// pairs and None, then start again at the joystick. Both arguments are changed in place.
void advancePort(int& kind, int& mode) {
    switch (kind) {
    case PortJoystick:
        // A mode outside the list, such as -3 or 40, fails this test and moves on to the next kind
        // with source 0.
        if (mode >= 0 && mode < 6) {
            mode++;
        } else {
            kind = PortMouse;
            mode = 0;
        }
        break;
    case PortMouse:
        if (mode >= 0 && mode < 5) {
            mode++;
        } else {
            kind = PortPaddles;
            mode = 0;
        }
        break;
    case PortPaddles: {
        // The two nibbles are two paddle sources counted like an odometer with digits 0 to 7, the
        // low one fastest: 0x06 goes to 0x07, then 0x10, and 0x77 ends the round at None.
        int low = mode & 15, high = (mode >> 4) & 15;
        if (low >= 7 && high >= 7) {
            kind = PortNone;
            mode = 0;
        } else if (low < 7) {
            mode = (high << 4) | (low + 1);
        } else {
            mode = (high + 1) << 4;
        }
        break;
    }
    default:  // None, and kinds only an edited file can hold
        // The mode is not touched; the step from paddles to None has already set it to 0, so the
        // round restarts at the first joystick source.
        kind = PortJoystick;
        break;
    }
}

// snprintf cuts the text to size, including the ending zero. An unknown kind prints the port
// number with an empty name.
void describePort(int portNumber, int kind, int mode, char* out, int size) {
    switch (kind) {
    case PortJoystick:
        std::snprintf(out, size, "Port %d: %s\nMode: %s", portNumber, portKindName(kind), joystickSourceName(mode));
        break;
    case PortMouse:
        std::snprintf(out, size, "Port %d: %s\nMode: %s", portNumber, portKindName(kind), mouseSourceName(mode));
        break;
    case PortPaddles:
        std::snprintf(out, size, "Port %d: %s\nMode: %s + %s", portNumber, portKindName(kind),
                      paddleSourceName(mode & 15), paddleSourceName((mode >> 4) & 15));
        break;
    default:
        std::snprintf(out, size, "Port %d: %s", portNumber, portKindName(kind));
        break;
    }
}

// The order matches the columns of ConfigTables::keySets. Diagonals, in slots 4 to 7, get bits
// above 0x7F so that they stay apart from the real joystick lines until expandDiagonals turns them
// into directions.
const int kKeySetBits[kKeySetBindings] = {0x001, 0x002, 0x004, 0x008, 0x080, 0x100,
                                          0x200, 0x400, 0x010, 0x020, 0x040};

// Unbound (-1) and normal codes pass unchanged. Higher ones lose the bits above the low byte
// except 0x100, so 0x348 becomes 0x148.
int keySetCode(int pcKeyCode) { return pcKeyCode <= 0x100 ? pcKeyCode : ((pcKeyCode & 0xFF) | 0x100); }

int expandDiagonals(int state) {
    // Drops the diagonal bits, which are then added back as directions: 0x090, up-right with fire,
    // becomes 0x19.
    int bits = state & 0x7F;
    if (state & 0x080) bits |= JoyUp | JoyRight;
    if (state & 0x100) bits |= JoyDown | JoyLeft;
    if (state & 0x200) bits |= JoyUp | JoyLeft;
    if (state & 0x400) bits |= JoyDown | JoyRight;
    return bits;
}

PlayValues emptyPlayValues() { return {0, -1, -1, -1, -1, -1, -1}; }

// ORing and taking the minimum don't depend on the order of the records, so the same set always
// merges to the same result. Paddle values 200, -1 and 90 give 90; with count 0 the joysticks are
// released and the paddles stay at 255.
MergedPorts mergePlayValues(const PlayValues* records, int count) {
    MergedPorts merged = {{0, 0}, {255, 255}, {255, 255}};
    // A peer's record is outside input: only -1 and 0..255 are paddle values.
    auto takeMin = [](int& into, int32_t value) {
        if (value >= 0 && value <= 255 && value < into)
            into = value;
    };
    for (int i = 0; i < count; i++) {
        const PlayValues& r = records[i];
        // The -1 test is essential: -1 & 0x1F is 0x1F, which would press all four directions and
        // fire. The mask keeps just those five lines.
        if (r.joystick1 != -1) merged.joystick[0] |= r.joystick1 & 0x1F;
        if (r.joystick2 != -1) merged.joystick[1] |= r.joystick2 & 0x1F;
        takeMin(merged.paddleX[0], r.paddle1X);
        takeMin(merged.paddleY[0], r.paddle1Y);
        takeMin(merged.paddleX[1], r.paddle2X);
        takeMin(merged.paddleY[1], r.paddle2Y);
    }
    return merged;
}

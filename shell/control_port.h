// What the two C64 control ports are fed from: the PC joysticks and mouse as
// the host reads them, the kinds and sources a port can have and their names,
// joystick key sets, and the network-play record of one player's input with
// its merge. The per-port logic itself lives in the InputHandler
// (input_handler_ports.cpp).
#pragma once
#include <cstdint>

// One PC joystick: axes 0..65535 and its first four buttons (1 = pressed);
// all axes -1 and all buttons 0 when it cannot be read (absent).
struct PcJoystickState {
    int x, y, r, z;
    int button1, button2, button3, button4;
};
// The PC mouse: movement summed since start and its first three buttons
// (0x80 pressed).
struct PcMouseState {
    int x, y;
    int left, right, middle;
};

// The host's devices; the window layer (host/) installs the readers, and
// until then (and in tests) joysticks read as absent and the mouse as still.
struct HostInputDevices {
    PcJoystickState (*readJoystick)(int index);  // index 0 or 1
    PcMouseState (*readMouse)();
};
extern HostInputDevices hostInputDevices;

// control_port.cpp
// Number 1 reads the first PC joystick, any other number the second.
PcJoystickState readPcJoystick(int number);
// The same, for the two-joystick adapter modes and their calibration.
PcJoystickState readPcJoystickPad(int number);
PcMouseState readPcMouse();
constexpr PcJoystickState kAbsentJoystick = {-1, -1, -1, -1, 0, 0, 0, 0};

// CONTROLPORTn: what is plugged in.
enum PortKind { PortNone = 0, PortJoystick = 1, PortMouse = 2, PortPaddles = 3 };
// The names of kinds and sources; "" past the end of a list.
const char* portKindName(int kind);
const char* joystickSourceName(int source);  // kind 1: 0-6
const char* mouseSourceName(int source);     // kind 2: 0-5
const char* paddleSourceName(int source);    // kind 3, per nibble: 0-7
// Alt+F7 / Alt+F8: the next kind and source of a port, and the timed message
// that tells it ("Port 1: Joystick\nMode: Key-Set 1").
void advancePort(int& kind, int& mode);
void describePort(int portNumber, int kind, int mode, char* out, int size);

// The C64 joystick bits (1 = active), with the two extra fire buttons that
// travel as paddle lines.
enum JoystickBits {
    JoyUp = 0x01, JoyDown = 0x02, JoyLeft = 0x04, JoyRight = 0x08, JoyFire = 0x10,
    JoyFire2 = 0x20, JoyFire3 = 0x40,
};
// Key-set bindings in order, and the bit each sets while its key is held.
constexpr int kKeySetBindings = 11;
extern const int kKeySetBits[kKeySetBindings];
// A PcKeyCode as a key-set binding: the key number for normal keys, 0x100 +
// the low 7 bits for extended ones; the release bit 0x80 kept.
int keySetCode(int pcKeyCode);
// The diagonal bits of a key-set state word added as their two directions.
int expandDiagonals(int state);

// One player's input of one frame in network play: the key event and each
// port's value, -1 where the player does not drive it.
struct PlayValues {
    int32_t keyEvent;
    int32_t joystick1, joystick2;
    int32_t paddle1X, paddle2X, paddle1Y, paddle2Y;
};
static_assert(sizeof(PlayValues) == 28);
// All players' records merged into what the machine sees: joysticks ORed,
// each paddle the smallest value (from 255) of the players that drive it.
struct MergedPorts {
    int joystick[2];
    int paddleX[2], paddleY[2];
};
MergedPorts mergePlayValues(const PlayValues* records, int count);
// A fresh record: no key event, no port driven.
PlayValues emptyPlayValues();

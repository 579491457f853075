// The control ports: key sets, PC joysticks through calibration, adapter
// ports, the mouse as C1351 or paddles, special buttons, autofire, paddle
// acceleration and the network-play capture and merge.
#include <gtest/gtest.h>

#include "tests/shell/input/input_fakes.h"

using inputtest::Rig;

namespace {

// The fake devices are plain functions without state of their own, so they read these globals. A
// test changes them before an update call.
PcJoystickState gSticks[2] = {kAbsentJoystick, kAbsentJoystick};
PcMouseState gMouse = {0, 0, 0, 0, 0};
// The mask keeps any index inside the two-element array.
PcJoystickState fakeStick(int index) { return gSticks[index & 1]; }
PcMouseState fakeMouse() { return gMouse; }

// A rig with fake devices and calibrated joysticks (0..65535, 20 % / 80 %).
struct PortRig : Rig {
    // The globals outlive a rig, so each one starts with absent sticks and a still mouse, whatever
    // the previous test left.
    PortRig() {
        hostInputDevices = {fakeStick, fakeMouse};
        gSticks[0] = gSticks[1] = kAbsentJoystick;
        gMouse = {0, 0, 0, 0, 0};
        // On this range 20 % lies at 13107 and 80 % at 52428. A reading of 100 is therefore up or
        // left, 32768 is the centre, and 65000 is down or right.
        for (auto& c : handler.calibration)
            c = {0, 65535, 0, 65535, 80, 20, 80, 20};
    }
    // Puts back devices that do not depend on the globals above, so later tests see no stick and
    // no mouse movement.
    ~PortRig() { hostInputDevices = {[](int) { return kAbsentJoystick; }, [] { return PcMouseState{0, 0, 0, 0, 0}; }}; }
    // Here p is 0 for control port 1 and 1 for control port 2, the same index as in links.joystick
    // and links.paddleX.
    void port(int p, int kind, int mode) {
        (p ? config.CONTROLPORT2 : config.CONTROLPORT1) = kind;
        (p ? config.CONTROLPORT2MODE : config.CONTROLPORT1MODE) = mode;
    }
};

// The buttons come before r and z in the parameters but after them in the structure, so the values
// are reordered here. Left out, r and z rest at the centre.
PcJoystickState stick(int x, int y, int b1 = 0, int b2 = 0, int b3 = 0, int b4 = 0, int r = 32768, int z = 32768) {
    return {x, y, r, z, b1, b2, b3, b4};
}

}  // namespace

TEST(ControlPorts, KeySetThreeWithCursorKeys) {
    PortRig r;
    r.port(0, PortNone, 0);
    r.port(1, PortJoystick, 4);  // Key-Set 3
    // The result is 1 when the key set took the code and 0 when the code is left for others.
    EXPECT_EQ(r.handler.updateJoystickPorts(0xE048), 1);  // Crsr Up taken
    EXPECT_EQ(r.handler.updateJoystickPorts(0xE04B), 1);
    // A held key stays in effect over later calls, so the second direction is added to the first.
    EXPECT_EQ(r.links.joystick[1], JoyUp | JoyLeft);
    // A release is the press code with 0x80 added: 0xE048 becomes 0xE0C8.
    r.handler.updateJoystickPorts(0xE0C8);  // Crsr Up released
    EXPECT_EQ(r.links.joystick[1], JoyLeft);
    EXPECT_EQ(r.handler.updateJoystickPorts(0x10), 0);  // Q is not a binding
    EXPECT_EQ(r.links.paddleX[1], 255);
}

TEST(ControlPorts, KeySetTakesTheKeyBeforeTheHotkeysAndKeyMap) {
    PortRig r;
    r.port(1, PortJoystick, 4);
    r.type({0xE048, 0xE0C8});  // Crsr Up: on the key map it would be CRSR DOWN + SHIFT
    r.frame();
    // links.keys records what reaches the C64 keyboard. It must stay empty for the release as well
    // as for the press.
    EXPECT_TRUE(r.links.keys.empty());
}

TEST(ControlPorts, KeySetTakesAKeyBeforeItsHotkey) {
    PortRig r;
    r.port(1, PortJoystick, 4);
    r.handler.keySets[2][8] = 0x41;  // fire on F7
    r.type({0x38, 0x41});             // Alt+F7 would advance port 1
    r.frame();
    // Port 1 still has its starting setting and no message is on show, so the hotkey did not run.
    EXPECT_EQ(r.config.CONTROLPORT1, 1);
    EXPECT_EQ(r.config.CONTROLPORT1MODE, 1);
    EXPECT_EQ(r.handler.messageExpiry, 0u);
    EXPECT_EQ(r.links.joystick[1], JoyFire);
}

TEST(ControlPorts, DiagonalsAndFireButtonsOfAKeySet) {
    PortRig r;
    // The mode is one above the key set's number: 2 selects Key-Set 1, row 0 of keySets, and 4
    // selects Key-Set 3, row 2.
    r.port(0, PortJoystick, 2);  // Key-Set 1
    r.handler.keySets[0][4] = 0x10;  // up-right on Q
    r.handler.keySets[0][9] = 0x11;  // fire 2 on W
    r.handler.updateJoystickPorts(0x10);
    EXPECT_EQ(r.links.joystick[0], JoyUp | JoyRight);
    r.handler.updateJoystickPorts(0x90);
    r.handler.updateJoystickPorts(0x11);
    // The second fire button shows up only on the paddle line and sets no joystick bit.
    EXPECT_EQ(r.links.joystick[0], 0);
    EXPECT_EQ(r.links.paddleX[0], 0);  // fire 2 pulls paddle X to 0 while held
    r.handler.updateJoystickPorts(0x91);
    EXPECT_EQ(r.links.paddleX[0], 255);
}

TEST(ControlPorts, AutofireSpeedFour) {
    PortRig r;
    r.port(0, PortJoystick, 2);
    r.handler.specialButtons[0][7] = 4;
    r.handler.updateJoystickPorts(0xE038);  // Right Alt: fire of Key-Set 1
    // The press itself gives the first sample and the nine calls below the others, ten in all.
    std::vector<int> fire{r.links.joystick[0] & JoyFire};
    for (int i = 0; i < 9; i++) {
        r.handler.updateJoystickPorts(0);
        fire.push_back(r.links.joystick[0] & JoyFire);
    }
    // Speed 4 repeats every five calls, two with fire down (16) and three with it up, for as long
    // as the key is held.
    EXPECT_EQ(fire, (std::vector<int>{16, 16, 0, 0, 0, 16, 16, 0, 0, 0}));
}

TEST(ControlPorts, GameportThroughCalibration) {
    PortRig r;
    r.port(0, PortJoystick, 0);
    struct Case { PcJoystickState s; int bits; };
    const Case cases[] = {
        {stick(32768, 32768), 0},
        {stick(32768, 100), JoyUp},
        {stick(32768, 65000), JoyDown},
        {stick(100, 32768), JoyLeft},
        {stick(65535, 0, 1), JoyRight | JoyUp | JoyFire},
        {kAbsentJoystick, 0},  // a missing stick reads as nothing
        {stick(0, 0), JoyUp | JoyLeft},  // 0 is a real position, not "absent"
    };
    for (const Case& c : cases) {
        gSticks[0] = c.s;
        // Code 0 means no key event. The stick is still read, so a call without a key is enough to
        // follow it.
        r.handler.updateJoystickPorts(0);
        EXPECT_EQ(r.links.joystick[0], c.bits) << c.s.x << "," << c.s.y;
    }
    // Buttons 2 and 3 pull paddle X and paddle Y to 0, as the checks below show.
    gSticks[0] = stick(32768, 32768, 0, 1, 1);
    r.handler.updateJoystickPorts(0);
    EXPECT_EQ(r.links.paddleX[0], 0);
    EXPECT_EQ(r.links.paddleY[0], 0);
    // Uncalibrated: nothing.
    r.handler.calibration[0].minX = -1;
    // Stick in the corner and fire pressed, so any input that got through would show.
    gSticks[0] = stick(0, 0, 1);
    r.handler.updateJoystickPorts(0);
    EXPECT_EQ(r.links.joystick[0], 0);
}

TEST(ControlPorts, AdapterPortsReadBothSticksOfJoystickOne) {
    PortRig r;
    r.port(0, PortJoystick, 5);
    r.port(1, PortJoystick, 6);
    // One device feeds both ports: X and Y drive port 1, while R and Z drive port 2.
    gSticks[0] = stick(32768, 0, 0, 1, 1, 0, /*r*/ 65535, /*z*/ 32768);
    r.handler.updateJoystickPorts(0);
    EXPECT_EQ(r.links.joystick[0], JoyUp);       // X, Y; button 3 ignored
    EXPECT_EQ(r.links.paddleX[0], 0);            // button 2 as fire 2
    EXPECT_EQ(r.links.joystick[1], JoyRight | JoyFire);  // R as X, button 3 as fire
}

TEST(ControlPorts, SpecialButtonPressesAC64Key) {
    PortRig r;
    r.port(0, PortJoystick, 0);
    r.handler.specialButtons[0][0] = 0x74;  // up -> SPACE
    gSticks[0] = stick(32768, 0);
    r.handler.updateJoystickPorts(0);
    // The direction now belongs to the key and no longer moves the joystick.
    EXPECT_EQ(r.links.joystick[0], 0);
    // A key press is sent with 0x80 added, so 0x74 goes out as 0xF4 and the release as plain 0x74.
    // This is the reverse of the PC codes.
    EXPECT_EQ(r.links.keys, std::vector<int>{0xF4});
    r.handler.updateJoystickPorts(0);
    EXPECT_EQ(r.links.keys.size(), 1u);  // held: no second press
    gSticks[0] = stick(32768, 32768);
    r.handler.updateJoystickPorts(0);
    EXPECT_EQ(r.links.keys, (std::vector<int>{0xF4, 0x74}));
}

TEST(ControlPorts, MouseAsC1351) {
    PortRig r;
    r.port(0, PortMouse, 0);
    gMouse = {10, 20, 0x80, 0x80, 0};
    r.handler.updateMousePorts(0);
    // The mouse position is halved, cut to six bits and multiplied by 4: 10 gives 5 and then 20.
    // The Y axis is also inverted: 20 gives 10, then 53, then 212.
    EXPECT_EQ(r.links.paddleX[0], (5 & 0x3F) * 4);
    EXPECT_EQ(r.links.paddleY[0], ((10 & 0x3F) ^ 0x3F) * 4);
    EXPECT_EQ(r.links.joystick[0], JoyUp | JoyFire);
    gMouse = {-3, 0, 0, 0, 0};
    r.handler.updateMousePorts(0);
    // Halving -3 rounds towards zero to -1, whose low six bits are 63, so the paddle reads 252.
    // Rounding down to -2 would give 248.
    EXPECT_EQ(r.links.paddleX[0], ((-1) & 0x3F) * 4);
    EXPECT_EQ(r.links.joystick[0], 0);
}

TEST(ControlPorts, C1351FromAKeySetMovesAStepACall) {
    PortRig r;
    // For a mouse port Key-Set 3 is mode 5, not 4 as for a joystick port.
    r.port(0, PortMouse, 5);  // Key-Set 3
    r.handler.updateMousePorts(0xE04D);  // right
    // No new key event, but the key is still down, so the counter moves a second step.
    r.handler.updateMousePorts(0);
    EXPECT_EQ(r.handler.mouseCounterX, 2);
    // The key set's counter is not halved: 2 times 4 gives 8.
    EXPECT_EQ(r.links.paddleX[0], 8);
    r.handler.updateMousePorts(0xE01D);  // Right Ctrl: fire
    EXPECT_EQ(r.links.joystick[0], JoyFire);
}

TEST(ControlPorts, PaddleAccelerationFromAGameport) {
    PortRig r;
    // The low hex digit selects the first paddle and the high digit the second, so 0x81 is 1 for
    // the first and 8, nothing, for the second.
    r.port(0, PortPaddles, 0x81);  // first paddle PC Gameport 1, second none
    gSticks[0] = stick(0, 32768, 1);
    std::vector<int> steps;
    int last = 0;
    for (int i = 0; i < 12; i++) {
        r.handler.updatePaddlePorts(0);
        steps.push_back(r.links.paddleX[0] - last);
        last = r.links.paddleX[0];
    }
    // The step grows by one every two calls and stays at 5. These twelve calls add up to 40.
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5}));
    EXPECT_EQ(r.links.joystick[0], JoyLeft);  // the first paddle's fire line
    for (int i = 0; i < 100; i++)
        r.handler.updatePaddlePorts(0);
    // At 5 a call the paddle needs 43 more calls from 40 to 255, so the hundred calls run well
    // past the end and must stop there without wrapping.
    EXPECT_EQ(r.links.paddleX[0], 255);
}

TEST(ControlPorts, PaddlesFromTheAnalogueSticksEachWithItsCalibration) {
    PortRig r;
    r.port(1, PortPaddles, 0x76);
    // Half the range of stick 1. A reading of 32767 is then full right; on stick 1's range it
    // would be the middle.
    r.handler.calibration[1] = {0, 32767, 0, 32767, 80, 20, 80, 20};
    gSticks[0] = stick(65535, 32768);
    gSticks[1] = stick(32767, 32768, 1);
    r.handler.updatePaddlePorts(0);
    EXPECT_EQ(r.links.paddleX[1], 0);  // full right of stick 1
    EXPECT_EQ(r.links.paddleY[1], 0);  // full right of stick 2 by its own range
    EXPECT_EQ(r.links.joystick[1], JoyRight);  // second paddle's fire
    gSticks[0] = kAbsentJoystick;
    r.handler.updatePaddlePorts(0);
    // An absent stick gives 255, the resting value, and not the last position.
    EXPECT_EQ(r.links.paddleX[1], 255);
}

TEST(ControlPorts, MousePaddleAndDegenerateCalibration) {
    PortRig r;
    r.port(0, PortPaddles, 0x88);  // nothing
    r.handler.updatePaddlePorts(0);
    EXPECT_EQ(r.links.joystick[0], 0);
    r.port(0, PortPaddles, 0x80);
    gMouse = {-30, 0, 0x80, 0, 0};
    r.handler.updatePaddlePorts(0);
    // Moving the mouse left raises the paddle value, so -30 becomes 30.
    EXPECT_EQ(r.links.paddleX[0], 30);
    EXPECT_EQ(r.links.joystick[0], JoyLeft);
    // MAXX equal to MINX must not divide by zero.
    r.handler.calibration[0] = {5, 5, 0, 10, 80, 20, 80, 20};
    EXPECT_EQ(r.handler.analogueValue(stick(5, 5), 0), 0);
}

TEST(ControlPorts, CalibrationWidensAndReachesTheConfiguration) {
    PortRig r;
    // With -1 nothing is measured yet, so the first sample sets both ends: 300 is minimum and
    // maximum of X until 100 lowers the minimum.
    r.handler.calibration[1] = {-1, -1, -1, -1, 80, 20, 80, 20};
    r.handler.calibrateJoystick(stick(300, 400), 1);
    r.handler.calibrateJoystick(stick(100, 900), 1);
    // The absent stick reads -1 on each axis. Taken as a sample, it would turn the minimum back
    // into the mark for an uncalibrated axis.
    r.handler.calibrateJoystick(kAbsentJoystick, 1);
    EXPECT_EQ(r.config.JOYSTICK2MINX, 100);
    EXPECT_EQ(r.config.JOYSTICK2MAXX, 300);
    EXPECT_EQ(r.config.JOYSTICK2MINY, 400);
    EXPECT_EQ(r.config.JOYSTICK2MAXY, 900);
    // Joystick 1 keeps the range the rig gave it while joystick 2 is calibrated.
    EXPECT_EQ(r.config.JOYSTICK1MAXX, 65535);
}

TEST(ControlPorts, HostileCalibrationDoesNotOverflow) {
    PortRig r;
    // The width of this range is 4294967294, more than a 32-bit int holds, before any percentage
    // is applied. With the thresholds at 100 %, the reading 0 in the middle counts as up and left.
    r.handler.calibration[0] = {-2147483647, 2147483647, -2147483647, 2147483647, 100, 100, 100, 100};
    EXPECT_EQ(r.handler.joystickDirection(stick(0, 0), 0), JoyUp | JoyLeft);
    EXPECT_GE(r.handler.analogueValue(stick(0, 0), 0), 0);
}

TEST(MultiPlay, MergeOrsJoysticksAndTakesSmallestPaddle) {
    PlayValues a = emptyPlayValues(), b = emptyPlayValues();
    a.joystick2 = JoyFire;
    b.joystick2 = JoyUp;
    a.paddle1X = 100;
    b.paddle1X = 30;
    b.paddle2Y = 7;
    a.paddle1Y = 999;  // not a paddle value: ignored
    PlayValues both[2] = {a, b};
    MergedPorts m = mergePlayValues(both, 2);
    EXPECT_EQ(m.joystick[1], JoyFire | JoyUp);
    // A joystick no player uses merges to 0, and a paddle without a usable value to 255, so an
    // idle port looks released.
    EXPECT_EQ(m.joystick[0], 0);
    // The smaller of 100 and 30 wins.
    EXPECT_EQ(m.paddleX[0], 30);
    EXPECT_EQ(m.paddleY[0], 255);
    EXPECT_EQ(m.paddleY[1], 7);
    EXPECT_EQ(m.paddleX[1], 255);
}

namespace {
PlayValues gRemote;
int gExchanges = 0;
// Plays the part of the network exchange: hands back the local values and the prepared remote
// ones, and returns the number of players.
int twoPlayers(const PlayValues& local, PlayValues* out, int) {
    gExchanges++;
    out[0] = local;
    out[1] = gRemote;
    return 2;
}
}  // namespace

TEST(MultiPlay, CaptureExchangeAndMerge) {
    PortRig r;
    r.port(0, PortNone, 0);
    r.port(1, PortJoystick, 4);
    // Input now goes into playValues first and reaches the ports only after the exchange and the
    // merge.
    r.handler.captureToPlayValues = 1;
    gRemote = emptyPlayValues();
    gRemote.joystick2 = JoyUp;
    gRemote.keyEvent = 0x1E;  // the other player types A
    gExchanges = 0;
    r.type({0xE01D});  // fire on Key-Set 3
    r.handler.processMultiPlayInput(twoPlayers);
    EXPECT_EQ(gExchanges, 1);
    EXPECT_EQ(r.handler.playValues.joystick2, JoyFire);
    // Port 1 has no device, so its field stays at -1.
    EXPECT_EQ(r.handler.playValues.joystick1, -1);
    EXPECT_EQ(r.handler.playValues.keyEvent, 0);  // taken by the key set
    EXPECT_EQ(r.links.joystick[1], JoyFire | JoyUp);
    // The remote key arrives at the C64 as a press, with 0x80 set, although the local key event is
    // empty.
    EXPECT_EQ(r.links.keys, std::vector<int>{0x92});
    // Alt+F4 ends the game without an exchange.
    r.type({0x38, 0x3E});
    r.handler.processMultiPlayInput(twoPlayers);
    r.handler.processMultiPlayInput(twoPlayers);
    EXPECT_EQ(r.handler.multiPlayEnd, 1);
}

TEST(ControlPorts, WithoutHostDevicesJoysticksAreAbsentAndTheMouseStill) {
    // This test uses no PortRig, so it has to save and restore the shared devices itself.
    const HostInputDevices saved = hostInputDevices;
    hostInputDevices = {[](int) { return kAbsentJoystick; }, [] { return PcMouseState{0, 0, 0, 0, 0}; }};
    // Numbers 0 and 7 lie outside the two joysticks and must read as absent too.
    for (int number : {1, 2, 0, 7}) {
        PcJoystickState s = readPcJoystick(number);
        EXPECT_EQ(s.x, -1);
        EXPECT_EQ(s.y, -1);
        EXPECT_EQ(s.r, -1);
        EXPECT_EQ(s.z, -1);
        // The combined value is 0 only if none of the four buttons is down.
        EXPECT_EQ(s.button1 | s.button2 | s.button3 | s.button4, 0);
        EXPECT_EQ(readPcJoystickPad(number).x, -1);
    }
    EXPECT_EQ(readPcMouse().x, 0);
    hostInputDevices = saved;
}

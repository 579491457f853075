// The control ports: what each port sees from PC joysticks, the mouse, the
// key sets and the adapter ports, with special buttons, autofire, paddle
// acceleration, calibration and the network-play capture and merge.
#include <algorithm>

#include "shell/configuration.h"
#include "shell/input_handler.h"
#include "shell/key_translator.h"

namespace {

// Ports count from 0 here, so port 0 reads CONTROLPORT1 and any other value reads CONTROLPORT2.
int portKind(const Configuration& c, int port) { return port ? c.CONTROLPORT2 : c.CONTROLPORT1; }
int portMode(const Configuration& c, int port) { return port ? c.CONTROLPORT2MODE : c.CONTROLPORT1MODE; }

// One autofire step: counts while fire is held and takes fire away in the
// second half of every period of `speed` calls.
int autofire(int bits, int speed, int& counter) {
    // With speed 6, calls 1 to 3 keep fire, calls 4 to 7 remove it, and the seventh sets the
    // counter back to 0. Releasing fire leaves the counter where it stands, and a speed of 0 or
    // less turns autofire off.
    if (speed > 0 && (bits & JoyFire)) {
        counter++;
        if (counter > speed / 2)
            bits &= ~JoyFire;
        if (counter > speed)
            counter = 0;
    }
    return bits;
}

}  // namespace

void InputHandler::setPortJoystick(int port, int bits) {
    // While capturing, the state goes into the record that processMultiPlayInput() exchanges, and
    // the machine is not touched. The merged result later reaches it through links directly.
    if (captureToPlayValues) {
        (port ? playValues.joystick2 : playValues.joystick1) = bits;
        return;
    }
    links.setJoystick(port, bits);
}

void InputHandler::setPortPaddles(int port, int x, int y) {
    if (captureToPlayValues) {
        (port ? playValues.paddle2X : playValues.paddle1X) = x;
        (port ? playValues.paddle2Y : playValues.paddle1Y) = y;
        return;
    }
    links.setPaddles(port, x, y);
}

int InputHandler::joystickDirection(const PcJoystickState& s, int joystick) const {
    const Calibration& c = calibration[joystick & 1];
    // A value of -1 marks an axis without a reading or without calibration. One such axis is
    // enough to suppress the buttons as well as the directions.
    if (s.x == -1 || s.y == -1 || c.minY == -1 || c.minX == -1)
        return 0;
    // 64 bits: the limits come from the configuration file.
    const long long rangeX = (long long)c.maxX - c.minX, rangeY = (long long)c.maxY - c.minY;
    int bits = 0;
    // The limits are percentages of the calibrated range. With minY 100, maxY 900 and upY 30 the
    // limit is 100 + 30 * 800 / 100 = 340, and a reading below 340 means up. The X axis works
    // alike, with upX for left and downX for right.
    if (s.y < c.minY + c.upY * rangeY / 100)
        bits |= JoyUp;
    else if (s.y > c.minY + c.downY * rangeY / 100)
        bits |= JoyDown;
    if (s.x < c.minX + c.upX * rangeX / 100)
        bits |= JoyLeft;
    else if (s.x > c.minX + c.downX * rangeX / 100)
        bits |= JoyRight;
    if (s.button1) bits |= JoyFire;
    if (s.button2) bits |= JoyFire2;
    if (s.button3) bits |= JoyFire3;
    return bits;
}

int InputHandler::analogueValue(const PcJoystickState& s, int joystick) const {
    const Calibration& c = calibration[joystick & 1];
    // Equal limits would make the division below divide by zero.
    if (s.x == -1 || s.y == -1 || c.minY == -1 || c.minX == -1 || c.maxX == c.minX)
        return 0;
    // With limits 100 and 900, a reading of 500 gives 400 * 4095 / 800 = 2047. The clamp catches
    // readings outside the calibrated range.
    long long v = ((long long)s.x - c.minX) * 4095 / ((long long)c.maxX - c.minX);
    return int(std::clamp(v, 0LL, 4095LL));
}

void InputHandler::calibrateJoystick(const PcJoystickState& s, int joystick) {
    Calibration& c = calibration[joystick & 1];
    // The range only ever widens, so the stick has to be moved to its ends over repeated calls. A
    // missing reading (-1) must not become the minimum.
    if (s.x != -1) {
        if (c.minX == -1 || c.minX > s.x) c.minX = s.x;
        if (c.maxX == -1 || c.maxX < s.x) c.maxX = s.x;
    }
    if (s.y != -1) {
        if (c.minY == -1 || c.minY > s.y) c.minY = s.y;
        if (c.maxY == -1 || c.maxY < s.y) c.maxY = s.y;
    }
    // Both sticks are written to the configuration on every call, including the one that was not
    // measured.
    const Calibration& a = calibration[0];
    const Calibration& b = calibration[1];
    config.JOYSTICK1MINX = a.minX, config.JOYSTICK2MINX = b.minX;
    config.JOYSTICK1MAXX = a.maxX, config.JOYSTICK2MAXX = b.maxX;
    config.JOYSTICK1MINY = a.minY, config.JOYSTICK2MINY = b.minY;
    config.JOYSTICK1MAXY = a.maxY, config.JOYSTICK2MAXY = b.maxY;
    config.JOYSTICK1DOWNX = a.downX, config.JOYSTICK2DOWNX = b.downX;
    config.JOYSTICK1UPX = a.upX, config.JOYSTICK2UPX = b.upX;
    config.JOYSTICK1DOWNY = a.downY, config.JOYSTICK2DOWNY = b.downY;
    config.JOYSTICK1UPY = a.upY, config.JOYSTICK2UPY = b.upY;
}

int InputHandler::readGameportBits(int joystick) {
    // The reader counts joysticks from 1, the calibration from 0.
    return joystickDirection(readPcJoystick(joystick + 1), joystick);
}

int InputHandler::readAdapterBits(int adapterPort) {
    // Two joysticks on one adapter: the second stick on R and Z with buttons
    // 3 and 4.
    PcJoystickState s = readPcJoystickPad(1);
    // Each half is dressed up as an ordinary two-button stick, so joystickDirection() can decode
    // it. It uses the same calibration entry as the game port stick of that number.
    PcJoystickState one = adapterPort == 0 ? PcJoystickState{s.x, s.y, -1, -1, s.button1, s.button2, 0, 0}
                                           : PcJoystickState{s.r, s.z, -1, -1, s.button3, s.button4, 0, 0};
    return joystickDirection(one, adapterPort);
}

int InputHandler::applySpecialButtons(int bits, int j) {
    j &= 1;
    // The previous bits are kept so that a key is sent only when its button changes, not on every
    // call while it is held.
    const int prev = previousSpecialFlags[j];
    previousSpecialFlags[j] = bits;
    int result = bits;
    for (int k = 0; k < 7; k++) {
        const int bit = 1 << k, key = specialButtons[j][k];
        if (key == -1)
            continue;
        // Here bit 7 set means pressed: key 0x12 is sent as 0x92 on press and as 0x12 on release.
        // In the key codes that applyKeySet() takes, bit 7 means released.
        if ((bits ^ prev) & bit)
            links.setKey((bits & bit) ? ((key & 0x7F) | 0x80) : (key & 0x7F));
        // A bit bound to a key is removed on every call, changed or not, so it never acts as a
        // joystick line too.
        result &= ~bit;
    }
    // Entry 7 is the autofire speed, not a key. Autofire comes last, so a fire button bound to a
    // key does not run the counter.
    return autofire(result, specialButtons[j][7], specialAutofire[j]);
}

int InputHandler::keySetAutofire(int state, int port) {
    return autofire(state, specialButtons[port & 1][7], keySetAutofireCount[port & 1]);
}

int InputHandler::applyKeySet(int set, int port, int keyCode) {
    // Without a key event portState stays as it is, which is how a held key keeps its direction
    // from call to call.
    if (keyCode == 0 || set < 0 || set > 2)
        return 0;
    const int code = keySetCode(keyCode);
    // Splits off the release bit but keeps the prefix byte: 0xE0C8 becomes release 0x80 and base
    // 0xE048.
    const int release = code & 0x80, base = code & 0xFF7F;
    int taken = 0;
    for (int k = 0; k < kKeySetBindings; k++) {
        // The search goes on after a match, so one key may drive several bits. Presses and
        // releases both count as taken.
        if (keySets[set][k] != base)
            continue;
        taken = 1;
        if (release)
            portState[port] &= ~kKeySetBits[k];
        else
            portState[port] |= kKeySetBits[k];
    }
    return taken;
}

int InputHandler::updateJoystickPorts(int keyCode) {
    int taken = 0;
    for (int p = 0; p < 2; p++) {
        if (portKind(config, p) != PortJoystick)
            continue;
        const int source = portMode(config, p);
        int flags;
        switch (source) {
        case 0:
        case 1:
        case 5:
        case 6: {
            // Sources 0 and 1 are the game port sticks, 5 and 6 the two adapter sticks; source 6
            // gives j = 1. Both pairs share the special buttons of stick j.
            const int j = source < 5 ? source : source - 5;
            const int bits = source < 5 ? readGameportBits(source) : readAdapterBits(j);
            portState[p] = bits;
            flags = applySpecialButtons(bits, j);
            break;
        }
        case 2:
        case 3:
        case 4:
            taken |= applyKeySet(source - 2, p, keyCode);
            // Autofire works on a copy, so portState still records fire as held during the off
            // phase.
            flags = expandDiagonals(keySetAutofire(portState[p], p));
            break;
        default:
            // An unknown source leaves the port's lines as they were last set.
            continue;
        }
        setPortJoystick(p, flags & 0x1F);
        // The second and third buttons travel on the paddle inputs, where pressed is 0 and
        // released is 255.
        setPortPaddles(p, (flags & JoyFire2) ? 0 : 255, (flags & JoyFire3) ? 0 : 255);
    }
    return taken;
}

int InputHandler::digitalSourceFlags(int source, int port, int keyCode, int& taken) {
    // Needs a source from 1 to 5, which both callers check. The numbers are one higher than for
    // game ports and key sets in updateJoystickPorts(): 1 and 2 are sticks, 3 to 5 key sets 0 to
    // 2.
    if (source == 1 || source == 2) {
        const int bits = readGameportBits(source - 1);
        portState[port] = bits;
        return applySpecialButtons(bits, source - 1);
    }
    // Or-ed in, so a later source that ignores the key cannot erase an earlier one that took it.
    taken |= applyKeySet(source - 3, port, keyCode);
    return expandDiagonals(portState[port]);
}

int InputHandler::updateMousePorts(int keyCode) {
    int taken = 0;
    for (int p = 0; p < 2; p++) {
        if (portKind(config, p) != PortMouse)
            continue;
        const int source = portMode(config, p);
        int flags;
        if (source == 0) {
            PcMouseState m = readPcMouse();
            // Half the mouse position wraps within 64 steps of 4: x = 130 gives 65, then 1, then
            // 4. Y is mirrored by the XOR, so y = 0 gives 252.
            setPortPaddles(p, ((m.x / 2) & 0x3F) * 4, ((((m.y / 2) & 0x3F)) ^ 0x3F) * 4);
            setPortJoystick(p, (m.right ? JoyUp : 0) | (m.left ? JoyFire : 0));
            continue;
        } else if (source >= 1 && source <= 5) {
            flags = digitalSourceFlags(source, p, keyCode, taken);
        } else {
            continue;
        }
        // Directions move the pointer a step a call; both ports share it.
        if (flags & JoyUp)
            mouseCounterY++;
        else if (flags & JoyDown)
            mouseCounterY--;
        // Tested apart from up and down, so a diagonal moves both counters.
        if (flags & JoyLeft)
            mouseCounterX--;
        else if (flags & JoyRight)
            mouseCounterX++;
        setPortPaddles(p, (mouseCounterX & 0x7F) * 4, (mouseCounterY & 0x7F) * 4);
        setPortJoystick(p, ((flags & JoyFire2) ? JoyUp : 0) | (flags & JoyFire));
    }
    return taken;
}

int InputHandler::paddleDigital(int flags, int port, int paddle, int value) {
    // The counters hold how many calls in a row the direction was held. The step is 1, 1, 2, 2, 3,
    // 3, 4, 4 and then stays at 5. Turning round or letting go starts again at 1. The result may
    // leave 0 to 255; the caller clamps it.
    int& nLeft = paddleLeftCount[port][paddle];
    int& nRight = paddleRightCount[port][paddle];
    if (flags & JoyLeft) {
        value += std::min(nLeft, 8) / 2 + 1;
        nLeft++;
        nRight = 0;
    } else if (flags & JoyRight) {
        value -= std::min(nRight, 8) / 2 + 1;
        nRight++;
        nLeft = 0;
    } else {
        nLeft = nRight = 0;
    }
    return value;
}

int InputHandler::updatePaddlePorts(int keyCode) {
    int taken = 0;
    for (int p = 0; p < 2; p++) {
        if (portKind(config, p) != PortPaddles)
            continue;
        const int mode = portMode(config, p);
        int fireLines = 0;
        for (int i = 0; i < 2; i++) {
            // The mode packs two sources: 0x31 gives the first paddle source 1 and the second
            // source 3.
            const int source = i == 0 ? (mode & 15) : ((mode >> 4) & 15);
            int& value = paddleValues[p * 2 + i];
            int fire = 0;
            if (source == 0) {
                PcMouseState m = readPcMouse();
                // The mouse moves the paddle by the difference since the last call, leftwards
                // raising it. Each paddle keeps its own last position, so two of them can follow
                // the same mouse.
                value += lastMouseX[p][i] - m.x;
                lastMouseX[p][i] = m.x;
                fire = m.left != 0;
            } else if (source >= 1 && source <= 5) {
                const int flags = digitalSourceFlags(source, p, keyCode, taken);
                value = paddleDigital(flags, p, i, value);
                fire = (flags & JoyFire) != 0;
            } else if (source == 6 || source == 7) {
                const int j = source - 6;
                PcJoystickState s = readPcJoystick(source - 5);
                // The stick sets the value outright: analogue 0 gives 255, and 4095 gives 0.
                value = 255 - analogueValue(s, j) / 16;
                fire = (joystickDirection(s, j) & JoyFire) != 0;
            }
            // The value is a reference into paddleValues, so the clamped number is stored and a
            // relative source turns back at once from either end.
            value = std::clamp(value, 0, 255);
            if (fire)
                fireLines |= i == 0 ? JoyLeft : JoyRight;
        }
        setPortPaddles(p, paddleValues[p * 2], paddleValues[p * 2 + 1]);
        setPortJoystick(p, fireLines);
    }
    return taken;
}

void InputHandler::processMultiPlayInput(int (*exchange)(const PlayValues& local, PlayValues* records, int max)) {
    playValues = emptyPlayValues();
    // Counts on only once something has made it non-zero.
    if (restoreHoldCount)
        restoreHoldCount++;

    KeyEvent e;
    keys.nextKeyEvent(&e);
    int code = e.code < 0 ? 0 : e.code;
    const int character = e.character < 0 ? 0 : e.character;
    if (keys.alt) {
        if (code == 0x3E || character == 'X')
            multiPlayEnd = 1;
        // Handled on this machine and then cleared, so these keys are not sent to the other
        // players.
        if (code == 0x41 || code == 0x42 || code == 0x44) {
            executeHotkey(code, 0);  // the port hotkeys with their messages
            code = 0;
        }
    } else {
        if (code == 0x43 || code == 0x44)
            multiPlayEnd = 1;
        if (code == 0xE1)
            quitRequest = 1;
    }
    // The Alt flags outlive a call, so they are cleared here; otherwise a held Alt would carry
    // over into the next network game.
    if (multiPlayEnd)
        remoteLeftAlt = remoteRightAlt = 0;

    // A key taken by one port kind is hidden from the next and from the exchanged record. All
    // three calls still run with code 0, because sticks and mice must be read anyway.
    if (updateJoystickPorts(code)) code = 0;
    if (updateMousePorts(code)) code = 0;
    if (updatePaddlePorts(code)) code = 0;
    // Leaves before the exchange, so this last turn sends nothing and sets no merged ports.
    if (multiPlayEnd || quitRequest)
        return;

    playValues.keyEvent = code;
    PlayValues records[16];
    int count = exchange ? exchange(playValues, records, 16) : 0;
    // The result is used as an index limit for the 16 records, so it must not exceed them.
    count = std::clamp(count, 0, 16);

    for (int i = 0; i < count; i++) {
        // Keys for the machine come from the records, not from the local code; with no exchange
        // function none is typed.
        int t = records[i].keyEvent;
        if (t == 0)
            continue;
        switch (t) {
        case 0x38: remoteLeftAlt = 1; break;
        case 0xB8: remoteLeftAlt = 0; break;
        case 0xE038: remoteRightAlt = 1; break;
        case 0xE0B8: remoteRightAlt = 0; break;
        default: break;
        }
        // While a remote Alt is held, no key reaches the machine, the Alt press included. Its
        // release clears the flag first and so passes on to the mapping below.
        if (remoteLeftAlt || remoteRightAlt) {
            if (t == 0x3F || t == 0x40) {
                const int forward = t == 0x3F;
                links.insertDiskImage(8, forward);
                showTimedMessage(forward ? "Next disk inserted in device 8" : "Previous disk inserted in device 8",
                                 kMessageTicks);
            }
            t = 0;
        }
        if (t) {
            mapKeyAndRestore(unsigned(t));
        }
    }

    const MergedPorts merged = mergePlayValues(records, count);
    // Goes to links directly, because setPortJoystick() would put the merged state back into
    // playValues while capturing.
    links.setJoystick(0, merged.joystick[0]);
    links.setJoystick(1, merged.joystick[1]);
    links.setPaddles(0, merged.paddleX[0], merged.paddleY[0]);
    links.setPaddles(1, merged.paddleX[1], merged.paddleY[1]);
}

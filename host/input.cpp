// Keyboard and mouse of the view. The GTK handlers run on the GUI thread; the
// mouse state is read by the emulation thread through atomics.
#include "host/input.h"

#include <gtk/gtk.h>

#include <atomic>
#include <cmath>

#include "foundation/frame_timer.h"
#include "shell/control_port.h"
#include "shell/host_keys.h"
#include "shell/key_event_queue.h"

PcJoystickState readHostJoystick(int index);  // joystick.cpp

namespace {

HeldKeys heldKeys;  // GUI thread only
guint repeatTimer = 0;

std::atomic<int> mouseSumX{0}, mouseSumY{0};
std::atomic<int> mouseButtons{0};  // bit 0 left, 1 right, 2 middle
double lastX = 0, lastY = 0;
bool havePosition = false;
double restX = 0, restY = 0;  // sub-pixel motion not yet counted

// The flags word of a key message for a code of the live ring.
unsigned messageFlags(PcKeyCode code) {
    return (code & 0xE000) ? ((code & 0x7F) | 0x100) : (code & 0x7F);
}

void queue(PcKeyCode code) {
    if (code == 0)
        return;
    if (isPcKeyRelease(code))
        queueKeyUp(messageFlags(code));
    else
        queueKeyDown(messageFlags(code));
}

gboolean repeatTick(gpointer) {
    queue(heldKeys.repeat(FrameTimer::tick20ms()));
    return G_SOURCE_CONTINUE;
}

PcMouseState readMouse() {
    const int b = mouseButtons.load();
    return {mouseSumX.load(), mouseSumY.load(), (b & 1) ? 0x80 : 0, (b & 2) ? 0x80 : 0, (b & 4) ? 0x80 : 0};
}

}  // namespace

void startHostInput() {
    hostInputDevices.readMouse = readMouse;
    hostInputDevices.readJoystick = readHostJoystick;
    if (repeatTimer == 0)
        repeatTimer = g_timeout_add(10, repeatTick, nullptr);
}

void stopHostInput() {
    if (repeatTimer)
        g_source_remove(repeatTimer);
    repeatTimer = 0;
}

int hostKeyPress(unsigned hardwareKeycode) {
    // The X key code less 8 is the Linux input code.
    const int linuxCode = int(hardwareKeycode) - 8;
    if (pcKeyCodeFromLinux(linuxCode) == 0)
        return 0;
    queue(heldKeys.press(linuxCode, FrameTimer::tick20ms()));
    return 1;
}

int hostKeyRelease(unsigned hardwareKeycode) {
    const int linuxCode = int(hardwareKeycode) - 8;
    if (pcKeyCodeFromLinux(linuxCode) == 0)
        return 0;
    queue(heldKeys.release(linuxCode, FrameTimer::tick20ms()));
    return 1;
}

void hostFocusLost() {
    // Otherwise Alt stays held and the next letter runs a hotkey.
    PcKeyCode releases[256];
    const int n = heldKeys.releaseAll(releases, 256);
    for (int i = 0; i < n; i++)
        queue(releases[i]);
    mouseButtons = 0;
    havePosition = false;
}

void hostMouseMotion(double x, double y) {
    if (havePosition) {
        restX += x - lastX;
        restY += y - lastY;
        const double wholeX = std::trunc(restX), wholeY = std::trunc(restY);
        mouseSumX += int(wholeX);
        mouseSumY += int(wholeY);
        restX -= wholeX;
        restY -= wholeY;
    }
    lastX = x;
    lastY = y;
    havePosition = true;
}

void hostMouseButton(int button, int pressed) {
    const int bit = button == 1 ? 1 : button == 3 ? 2 : button == 2 ? 4 : 0;
    if (pressed)
        mouseButtons |= bit;
    else
        mouseButtons &= ~bit;
}

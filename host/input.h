// The view's keyboard and pointer, as the emulation reads them: key events
// become PC key codes in the live key ring (the window system's own repeat
// dropped, the keyboard's repeat made here), keys held when the window loses
// the focus are released, and pointer motion is summed as the mouse's
// movement. Called on the GUI thread by the view's event handlers.
#pragma once

// input.cpp
// Installs the mouse and joystick readers and starts the repeat timer (on
// the GUI thread's main loop). Call once after GTK is up.
void startHostInput();
void stopHostInput();
// A key event of the view with its hardware key code (the X key code).
// Returns 1 when the key is one of the emulator's (the view should then stop
// the window system from acting on it, e.g. F10 opening the menu bar).
int hostKeyPress(unsigned hardwareKeycode);
int hostKeyRelease(unsigned hardwareKeycode);
// The view or the window lost the keyboard focus: every held key is released.
void hostFocusLost();
// Pointer position over the view (pixels) and its buttons (1 left, 2 middle,
// 3 right).
void hostMouseMotion(double x, double y);
void hostMouseButton(int button, int pressed);

// Presses or releases one key by its X key code through the XTEST extension,
// as a keyboard does: send_key KEYCODE press|release. (xdotool's keysym
// names add modifier keys of their own: its Control_R also presses
// Control_L.)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return 1;
    const unsigned keycode = unsigned(std::strtoul(argv[1], nullptr, 0));
    XTestFakeKeyEvent(display, keycode, std::strcmp(argv[2], "press") == 0 ? True : False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

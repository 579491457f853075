// The display server's mode list through XRandR, kept apart from the video
// headers (Xlib's names collide with the emulator's).
#include "host/present_modes.h"

#include <gdk/gdk.h>
#ifdef VRN_HAVE_XRANDR
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>
#endif

// Appends to modes without clearing it, and leaves it as it was when the display is not an X11
// one, XRandR is absent or no resources come back.
void readServerModes(std::vector<ServerMode>& modes) {
#ifdef VRN_HAVE_XRANDR
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    ::Display* x = GDK_DISPLAY_XDISPLAY(display);
    int eventBase, errorBase;
    if (!XRRQueryExtension(x, &eventBase, &errorBase)) return;
    XRRScreenResources* resources = XRRGetScreenResources(x, DefaultRootWindow(x));
    if (!resources) return;
    for (int i = 0; i < resources->nmode; i++) {
        const XRRModeInfo& m = resources->modes[i];
        int rate = 0;
        // Pixel clock over the pixels of a whole frame, blanking included, rounded to the nearest
        // hertz: 148500000 / (2200 * 1125) gives 60. A zero total would divide by zero, so the
        // rate stays 0.
        if (m.hTotal && m.vTotal) rate = int(double(m.dotClock) / (double(m.hTotal) * double(m.vTotal)) + 0.5);
        if (m.width > 0 && m.height > 0) modes.push_back({int(m.width), int(m.height), rate});
    }
    XRRFreeScreenResources(resources);
#else
    (void)modes;
#endif
}

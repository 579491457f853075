// The drive LED on Scroll Lock. Kept apart from the rest of the window: the
// X11 headers' names would clash with the program's own.
#include <gtk/gtk.h>

#ifdef VRN_HAVE_XRANDR
#include <X11/XKBlib.h>
#include <gdk/gdkx.h>
#endif

#include "host/gui_internal.h"

// The drive LED on the X keyboard's Scroll Lock LED where the server allows
// it; otherwise the status bar's "SCRL" pane is lit.
gboolean showScrollLockLed(gpointer data) {
    int on = GPOINTER_TO_INT(data);
    bool done = false;
#ifdef VRN_HAVE_XRANDR
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display)) {
        Display* x = GDK_DISPLAY_XDISPLAY(display);
        Atom scrollLock = XInternAtom(x, "Scroll Lock", False);
        done = XkbSetNamedIndicator(x, XkbUseCoreKbd, scrollLock, True, on ? True : False, nullptr);
        XFlush(x);
    }
#endif
    gui.scrollLedOnPane = done ? 0 : on;
    updateLockPanes();
    return G_SOURCE_REMOVE;
}

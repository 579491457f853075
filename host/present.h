// The video output's window side: the presented picture handed from the
// emulation thread to the GUI thread and painted into the view, the window
// shapes of the screen modes (view size, full screen, the window's place),
// and the full-screen sizes the display server offers (XRandR).
//
// The emulation thread calls only the VideoHost members installed by
// presentAttachWindow (video/video_output.h); they copy or post, and the GUI
// thread never waits for the emulation thread: it only swaps a finished
// picture under a lock held for a few instructions.
#pragma once
#include <gtk/gtk.h>

// present.cpp (GUI thread)
// Called once by the window layer after it has built the frame and the view:
// reads the desktop format and the screen modes and installs the VideoHost.
void presentAttachWindow(GtkWindow* frame, GtkWidget* view);
// The view's draw handler: paints the last presented picture stretched over
// the view (window modes) or centred on the full screen.
void presentPaintView(cairo_t* cr, int width, int height);
// The size of the back buffer of the requested mode (the window keeps the
// view in this proportion).
int presentBufferWidth();
int presentBufferHeight();

// Test switch: with VRN_VIDEO_FALLBACK=1 in the environment the primary
// output reports that it cannot show a window, and the 384 x 282 fallback
// surface is used for the run.

// The frame window: menu bar, view and status bar, key and pointer events of
// the view, dropped files, and keeping the view in the picture's proportion.
#include <gtk/gtk.h>

#include <cstdio>

#include "host/gui.h"
#include "host/gui_internal.h"
#include "host/input.h"
#include "host/present.h"
#include "shell/host_services.h"
#include "video/video_output.h"
#include "shell/session.h"
#include "shell/session_link.h"


GuiWindow gui;

namespace {

constexpr int kFrameWidth = 396, kFrameHeight = 364;
constexpr int kViewWidth = 384, kViewHeight = 282;

int bufferWidth() { return presentBufferWidth(); }
int bufferHeight() { return presentBufferHeight(); }

gboolean drawView(GtkWidget* widget, cairo_t* cr, gpointer) {
    int width = gtk_widget_get_allocated_width(widget);
    int height = gtk_widget_get_allocated_height(widget);
    presentPaintView(cr, width, height);
    // The picture is repainted here from the last presented frame; the
    // emulation side is asked to present again only when the view's size
    // changes (below).
    return TRUE;
}

gboolean keyPress(GtkWidget*, GdkEventKey* event, gpointer) {
    hostKeyPress(event->hardware_keycode);
    // Every key belongs to the emulator: nothing of the window acts on it.
    return TRUE;
}

gboolean keyRelease(GtkWidget*, GdkEventKey* event, gpointer) {
    hostKeyRelease(event->hardware_keycode);
    return TRUE;
}

gboolean focusOut(GtkWidget*, GdkEventFocus*, gpointer) {
    hostFocusLost();
    return FALSE;
}

// In a full-screen display mode the pointer is hidden over the view.
void updateCursor(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window) return;
    static int hidden = -1;
    int hide = hideFullScreenCursor();
    if (hide == hidden) return;
    hidden = hide;
    GdkCursor* cursor = hide ? gdk_cursor_new_from_name(gtk_widget_get_display(widget), "none") : nullptr;
    gdk_window_set_cursor(window, cursor);
    if (cursor) g_object_unref(cursor);
}

void activeChanged(GObject* frame, GParamSpec*, gpointer) {
    setAppActive(gtk_window_is_active(GTK_WINDOW(frame)) ? 1 : 0);
}

gboolean motion(GtkWidget* widget, GdkEventMotion* event, gpointer) {
    if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
    updateCursor(widget);
    hostMouseMotion(event->x, event->y);
    return FALSE;
}

gboolean button(GtkWidget* widget, GdkEventButton* event, gpointer) {
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE) {
        gtk_widget_grab_focus(widget);
        hostMouseButton(int(event->button), event->type == GDK_BUTTON_PRESS);
    }
    return FALSE;
}

void dropReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
                  gpointer) {
    gchar** uris = gtk_selection_data_get_uris(data);
    if (uris && uris[0]) {
        // Only the first of several files is started.
        if (gchar* path = g_filename_from_uri(uris[0], nullptr, nullptr)) {
            EmulatorSession::openFile(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    gtk_drag_finish(context, TRUE, FALSE, time);
}

// Keeps the view in the back buffer's proportion: a change of the view's
// width sets its height, a change of its height alone sets its width.
void viewResized(GtkWidget*, GdkRectangle* area, gpointer) {
    int width = area->width, height = area->height;
    sessionLink.repaintRequest.store(1);
    int oldWidth = gui.lastViewWidth, oldHeight = gui.lastViewHeight;
    // A new size (not the first one) is shown in the status bar.
    if (oldWidth && (width != oldWidth || height != oldHeight)) {
        char text[32];
        std::snprintf(text, sizeof text, "%d x %d", width, height);
        setStatusPaneText(text);
    }
    gui.lastViewWidth = width;
    gui.lastViewHeight = height;
    if (oldWidth == 0 || gtk_window_is_maximized(GTK_WINDOW(gui.frame))) return;
    int bw = bufferWidth(), bh = bufferHeight();
    if (bw <= 0 || bh <= 0) return;
    int wantWidth = width, wantHeight = height;
    if (width != oldWidth)
        wantHeight = width * bh / bw;
    else if (height != oldHeight)
        wantWidth = height * bw / bh;
    if (wantWidth == width && wantHeight == height) return;
    int frameWidth, frameHeight;
    gtk_window_get_size(GTK_WINDOW(gui.frame), &frameWidth, &frameHeight);
    gtk_window_resize(GTK_WINDOW(gui.frame), frameWidth + wantWidth - width, frameHeight + wantHeight - height);
}

GtkWidget* makePane(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(frame), label);
    gtk_widget_set_margin_start(label, 4);
    gtk_widget_set_margin_end(label, 4);
    return frame;
}

void setPaneLit(GtkWidget* pane, int lit) {
    gtk_widget_set_sensitive(gtk_bin_get_child(GTK_BIN(pane)), lit ? TRUE : FALSE);
}

void lockStateChanged(GdkKeymap*, gpointer) { updateLockPanes(); }

gboolean deleteEvent(GtkWidget*, GdkEvent*, gpointer) {
    requestQuit();
    return TRUE;  // the frame stays until the emulation thread has ended
}

}  // namespace

void setStatusPaneText(const char* text) {
    if (!gui.statusText) return;
    gtk_label_set_text(GTK_LABEL(gui.statusText), text ? text : "");
}

void updateLockPanes() {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    setPaneLit(gui.capsPane, gdk_keymap_get_caps_lock_state(keymap));
    setPaneLit(gui.numPane, gdk_keymap_get_num_lock_state(keymap));
    setPaneLit(gui.scrollPane, gui.scrollLedOnPane || gdk_keymap_get_scroll_lock_state(keymap));
}

void createMainWindow() {
    // F10 and Alt belong to the emulator: no menu-bar key, no mnemonics and
    // no accelerators (the key names in the menu are labels only).
    GtkSettings* settings = gtk_settings_get_default();
    g_object_set(settings, "gtk-menu-bar-accel", "", "gtk-enable-mnemonics", FALSE, "gtk-enable-accels", FALSE,
                 nullptr);

    gui.frame = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(gui.frame), kFrameTitle);
    gtk_window_set_default_size(GTK_WINDOW(gui.frame), kFrameWidth, kFrameHeight);
    g_signal_connect(gui.frame, "delete-event", G_CALLBACK(deleteEvent), nullptr);
    g_signal_connect(gui.frame, "notify::is-active", G_CALLBACK(activeChanged), nullptr);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(gui.frame), column);

    gui.menuBar = buildMenuBar();
    gtk_box_pack_start(GTK_BOX(column), gui.menuBar, FALSE, FALSE, 0);

    gui.view = gtk_drawing_area_new();
    gtk_widget_set_name(gui.view, "view");
    gtk_widget_set_can_focus(gui.view, TRUE);
    gtk_widget_set_size_request(gui.view, 1, 1);
    gtk_widget_add_events(gui.view, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(gui.view, "draw", G_CALLBACK(drawView), nullptr);
    g_signal_connect(gui.view, "key-press-event", G_CALLBACK(keyPress), nullptr);
    g_signal_connect(gui.view, "key-release-event", G_CALLBACK(keyRelease), nullptr);
    g_signal_connect(gui.view, "focus-out-event", G_CALLBACK(focusOut), nullptr);
    g_signal_connect(gui.view, "motion-notify-event", G_CALLBACK(motion), nullptr);
    g_signal_connect(gui.view, "button-press-event", G_CALLBACK(button), nullptr);
    g_signal_connect(gui.view, "button-release-event", G_CALLBACK(button), nullptr);
    g_signal_connect(gui.view, "size-allocate", G_CALLBACK(viewResized), nullptr);
    GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_dest_set(gui.view, GTK_DEST_DEFAULT_ALL, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(gui.view, "drag-data-received", G_CALLBACK(dropReceived), nullptr);
    gtk_box_pack_start(GTK_BOX(column), gui.view, TRUE, TRUE, 0);

    gui.statusBar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
    gui.statusText = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(gui.statusText), 0);
    gtk_label_set_ellipsize(GTK_LABEL(gui.statusText), PANGO_ELLIPSIZE_END);
    GtkWidget* textPane = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(textPane), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(textPane), gui.statusText);
    gtk_box_pack_start(GTK_BOX(gui.statusBar), textPane, TRUE, TRUE, 0);
    gui.capsPane = makePane("CAP");
    gui.numPane = makePane("NUM");
    gui.scrollPane = makePane("SCRL");
    for (GtkWidget* pane : {gui.capsPane, gui.numPane, gui.scrollPane})
        gtk_box_pack_start(GTK_BOX(gui.statusBar), pane, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(column), gui.statusBar, FALSE, FALSE, 0);

    g_signal_connect(gdk_keymap_get_for_display(gdk_display_get_default()), "state-changed",
                     G_CALLBACK(lockStateChanged), nullptr);

    gtk_widget_show_all(gui.frame);
    // The view starts at the picture's size; afterwards it follows the frame.
    int menuHeight = 0, statusHeight = 0;
    gtk_widget_get_preferred_height(gui.menuBar, nullptr, &menuHeight);
    gtk_widget_get_preferred_height(gui.statusBar, nullptr, &statusHeight);
    gtk_window_resize(GTK_WINDOW(gui.frame), kViewWidth, kViewHeight + menuHeight + statusHeight);
    updateLockPanes();
    gtk_widget_grab_focus(gui.view);
    presentAttachWindow(GTK_WINDOW(gui.frame), gui.view);
}

// The presented picture, the window shapes and the screen-mode list.
#include "host/present.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "shell/host_services.h"
#include "video/video_output.h"

#include "host/present_modes.h"

namespace {

// One picture in cairo's RGB24 layout (0x00RRGGBB words).
struct PresentedPicture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    int windowed = 1;
};

struct PresentState {
    GtkWindow* frame = nullptr;
    GtkWidget* view = nullptr;
    std::atomic<int> desktopFormat{FormatX8R8G8B8};
    std::vector<ScreenModeInfo> screenModes;  // written before the host is installed
    std::atomic<int> bufferWidth{384}, bufferHeight{282};
    std::atomic<int> fullScreenMode{0};  // the requested mode is a full-screen one

    // Three pictures: the emulation thread fills `writing`, the GUI thread
    // shows `shown`, `ready` is handed over under the lock.
    PresentedPicture pictures[3];
    int writing = 0, ready = 1, shown = 2;
    int fresh = 0;
    unsigned presented = 0, painted = 0;
    std::chrono::steady_clock::time_point lastPaint;
    std::mutex lock;
    std::condition_variable paintedSignal;

    // The window's place before full screen (GUI thread only).
    int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0, placeSaved = 0;
    int fullScreen = 0;
};
PresentState state;

// ---- picture conversion (emulation thread) ----

void convert(PresentedPicture& out, const uint8_t* pixels, int pitch, int width, int height, int format) {
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; y++) {
        const uint8_t* row = pixels + size_t(y) * pitch;
        uint32_t* target = out.pixels.data() + size_t(y) * width;
        if (format == FormatX8R8G8B8) {
            std::memcpy(target, row, size_t(width) * 4);
            continue;
        }
        const uint16_t* source = reinterpret_cast<const uint16_t*>(row);
        for (int x = 0; x < width; x++) {
            uint32_t v = source[x], r, g, b;
            if (format == FormatR5G6B5) {
                r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
                g = g << 2 | g >> 4;
            } else {
                r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
                g = g << 3 | g >> 2;
            }
            r = r << 3 | r >> 2;
            b = b << 3 | b >> 2;
            target[x] = r << 16 | g << 8 | b;
        }
    }
}

gboolean redrawOnGui(gpointer) {
    if (state.view) gtk_widget_queue_draw(state.view);
    return G_SOURCE_REMOVE;
}

void hostPresent(const uint8_t* pixels, int pitch, int width, int height, int format, int windowed) {
    if (!pixels || width <= 0 || height <= 0) return;
    PresentedPicture& target = state.pictures[state.writing];
    convert(target, pixels, pitch, width, height, format);
    target.windowed = windowed;
    unsigned sequence;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        std::swap(state.writing, state.ready);
        state.fresh = 1;
        sequence = ++state.presented;
    }
    g_idle_add(redrawOnGui, nullptr);
    // As a present timed by the vertical refresh: wait until the window has
    // shown the previous picture. A window that is not being painted at all
    // (hidden, minimised) is not waited for.
    std::unique_lock<std::mutex> hold(state.lock);
    if (std::chrono::steady_clock::now() - state.lastPaint > std::chrono::milliseconds(100)) return;
    state.paintedSignal.wait_for(hold, std::chrono::milliseconds(20),
                                 [&] { return state.painted + 1 >= sequence; });
}

// ---- window shapes (posted to the GUI thread) ----

struct ShapeRequest {
    int windowed, bufferWidth, bufferHeight, saveWindowPlace, restoreWindowPlace;
};

void showSiblings(int show) {
    GtkWidget* parent = state.view ? gtk_widget_get_parent(state.view) : nullptr;
    if (!parent || !GTK_IS_CONTAINER(parent)) return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(parent));
    for (GList* c = children; c; c = c->next) {
        GtkWidget* child = GTK_WIDGET(c->data);
        if (child == state.view) continue;
        if (show)
            gtk_widget_show(child);
        else
            gtk_widget_hide(child);
    }
    g_list_free(children);
}

// Gives the view the back buffer's size (a window mode), once the frame's
// layout has settled.
gboolean sizeViewOnGui(gpointer data) {
    ShapeRequest* request = static_cast<ShapeRequest*>(data);
    if (state.frame && state.view && !state.fullScreen) {
        int frameWidth, frameHeight;
        gtk_window_get_size(state.frame, &frameWidth, &frameHeight);
        int viewWidth = gtk_widget_get_allocated_width(state.view);
        int viewHeight = gtk_widget_get_allocated_height(state.view);
        if (viewWidth > 1 && viewHeight > 1 &&
            (viewWidth != request->bufferWidth || viewHeight != request->bufferHeight))
            gtk_window_resize(state.frame, frameWidth + request->bufferWidth - viewWidth,
                              frameHeight + request->bufferHeight - viewHeight);
    }
    delete request;
    return G_SOURCE_REMOVE;
}

gboolean applyShapeOnGui(gpointer data) {
    ShapeRequest* request = static_cast<ShapeRequest*>(data);
    if (!state.frame || !state.view) {
        delete request;
        return G_SOURCE_REMOVE;
    }
    if (!request->windowed) {
        if (request->saveWindowPlace || !state.placeSaved) {
            gtk_window_get_position(state.frame, &state.savedX, &state.savedY);
            gtk_window_get_size(state.frame, &state.savedWidth, &state.savedHeight);
            state.placeSaved = 1;
        }
        showSiblings(0);
        gtk_window_fullscreen(state.frame);
        // Without a window manager that knows full screen, cover the monitor
        // ourselves (with one, this is what it does anyway).
        GdkDisplay* display = gdk_display_get_default();
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(state.frame));
        GdkMonitor* monitor = display && window ? gdk_display_get_monitor_at_window(display, window) : nullptr;
        if (monitor) {
            GdkRectangle area;
            gdk_monitor_get_geometry(monitor, &area);
            gtk_window_move(state.frame, area.x, area.y);
            gtk_window_resize(state.frame, area.width, area.height);
        }
        state.fullScreen = 1;
        delete request;
        return G_SOURCE_REMOVE;
    }
    if (state.fullScreen) {
        gtk_window_unfullscreen(state.frame);
        showSiblings(1);
        state.fullScreen = 0;
        if (state.placeSaved) {
            gtk_window_resize(state.frame, state.savedWidth, state.savedHeight);
            if (request->restoreWindowPlace) gtk_window_move(state.frame, state.savedX, state.savedY);
        }
    }
    // After the layout has followed the shown bars and the new size.
    g_timeout_add(50, sizeViewOnGui, request);
    return G_SOURCE_REMOVE;
}

int hostApplyMode(const DisplayMode& mode, int saveWindowPlace, int restoreWindowPlace) {
    state.fullScreenMode.store(mode.windowed ? 0 : 1);
    state.bufferWidth.store(mode.bufferWidth);
    state.bufferHeight.store(mode.bufferHeight);
    g_idle_add(applyShapeOnGui, new ShapeRequest{mode.windowed, mode.bufferWidth, mode.bufferHeight,
                                                 saveWindowPlace, restoreWindowPlace});
    return 1;
}

gboolean iconifyOnGui(gpointer data) {
    if (state.frame) {
        if (GPOINTER_TO_INT(data))
            gtk_window_iconify(state.frame);
        else
            gtk_window_deiconify(state.frame);
    }
    return G_SOURCE_REMOVE;
}

void hostMinimize(int minimize) { g_idle_add(iconifyOnGui, GINT_TO_POINTER(minimize ? 1 : 0)); }

int hostOpenOutput() {
    const char* fallback = std::getenv("VRN_VIDEO_FALLBACK");
    return fallback && *fallback && *fallback != '0' ? 0 : 1;
}

int hostDesktopFormat() { return state.desktopFormat.load(); }

int hostListScreenModes(ScreenModeInfo* modes, int capacity) {
    int n = 0;
    for (const ScreenModeInfo& mode : state.screenModes) {
        if (n == capacity) break;
        modes[n++] = mode;
    }
    return n;
}

const VideoHost videoHost = {hostOpenOutput, hostDesktopFormat, hostListScreenModes,
                             hostApplyMode,  hostPresent,       hostMinimize};

// ---- the display server's modes (GUI thread, at attach) ----

void addSize(int width, int height, int rate) {
    // Every size is offered in the three formats: the picture is converted
    // for the window whatever the buffer's format.
    for (int format : {FormatX8R8G8B8, FormatX1R5G5B5, FormatR5G6B5}) {
        bool known = false;
        for (const ScreenModeInfo& m : state.screenModes)
            if (m.width == width && m.height == height && m.refreshRate == rate && m.format == format) known = true;
        if (!known) state.screenModes.push_back({width, height, rate, format});
    }
}

void readScreenModes(GtkWindow* frame) {
    state.screenModes.clear();
    std::vector<ServerMode> server;
    readServerModes(server);
    for (const ServerMode& m : server) addSize(m.width, m.height, m.refreshRate);
    if (state.screenModes.empty()) {
        // No mode list: the monitor's own size.
        GdkDisplay* display = gdk_display_get_default();
        GdkWindow* window = frame ? gtk_widget_get_window(GTK_WIDGET(frame)) : nullptr;
        GdkMonitor* monitor = display && window ? gdk_display_get_monitor_at_window(display, window)
                                                : display ? gdk_display_get_primary_monitor(display) : nullptr;
        if (monitor) {
            GdkRectangle area;
            gdk_monitor_get_geometry(monitor, &area);
            addSize(area.width, area.height, gdk_monitor_get_refresh_rate(monitor) / 1000);
        }
    }
}

}  // namespace

void presentAttachWindow(GtkWindow* frame, GtkWidget* view) {
    state.frame = frame;
    state.view = view;
    GdkVisual* visual = gtk_widget_get_visual(view);
    int depth = visual ? gdk_visual_get_depth(visual) : 24;
    state.desktopFormat.store(depth >= 24 ? FormatX8R8G8B8 : depth == 16 ? FormatR5G6B5 : depth == 15 ? FormatX1R5G5B5 : 0);
    readScreenModes(frame);
    state.lastPaint = std::chrono::steady_clock::now();
    hostServices.fullScreenActive = [] { return state.fullScreenMode.load(); };
    setVideoHost(&videoHost);
}

int presentBufferWidth() { return state.bufferWidth.load(); }
int presentBufferHeight() { return state.bufferHeight.load(); }

void presentPaintView(cairo_t* cr, int width, int height) {
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (state.fresh) {
            std::swap(state.ready, state.shown);
            state.fresh = 0;
        }
        state.painted = state.presented;
        state.lastPaint = std::chrono::steady_clock::now();
    }
    state.paintedSignal.notify_all();
    PresentedPicture& picture = state.pictures[state.shown];
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0 ||
        picture.pixels.size() < size_t(picture.width) * picture.height) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        return;
    }
    // The picture keeps its shape in any view (a hidden status bar, a
    // maximised window, full screen): as large as fits, centred, and the
    // bars beside it in the colour of its corner, which is the border's.
    const uint32_t corner = picture.pixels[0];
    cairo_set_source_rgb(cr, (corner >> 16 & 255) / 255.0, (corner >> 8 & 255) / 255.0, (corner & 255) / 255.0);
    cairo_paint(cr);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture.pixels.data()), CAIRO_FORMAT_RGB24,
                                            picture.width, picture.height, picture.width * 4);
    double scaleX = double(width) / picture.width, scaleY = double(height) / picture.height;
    const double scale = scaleX < scaleY ? scaleX : scaleY;
    const double offsetX = (width - picture.width * scale) / 2;
    const double offsetY = (height - picture.height * scale) / 2;
    cairo_save(cr);
    cairo_translate(cr, offsetX, offsetY);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

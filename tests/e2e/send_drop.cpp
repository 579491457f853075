// Drops one file on a window through the X drag-and-drop protocol, as a file
// manager does: send_drop WINDOW-ID X Y PATH (X, Y inside the window).
// Exits 0 once the target has taken the drop, 1 on failure or time-out.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Display* display;
Window source, target;

// Puts source in l[0] of each message, so the target knows which window to answer, and flushes so
// that the request does not wait in Xlib's buffer.
void sendMessage(Atom type, long l1, long l2, long l3, long l4) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    display = XOpenDisplay(nullptr);
    if (!display) return 1;
    target = Window(std::strtoul(argv[1], nullptr, 0));
    int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    std::string uri = std::string("file://") + argv[4] + "\r\n";

    Atom aware = XInternAtom(display, "XdndAware", False);
    Atom enter = XInternAtom(display, "XdndEnter", False);
    Atom position = XInternAtom(display, "XdndPosition", False);
    Atom status = XInternAtom(display, "XdndStatus", False);
    Atom drop = XInternAtom(display, "XdndDrop", False);
    Atom leave = XInternAtom(display, "XdndLeave", False);
    Atom finished = XInternAtom(display, "XdndFinished", False);
    Atom selection = XInternAtom(display, "XdndSelection", False);
    Atom copy = XInternAtom(display, "XdndActionCopy", False);
    Atom uriList = XInternAtom(display, "text/uri-list", False);

    // The window that speaks the protocol is the top-level one with XdndAware.
    Atom type;
    int format;
    unsigned long items, rest;
    unsigned char* data = nullptr;
    // Only the property's presence matters, so one 32-bit unit is enough. Success alone proves
    // nothing: a window without the property also gives Success, but leaves data null.
    if (XGetWindowProperty(display, target, aware, 0, 1, False, AnyPropertyType, &type, &format, &items, &rest,
                           &data) != Success || !data) {
        std::fprintf(stderr, "window %lx is not a drop target\n", target);
        return 1;
    }
    XFree(data);

    // Never mapped: it exists to own the selection and to be the address for replies, which arrive
    // without XSelectInput. It owns the selection before the first message, because the target may
    // ask for the data as soon as the drag enters.
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, source, CurrentTime);
    Window child;
    int rootX, rootY;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);

    // The top byte of l[1] holds protocol version 5; the clear lowest bit says that the offered
    // types fit in this message.
    sendMessage(enter, 5L << 24, long(uriList), 0, 0);
    // Root x goes in the upper 16 bits and y in the lower: 300, 200 becomes 0x012C00C8.
    sendMessage(position, 0, (long(rootX) << 16) | rootY, CurrentTime, long(copy));
    bool accepted = false, dropped = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // XNextEvent blocks on an empty queue and could outlast the deadline, so the loop sleeps
        // 10 ms and checks the time again.
        if (!XPending(display)) {
            struct timespec pause = {0, 10000000};
            nanosleep(&pause, nullptr);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // The dropped flag keeps a later status from sending a second drop. Bit 0 of l[1] is the
        // target's consent; without it the loop ends and the leave below is sent.
        if (event.type == ClientMessage && event.xclient.message_type == status && !dropped) {
            accepted = event.xclient.data.l[1] & 1;
            if (!accepted) break;
            sendMessage(drop, 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (event.type == SelectionRequest) {
            XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply = {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            if (request.target == uriList) {
                // The bytes must be on the requestor's window before SelectionNotify goes out,
                // since that event tells it to read them. For other types the property stays None,
                // which means refusal.
                XChangeProperty(display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uri.data()), int(uri.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == ClientMessage && event.xclient.message_type == finished) {
            XCloseDisplay(display);
            return 0;
        }
    }
    // A leave would contradict a drop already sent. Both flags become true in the same pass, so
    // accepted here means that no XdndFinished followed the drop; a time-out without a status
    // counts as not accepted.
    if (!dropped) sendMessage(leave, 0, 0, 0, 0);
    std::fprintf(stderr, accepted ? "the drop was not finished\n" : "the drop was not accepted\n");
    XCloseDisplay(display);
    return 1;
}

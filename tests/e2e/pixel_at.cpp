// Prints the colour of one pixel of a window as six hex digits (RRGGBB):
// pixel_at WINDOW-ID X Y (negative X or Y count from the right or bottom).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    Window window = Window(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    if (x < 0) x += attributes.width;
    if (y < 0) y += attributes.height;
    if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) return 1;
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 1;
    XColor colour;
    colour.pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XQueryColor(display, attributes.colormap, &colour);
    std::printf("%02x%02x%02x\n", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
    XCloseDisplay(display);
    return 0;
}

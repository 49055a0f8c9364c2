// Writes a PNG of one X window as it is on the screen, for a person to look at.
// Usage: screenshot WINDOW-ID FILE.png   (the window id in hex or decimal)
#include "support/Png.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Exits with 2 for a wrong argument count and with 1 when the display, the window, the capture or
// the writing fails. The pixels are copied out of the X image first, so the image and the display
// are released before the file is written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW-ID FILE.png\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screenshot: no X display\n");
        return 1;
    }
    // Base 0 lets the prefix choose: "0x1a" and "26" name the same window, and a leading 0 means
    // octal. Text that holds no number gives 0.
    const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        std::fprintf(stderr, "screenshot: no window %s\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        XCloseDisplay(display);
        return 1;
    }
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(attributes.width) *
                   static_cast<std::size_t>(attributes.height));
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            // The mask keeps the low 24 bits, so 0xFF102030 becomes 0x102030. Pushing row by row
            // puts pixel (x, y) at index y * width + x.
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFU);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return halyard::test::writePng(argv[2], attributes.width, attributes.height, pixels) ? 0 : 1;
}

/*
 * Wraps one X connection and one top-level window for an editor to open into. create() builds both
 * and hands out the window only when it is mapped; pump() then keeps the connection drained until
 * destroy() or the destructor ends it. All calls share State, whose `alive` flag tells whether the
 * window still exists.
 */
#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <cstdint>

namespace halyard::host {

struct HostWindow::State {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    bool alive = false;
};

std::unique_ptr<HostWindow> HostWindow::create(int width, int height, int depth,
                                               std::string& error) {
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(nullptr);
    if (state->display == nullptr) {
        error = "cannot open the X display (is DISPLAY set?)";
        return nullptr;
    }
    Display* display = state->display;
    const int screen = XDefaultScreen(display);
    XVisualInfo info{};
    if (XMatchVisualInfo(display, screen, depth, TrueColor, &info) == 0) {
        error = "the display has no " + std::to_string(depth) + "-bit TrueColor visual";
        XCloseDisplay(display);
        return nullptr;
    }
    const Window root = XRootWindow(display, screen);
    // A visual other than the root's needs its own colormap and an explicit border pixel; with the
    // inherited ones XCreateWindow fails with BadMatch.
    state->colormap = XCreateColormap(display, root, info.visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = state->colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0x00404040;
    attributes.event_mask = StructureNotifyMask;
    state->window =
        XCreateWindow(display, root, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, depth, InputOutput, info.visual,
                      CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, state->window, "halyard-host editor");
    XMapWindow(display, state->window);
    // The server must know the window before its id goes to code that may use another connection.
    XSync(display, False);
    state->alive = true;
    return std::unique_ptr<HostWindow>(new HostWindow(std::move(state)));
}

HostWindow::HostWindow(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {}

HostWindow::~HostWindow() {
    // Does nothing if the window was destroyed earlier. The display closes last, as the calls
    // before it need the connection.
    destroy();
    XFreeColormap(state_->display, state_->colormap);
    XCloseDisplay(state_->display);
}

// The id itself travels as the pointer's value; it is not an address to read.
void* HostWindow::parent() const noexcept {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(state_->window));
}

unsigned long HostWindow::id() const noexcept {
    return state_->window;
}

void HostWindow::destroy() noexcept {
    // A second XDestroyWindow would raise BadWindow, which ends the process under Xlib's default
    // error handler.
    if (state_->alive) {
        XDestroyWindow(state_->display, state_->window);
        XSync(state_->display, False);
        state_->alive = false;
    }
}

void HostWindow::pump(int milliseconds) noexcept {
    pollfd wait{XConnectionNumber(state_->display), POLLIN, 0};
    // Events may already sit in Xlib's queue, where poll() on the socket would not see them, so it
    // waits only when nothing is pending.
    if (XPending(state_->display) == 0) {
        poll(&wait, 1, milliseconds);
    }
    while (XPending(state_->display) > 0) {
        XEvent event{};
        XNextEvent(state_->display, &event);
    }
}

} // namespace halyard::host

// The editor window on X11. Every X11 header stays inside the source files of this folder:
// Xlib's typedefs (Font, Window, Display, Status) and macros (None, True, Bool) collide with names
// of the rest of the system.
#include "platform/EditorWindow.h"

#include "editor/EditorView.h"
#include "platform/x11/X11Keys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace halyard::platform {
namespace {

// ---- The error filter ----
// Xlib has one error handler per process, and its default one ends the process. An editor's
// connection meets errors in ordinary use: the host may destroy the parent window before it
// closes the editor, and a server may refuse shared memory. Those errors are recorded for the
// connection that caused them; an error of any other connection (the host's own) goes to the
// handler that was there before, as if the editor had never installed its own.
class ErrorFilter {
public:
    static void add(Display* display) {
        const std::lock_guard<std::mutex> guard(mutex());
        Registry& r = registry();
        if (r.entries.empty()) {
            r.previous = XSetErrorHandler(&ErrorFilter::handle);
        }
        r.entries.push_back({display, false});
    }

    static void remove(Display* display) noexcept {
        const std::lock_guard<std::mutex> guard(mutex());
        Registry& r = registry();
        std::erase_if(r.entries, [display](const Entry& e) { return e.display == display; });
        if (r.entries.empty()) {
            // Put the previous handler back unless someone installed another after this one:
            // that one stays, and it may still pass errors on here, which go on to `previous`.
            const XErrorHandler current = XSetErrorHandler(r.previous);
            if (current != &ErrorFilter::handle) {
                XSetErrorHandler(current);
            }
        }
    }

    // Whether an error arrived on `display` since the last call.
    static bool takeError(Display* display) noexcept {
        const std::lock_guard<std::mutex> guard(mutex());
        for (Entry& e : registry().entries) {
            if (e.display == display) {
                return std::exchange(e.failed, false);
            }
        }
        return false;
    }

private:
    struct Entry {
        Display* display;
        bool failed;
    };
    struct Registry {
        std::vector<Entry> entries;
        XErrorHandler previous = nullptr;
    };

    static std::mutex& mutex() noexcept {
        static std::mutex m;
        return m;
    }
    static Registry& registry() noexcept {
        static Registry r;
        return r;
    }

    static int handle(Display* display, XErrorEvent* event) {
        XErrorHandler previous = nullptr;
        {
            const std::lock_guard<std::mutex> guard(mutex());
            for (Entry& e : registry().entries) {
                if (e.display == display) {
                    e.failed = true;
                    return 0;
                }
            }
            previous = registry().previous;
        }
        return previous != nullptr ? previous(display, event) : 0;
    }
};

// Two presses of the first button this close in time and place make a double click.
constexpr Time kDoubleClickMilliseconds = 400;
constexpr int kDoubleClickDistance = 4;
// How long the editor thread waits for the connection before it asks the view for changes.
constexpr int kUpdateMilliseconds = 30;
constexpr int kButtonWheelUp = 4;
constexpr int kButtonWheelDown = 5;

class X11EditorWindow final : public EditorWindow {
public:
    X11EditorWindow(Display* display, Window parent, editor::EditorView& view) noexcept
        : display_(display), parent_(parent), view_(view) {}

    ~X11EditorWindow() override {
        if (thread_.joinable()) {
            stop_.store(true, std::memory_order_relaxed);
            wake();
            thread_.join();
        }
        freeImage();
        if (gc_ != nullptr) {
            XFreeGC(display_, gc_);
        }
        // The window died with the parent when the host destroyed that first; destroying it
        // again would only raise an error, which the filter would swallow anyway.
        if (window_ != 0 && windowAlive_.load(std::memory_order_relaxed)) {
            XDestroyWindow(display_, window_);
        }
        if (colormap_ != 0) {
            XFreeColormap(display_, colormap_);
        }
        // Errors of the requests above arrive while the filter still knows the connection.
        XSync(display_, False);
        ErrorFilter::remove(display_);
        XCloseDisplay(display_);
        for (const int fd : wakePipe_) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    X11EditorWindow(const X11EditorWindow&) = delete;
    X11EditorWindow& operator=(const X11EditorWindow&) = delete;
    X11EditorWindow(X11EditorWindow&&) = delete;
    X11EditorWindow& operator=(X11EditorWindow&&) = delete;

    // [interface thread] Builds the window; on false the destructor frees what was built.
    bool create() {
        ErrorFilter::add(display_);
        const int screen = XDefaultScreen(display_);
        // An explicit 24-bit TrueColor visual, colormap and border pixel: a child inherits the
        // parent's visual otherwise, and with a 32-bit (ARGB) parent a 24-bit image no longer
        // matches the window (XPutImage fails with BadMatch).
        XVisualInfo info{};
        if (XMatchVisualInfo(display_, screen, 24, TrueColor, &info) == 0 ||
            info.red_mask != 0xFF0000 || info.green_mask != 0x00FF00 ||
            info.blue_mask != 0x0000FF) {
            return false;
        }
        visual_ = info.visual;
        colormap_ = XCreateColormap(display_, XRootWindow(display_, screen), visual_, AllocNone);
        width_ = std::max(1, view_.width());
        height_ = std::max(1, view_.height());
        shownWidth_.store(width_, std::memory_order_relaxed);
        shownHeight_.store(height_, std::memory_order_relaxed);

        XSetWindowAttributes attributes{};
        attributes.colormap = colormap_;
        attributes.border_pixel = 0;
        attributes.background_pixel = 0;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                PointerMotionMask | KeyPressMask | StructureNotifyMask;
        window_ =
            XCreateWindow(display_, parent_, 0, 0, static_cast<unsigned>(width_),
                          static_cast<unsigned>(height_), 0, 24, InputOutput, visual_,
                          CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
        // The parent's destruction is how a host that skips effEditClose (or calls it late)
        // tells the editor it is gone.
        XSelectInput(display_, parent_, StructureNotifyMask);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        XSync(display_, False);
        if (ErrorFilter::takeError(display_)) {
            windowAlive_.store(false, std::memory_order_relaxed); // no such parent
            return false;
        }
        if (!makeImage()) {
            return false;
        }
        XMapWindow(display_, window_);
        XSync(display_, False);
        // Non-blocking: a host that idles faster than the thread drains must never wait here.
        if (ErrorFilter::takeError(display_) ||
            pipe2(wakePipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            return false;
        }
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void idle() noexcept override { wake(); }

    [[nodiscard]] bool parentAlive() const noexcept override {
        return windowAlive_.load(std::memory_order_relaxed);
    }
    [[nodiscard]] int width() const noexcept override {
        return shownWidth_.load(std::memory_order_relaxed);
    }
    [[nodiscard]] int height() const noexcept override {
        return shownHeight_.load(std::memory_order_relaxed);
    }

private:
    // ---- The editor thread ----
    void run() noexcept {
        std::array<pollfd, 2> waits{};
        waits[0] = {XConnectionNumber(display_), POLLIN, 0};
        waits[1] = {wakePipe_[0], POLLIN, 0};
        while (!stop_.load(std::memory_order_relaxed)) {
            while (XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                handle(event);
            }
            const editor::Rect changed = view_.update();
            if (windowAlive_.load(std::memory_order_relaxed)) {
                if (view_.width() != width_ || view_.height() != height_) {
                    resize();
                } else {
                    present(changed);
                }
            }
            XFlush(display_);
            poll(waits.data(), waits.size(), kUpdateMilliseconds);
            if ((waits[1].revents & POLLIN) != 0) {
                std::array<char, 64> drained{};
                while (read(wakePipe_[0], drained.data(), drained.size()) > 0) {
                }
            }
        }
    }

    void handle(XEvent& event) noexcept {
        switch (event.type) {
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            present({e.x, e.y, e.width, e.height});
            break;
        }
        case DestroyNotify:
            if (event.xdestroywindow.window == parent_ || event.xdestroywindow.window == window_) {
                windowAlive_.store(false, std::memory_order_relaxed);
            }
            break;
        case ButtonPress:
            pressed(event.xbutton);
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                view_.mouseUp(event.xbutton.x, event.xbutton.y, modifiersOf(event.xbutton.state));
            }
            break;
        case MotionNotify:
            view_.mouseMove(event.xmotion.x, event.xmotion.y, modifiersOf(event.xmotion.state));
            break;
        case KeyPress:
            keyPressed(event.xkey);
            break;
        default:
            break;
        }
    }

    void pressed(const XButtonEvent& e) noexcept {
        const unsigned modifiers = modifiersOf(e.state);
        switch (e.button) {
        case Button1: {
            // Keys go to the window the user last clicked, as in any text field.
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            const bool doubleClick = e.time - lastClick_ < kDoubleClickMilliseconds &&
                                     std::abs(e.x - lastX_) <= kDoubleClickDistance &&
                                     std::abs(e.y - lastY_) <= kDoubleClickDistance;
            // A third press starts a new pair rather than making another double click.
            lastClick_ = doubleClick ? 0 : e.time;
            lastX_ = e.x;
            lastY_ = e.y;
            view_.mouseDown(e.x, e.y, modifiers, doubleClick);
            break;
        }
        case kButtonWheelUp:
            view_.wheel(e.x, e.y, 1, modifiers);
            break;
        case kButtonWheelDown:
            view_.wheel(e.x, e.y, -1, modifiers);
            break;
        default:
            break;
        }
    }

    void keyPressed(XKeyEvent& e) noexcept {
        std::array<char, 8> latin1{};
        KeySym sym = NoSymbol;
        const int count =
            XLookupString(&e, latin1.data(), static_cast<int>(latin1.size()), &sym, nullptr);
        const unsigned modifiers = modifiersOf(e.state);
        if (const std::optional<editor::Key> key = keyOf(sym)) {
            view_.key(*key, modifiers);
            return;
        }
        if (const std::optional<editor::Key> key = shortcutOf(sym, modifiers)) {
            view_.key(*key, modifiers);
            return;
        }
        if (count != 1) {
            return;
        }
        // XLookupString answers Latin-1; the view takes UTF-8.
        const auto c = static_cast<unsigned char>(latin1[0]);
        if (c < 0x20 || c == 0x7F) {
            return;
        }
        if (c < 0x80) {
            view_.text({latin1.data(), 1});
            return;
        }
        const std::array<char, 2> utf8{static_cast<char>(0xC0U | (c >> 6U)),
                                       static_cast<char>(0x80U | (c & 0x3FU))};
        view_.text({utf8.data(), utf8.size()});
    }

    // Copies an area of the view's pixels to the window.
    void present(editor::Rect area) noexcept {
        if (image_ == nullptr || !windowAlive_.load(std::memory_order_relaxed)) {
            return;
        }
        const int left = std::max(0, area.x);
        const int top = std::max(0, area.y);
        const int right = std::min(width_, area.x + area.width);
        const int bottom = std::min(height_, area.y + area.height);
        if (right <= left || bottom <= top) {
            return;
        }
        const std::uint32_t* pixels = view_.pixels();
        if (pixels == nullptr) {
            return;
        }
        const auto rowBytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
        for (int y = top; y < bottom; ++y) {
            const std::size_t from =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(left);
            char* to = image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line +
                       static_cast<std::ptrdiff_t>(left) * 4;
            std::memcpy(to, pixels + from, rowBytes);
        }
        const auto w = static_cast<unsigned>(right - left);
        const auto h = static_cast<unsigned>(bottom - top);
        if (shmAttached_) {
            XShmPutImage(display_, window_, gc_, image_, left, top, left, top, w, h, False);
            // The server reads the shared pixels after the request: wait for it before the next
            // copy writes them again.
            XSync(display_, False);
        } else {
            XPutImage(display_, window_, gc_, image_, left, top, left, top, w, h);
        }
    }

    void resize() noexcept {
        freeImage();
        width_ = std::max(1, view_.width());
        height_ = std::max(1, view_.height());
        shownWidth_.store(width_, std::memory_order_relaxed);
        shownHeight_.store(height_, std::memory_order_relaxed);
        XResizeWindow(display_, window_, static_cast<unsigned>(width_),
                      static_cast<unsigned>(height_));
        if (makeImage()) {
            present({0, 0, width_, height_});
        }
    }

    // ---- The image the pixels go through ----
    // Shared memory (MIT-SHM) spares the copy through the socket; a server that has no shared
    // memory or refuses this client's (a remote display) gets the pixels with XPutImage.
    bool makeImage() noexcept {
        if (XShmQueryExtension(display_) != 0 && makeSharedImage()) {
            return true;
        }
        const std::size_t bytes = static_cast<std::size_t>(width_) *
                                  static_cast<std::size_t>(height_) * sizeof(std::uint32_t);
        // XDestroyImage frees the data with free(), so it comes from malloc.
        auto* data = static_cast<char*>(std::calloc(bytes, 1));
        if (data == nullptr) {
            return false;
        }
        image_ =
            XCreateImage(display_, visual_, 24, ZPixmap, 0, data, static_cast<unsigned>(width_),
                         static_cast<unsigned>(height_), 32, width_ * 4);
        if (image_ == nullptr) {
            std::free(data);
            return false;
        }
        // The pixels are native 32-bit words; Xlib swaps them if the server's order differs.
        image_->byte_order = nativeByteOrder();
        return true;
    }

    bool makeSharedImage() noexcept {
        image_ = XShmCreateImage(display_, visual_, 24, ZPixmap, nullptr, &shm_,
                                 static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        if (image_ == nullptr) {
            return false;
        }
        const auto bytes = static_cast<std::size_t>(image_->bytes_per_line) *
                           static_cast<std::size_t>(image_->height);
        shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shm_.shmid < 0) {
            XDestroyImage(image_);
            image_ = nullptr;
            return false;
        }
        shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        // Marked for removal at once: the segment goes when the last attachment does, also if
        // the process ends without closing the editor.
        shmctl(shm_.shmid, IPC_RMID, nullptr);
        if (shm_.shmaddr == reinterpret_cast<char*>(-1)) {
            XDestroyImage(image_);
            image_ = nullptr;
            return false;
        }
        image_->data = shm_.shmaddr;
        shm_.readOnly = False;
        XShmAttach(display_, &shm_);
        XSync(display_, False);
        if (ErrorFilter::takeError(display_)) {
            shmdt(shm_.shmaddr);
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
            return false;
        }
        shmAttached_ = true;
        return true;
    }

    void freeImage() noexcept {
        if (image_ == nullptr) {
            return;
        }
        if (shmAttached_) {
            XShmDetach(display_, &shm_);
            XSync(display_, False);
            shmdt(shm_.shmaddr);
            image_->data = nullptr; // not Xlib's to free
            shmAttached_ = false;
        }
        XDestroyImage(image_);
        image_ = nullptr;
    }

    static int nativeByteOrder() noexcept {
        const std::uint32_t probe = 1;
        unsigned char first = 0;
        std::memcpy(&first, &probe, 1);
        return first == 1 ? LSBFirst : MSBFirst;
    }

    void wake() noexcept {
        if (wakePipe_[1] >= 0) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t n = write(wakePipe_[1], &byte, 1);
        }
    }

    Display* display_;
    Window parent_;
    editor::EditorView& view_;
    Window window_ = 0;
    Visual* visual_ = nullptr;
    Colormap colormap_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool shmAttached_ = false;
    int width_ = 0;
    int height_ = 0;
    Time lastClick_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    std::array<int, 2> wakePipe_{-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> windowAlive_{true};
    std::atomic<int> shownWidth_{0};
    std::atomic<int> shownHeight_{0};
    std::thread thread_;
};

} // namespace

std::unique_ptr<EditorWindow> openEditorWindow(void* parent, editor::EditorView& view) noexcept {
    if (parent == nullptr) {
        return nullptr;
    }
    // VST 2 hands over only the parent's id, never the host's connection: the editor opens its
    // own, to the display the host's environment names.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    const auto parentWindow = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
    std::unique_ptr<X11EditorWindow> window{new (std::nothrow)
                                                X11EditorWindow(display, parentWindow, view)};
    if (window == nullptr) {
        XCloseDisplay(display);
        return nullptr;
    }
    // From here the window owns the connection: its destructor frees whatever was built.
    try {
        if (!window->create()) {
            return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
    return window;
}

} // namespace halyard::platform

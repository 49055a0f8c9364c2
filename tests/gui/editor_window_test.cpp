// The X11 editor window on a real (virtual) X server, with the test double of the editor: what
// it draws reaches the screen, clicks and drags become edit gestures, and the window survives a
// host that destroys its parent first, a 32-bit parent and many open/close cycles.
#include "platform/EditorWindow.h"
#include "support/Png.h"
#include "support/RecordingEditorHost.h"
#include "support/TestEditorView.h"

// GoogleTest before Xlib, whose None and Bool macros would rewrite GoogleTest's own names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace halyard::test {
namespace {

using namespace std::chrono_literals;

// Polls `done` until it holds or the deadline passes; answers whether it held.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

int gForeignErrors = 0;
int countForeignErrors(Display* /*display*/, XErrorEvent* /*event*/) {
    ++gForeignErrors;
    return 0;
}

// The test's own connection, standing for the host's.
class EditorWindowTest : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display (run through tests/gui/with-xvfb.sh)";
        root = XDefaultRootWindow(display);
    }
    void TearDown() override {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }

    // A top-level window like a host's plug-in frame, mapped; 32-bit depth makes it an ARGB one.
    Window makeParent(int depth = 24) {
        XVisualInfo info{};
        const int screen = XDefaultScreen(display);
        EXPECT_NE(XMatchVisualInfo(display, screen, depth, TrueColor, &info), 0);
        XSetWindowAttributes attributes{};
        attributes.colormap = XCreateColormap(display, root, info.visual, AllocNone);
        attributes.border_pixel = 0;
        attributes.background_pixel = 0x00808080;
        const Window parent =
            XCreateWindow(display, root, 10, 10, 400, 300, 0, depth, InputOutput, info.visual,
                          CWColormap | CWBorderPixel | CWBackPixel, &attributes);
        XMapWindow(display, parent);
        XSync(display, False);
        return parent;
    }

    std::vector<Window> children(Window window) {
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> found;
        if (XQueryTree(display, window, &rootReturn, &parentReturn, &list, &count) != 0) {
            found.assign(list, list + count);
        }
        if (list != nullptr) {
            XFree(list);
        }
        return found;
    }

    std::uint32_t pixel(Window window, int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return 0xFFFFFFFF;
        }
        const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0x00FFFFFFU;
        XDestroyImage(image);
        return value;
    }

    std::vector<std::uint32_t> capture(Window window, int width, int height) {
        std::vector<std::uint32_t> pixels;
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return pixels;
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFU);
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    // Where a point of `window` is on the screen, for xdotool.
    std::pair<int, int> onScreen(Window window, int x, int y) {
        int rx = 0;
        int ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, root, x, y, &rx, &ry, &child);
        return {rx, ry};
    }

    static int xdotool(const std::string& arguments) {
        return std::system(("xdotool " + arguments).c_str());
    }

    // The editor's pattern is on the screen: both halves, and the bar of the value.
    bool showsPattern(Window child) {
        return pixel(child, 10, 100) == TestEditorView::kLeft &&
               pixel(child, TestEditorView::kWidth - 10, 100) == TestEditorView::kRight &&
               pixel(child, TestEditorView::kWidth - 2, 5) == TestEditorView::kBarBackground;
    }

    Display* display = nullptr;
    Window root = 0;
    RecordingEditorHost host;
    TestEditorView view{host, 0};
};

void* asParent(Window window) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
}

std::size_t openFiles() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Shared-memory segments this process still holds.
std::size_t sharedSegments() {
    std::ifstream list("/proc/sysvipc/shm");
    std::string line;
    std::getline(list, line); // the heading
    std::size_t count = 0;
    const std::string pid = std::to_string(getpid());
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string key, id, perms, size, cpid;
        fields >> key >> id >> perms >> size >> cpid;
        count += cpid == pid ? 1U : 0U;
    }
    return count;
}

TEST_F(EditorWindowTest, ShowsTheViewAndWritesAScreenshot) {
    const Window parent = makeParent();
    auto window = platform::openEditorWindow(asParent(parent), view);
    ASSERT_NE(window, nullptr);
    const std::vector<Window> inside = children(parent);
    ASSERT_EQ(inside.size(), 1U);
    const Window child = inside.front();
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, child, &attributes);
    EXPECT_EQ(attributes.width, TestEditorView::kWidth);
    EXPECT_EQ(attributes.height, TestEditorView::kHeight);
    EXPECT_EQ(attributes.depth, 24);
    EXPECT_EQ(window->width(), TestEditorView::kWidth);
    EXPECT_EQ(window->height(), TestEditorView::kHeight);
    EXPECT_TRUE(waitFor([&] { return showsPattern(child); }));

    // A change of the value reaches the screen without any idle call: the bar fills up to it.
    host.performEdit(0, 0.5F);
    EXPECT_TRUE(waitFor([&] { return pixel(child, 100, 5) == TestEditorView::kBar; }));
    EXPECT_EQ(pixel(child, 200, 5), TestEditorView::kBarBackground);

    const std::string path = std::string(HALYARD_GUI_OUTPUT_DIR) + "/editor-window.png";
    EXPECT_TRUE(writePng(path, TestEditorView::kWidth, TestEditorView::kHeight,
                         capture(child, TestEditorView::kWidth, TestEditorView::kHeight)));
    window.reset();
    EXPECT_TRUE(children(parent).empty());
}

TEST_F(EditorWindowTest, AClickAndADragAreEditGestures) {
    const Window parent = makeParent();
    auto window = platform::openEditorWindow(asParent(parent), view);
    ASSERT_NE(window, nullptr);
    const Window child = children(parent).front();
    ASSERT_TRUE(waitFor([&] { return showsPattern(child); }));

    const auto [clickX, clickY] = onScreen(child, 80, 100);
    ASSERT_EQ(xdotool("mousemove --sync " + std::to_string(clickX) + ' ' + std::to_string(clickY) +
                      " click 1"),
              0);
    ASSERT_TRUE(waitFor([&] { return host.ended(1); })) << testing::PrintToString(host.lines());

    const auto [fromX, fromY] = onScreen(child, 40, 150);
    const auto [toX, toY] = onScreen(child, 280, 150);
    ASSERT_EQ(xdotool("mousemove --sync " + std::to_string(fromX) + ' ' + std::to_string(fromY) +
                      " mousedown 1 mousemove --sync " + std::to_string((fromX + toX) / 2) + ' ' +
                      std::to_string(toY) + " mousemove --sync " + std::to_string(toX) + ' ' +
                      std::to_string(toY) + " mouseup 1"),
              0);
    ASSERT_TRUE(waitFor([&] { return host.ended(2); })) << testing::PrintToString(host.lines());

    const std::vector<std::string> lines = host.lines();
    // The click: begin, the value at x = 80 (pressed and released there), end.
    ASSERT_GE(lines.size(), 8U);
    EXPECT_EQ(lines[0], "begin 0");
    EXPECT_EQ(lines[1], "perform 0 0.25");
    EXPECT_EQ(lines[2], "perform 0 0.25");
    EXPECT_EQ(lines[3], "end 0");
    // The drag: begin at x = 40, values that rise, the last at x = 280, end.
    EXPECT_EQ(lines[4], "begin 0");
    EXPECT_EQ(lines[5], "perform 0 0.13");
    EXPECT_EQ(lines[lines.size() - 2], "perform 0 0.88");
    EXPECT_EQ(lines.back(), "end 0");
    EXPECT_GE(lines.size(), 9U) << "no move between press and release";
    EXPECT_TRUE(waitFor([&] { return pixel(child, 240, 5) == TestEditorView::kBar; }));

    const std::vector<std::string> input = view.events();
    ASSERT_FALSE(input.empty());
    EXPECT_EQ(input.front(), "down 80 100 mod0");
}

TEST_F(EditorWindowTest, KeysAndTheWheelReachTheView) {
    const Window parent = makeParent();
    auto window = platform::openEditorWindow(asParent(parent), view);
    ASSERT_NE(window, nullptr);
    const Window child = children(parent).front();
    ASSERT_TRUE(waitFor([&] { return showsPattern(child); }));
    const auto [x, y] = onScreen(child, 200, 100);
    // The click gives the window the keyboard; the wheel needs only the pointer over it.
    ASSERT_EQ(xdotool("mousemove --sync " + std::to_string(x) + ' ' + std::to_string(y) +
                      " click 1 click 4 click 5 key Left key shift+Tab type a"),
              0);
    const std::vector<std::string> expected = {"wheel 200 100 mod0 up", "wheel 200 100 mod0 down",
                                               "key 0 0 mod0", "key 12 0 mod1", "text a"};
    ASSERT_TRUE(waitFor([&] { return view.events().size() >= 7; }))
        << testing::PrintToString(view.events());
    const std::vector<std::string> input = view.events();
    EXPECT_EQ(std::vector<std::string>(input.begin() + 2, input.end()), expected);
}

TEST_F(EditorWindowTest, AParentDestroyedBeforeCloseLeavesTheHostAlive) {
    gForeignErrors = 0;
    const XErrorHandler hostHandler = &countForeignErrors;
    XSetErrorHandler(hostHandler);
    for (const bool idleBetween : {false, true}) {
        SCOPED_TRACE(idleBetween ? "with an idle call in between" : "closed at once");
        const Window parent = makeParent();
        auto window = platform::openEditorWindow(asParent(parent), view);
        ASSERT_NE(window, nullptr);
        const Window child = children(parent).front();
        ASSERT_TRUE(waitFor([&] { return showsPattern(child); }));

        XDestroyWindow(display, parent);
        XSync(display, False);
        if (idleBetween) {
            ASSERT_TRUE(waitFor([&] { return !window->parentAlive(); }));
            window->idle();
        }
        window.reset();
    }
    // The editor's errors stayed on its own connection; the host's still reach the host's
    // handler, which is the current one again.
    EXPECT_EQ(gForeignErrors, 0);
    XDestroyWindow(display, 0x3FFFFFFF);
    XSync(display, False);
    EXPECT_EQ(gForeignErrors, 1);
    EXPECT_EQ(XSetErrorHandler(nullptr), hostHandler);
}

TEST_F(EditorWindowTest, WorksInsideAThirtyTwoBitParent) {
    const Window parent = makeParent(32);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, parent, &attributes);
    ASSERT_EQ(attributes.depth, 32);
    auto window = platform::openEditorWindow(asParent(parent), view);
    ASSERT_NE(window, nullptr);
    const Window child = children(parent).front();
    XGetWindowAttributes(display, child, &attributes);
    EXPECT_EQ(attributes.depth, 24);
    EXPECT_TRUE(waitFor([&] { return showsPattern(child); }));
    host.performEdit(0, 1.0F);
    EXPECT_TRUE(waitFor([&] { return pixel(child, 300, 5) == TestEditorView::kBar; }));
    const std::string path =
        std::string(HALYARD_GUI_OUTPUT_DIR) + "/editor-window-32bit-parent.png";
    EXPECT_TRUE(writePng(path, TestEditorView::kWidth, TestEditorView::kHeight,
                         capture(child, TestEditorView::kWidth, TestEditorView::kHeight)));
}

TEST_F(EditorWindowTest, FiftyOpenCloseCyclesLeaveNothingBehind) {
    const Window parent = makeParent();
    // The pixels go through one shared-memory segment where the server offers it.
    int opcode = 0;
    int event = 0;
    int error = 0;
    const std::size_t segments =
        XQueryExtension(display, "MIT-SHM", &opcode, &event, &error) != 0 ? 1U : 0U;
    auto cycle = [&] {
        auto window = platform::openEditorWindow(asParent(parent), view);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(children(parent).size(), 1U);
        ASSERT_EQ(sharedSegments(), segments);
        window->idle();
    };
    cycle(); // Xlib and the C library allocate some things once per process
    const std::size_t rootWindows = children(root).size();
    const std::size_t files = openFiles();
    const std::size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 50; ++i) {
        cycle();
    }
    EXPECT_TRUE(children(parent).empty());
    EXPECT_EQ(children(root).size(), rootWindows);
    EXPECT_EQ(openFiles(), files);
    EXPECT_EQ(sharedSegments(), 0U);
    // A window, connection or image left behind in each cycle would add far more than this.
    EXPECT_LT(mallinfo2().uordblks, heap + 4096);
}

TEST_F(EditorWindowTest, AParentThatDoesNotExistOpensNothing) {
    const std::size_t files = openFiles();
    EXPECT_EQ(platform::openEditorWindow(asParent(0x3FFFFFFF), view), nullptr);
    EXPECT_EQ(platform::openEditorWindow(nullptr, view), nullptr);
    EXPECT_EQ(openFiles(), files);
}

} // namespace
} // namespace halyard::test

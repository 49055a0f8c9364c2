// The Windows editor window under Wine on a virtual X server, with the test double of the
// editor: what it draws is painted, mouse, wheel and key messages reach the view in its pixels,
// a parent destroyed first leaves a window that closes cleanly, and open/close cycles leave no
// window behind. Messages are sent to the window directly: that checks this window's mapping,
// which is what is ours; how Windows turns a real click into them is not.
#include "platform/EditorWindow.h"
#include "support/RecordingEditorHost.h"
#include "support/TestEditorView.h"
#include "windows/HostWindows.h"
#include "windows/PumpMessages.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace halyard::test {
namespace {

using namespace std::chrono_literals;

// COLORREF is 0x00BBGGRR; the view's pixels are 0x00RRGGBB.
COLORREF asColorRef(std::uint32_t rgb) {
    return RGB((rgb >> 16U) & 0xFFU, (rgb >> 8U) & 0xFFU, rgb & 0xFFU);
}

class WindowsEditorWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW frameClass{};
        frameClass.cbSize = sizeof frameClass;
        frameClass.lpfnWndProc = &frameProcedure;
        frameClass.hInstance = GetModuleHandleW(nullptr);
        frameClass.lpszClassName = L"HalyardTestFrame";
        RegisterClassExW(&frameClass);
    }

    // A top-level window like a host's plug-in frame.
    static HWND makeParent() {
        const HWND parent =
            CreateWindowExW(0, L"HalyardTestFrame", L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            0, 480, 360, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(parent, nullptr);
        return parent;
    }

    static HWND editorIn(HWND parent) {
        return FindWindowExW(parent, nullptr, L"HalyardEditorWindow", nullptr);
    }

    static COLORREF pixel(HWND window, int x, int y) {
        const HDC dc = GetDC(window);
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return color;
    }

    RecordingEditorHost host;
    TestEditorView view{host, 0};
};

void* asParent(HWND window) {
    return window;
}

TEST_F(WindowsEditorWindowTest, PaintsTheViewAndItsChanges) {
    const HWND parent = makeParent();
    auto window = platform::openEditorWindow(asParent(parent), view);
    ASSERT_NE(window, nullptr);
    const HWND child = editorIn(parent);
    ASSERT_NE(child, nullptr);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, TestEditorView::kWidth);
    EXPECT_EQ(client.bottom, TestEditorView::kHeight);
    EXPECT_TRUE(pumpUntil([&] {
        return pixel(child, 10, 100) == asColorRef(TestEditorView::kLeft) &&
               pixel(child, 300, 100) == asColorRef(TestEditorView::kRight);
    }));
    // The timer finds the new value and paints the bar up to it.
    host.performEdit(0, 0.5F);
    EXPECT_TRUE(
        pumpUntil([&] { return pixel(child, 100, 5) == asColorRef(TestEditorView::kBar); }));
    EXPECT_EQ(pixel(child, 200, 5), asColorRef(TestEditorView::kBarBackground));
    window.reset();
    EXPECT_EQ(editorIn(parent), nullptr);
    DestroyWindow(parent);
}

TEST_F(WindowsEditorWindowTest, MouseWheelAndKeysReachTheView) {
    const HWND parent = makeParent();
    auto window = platform::openEditorWindow(asParent(parent), view);
    ASSERT_NE(window, nullptr);
    const HWND child = editorIn(parent);
    ASSERT_NE(child, nullptr);

    SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, point(80, 100));
    SendMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, point(160, 100));
    SendMessageW(child, WM_LBUTTONUP, 0, point(280, 100));
    SendMessageW(child, WM_LBUTTONDBLCLK, MK_LBUTTON, point(20, 30));
    SendMessageW(child, WM_LBUTTONUP, 0, point(20, 30));
    POINT screen{200, 100};
    ClientToScreen(child, &screen);
    SendMessageW(child, WM_MOUSEWHEEL, static_cast<WPARAM>(WHEEL_DELTA) << 16U,
                 point(screen.x, screen.y));
    SendMessageW(child, WM_MOUSEWHEEL, static_cast<WPARAM>(0x10000U * (0x10000U - WHEEL_DELTA)),
                 point(screen.x, screen.y));
    SendMessageW(child, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageW(child, WM_KEYDOWN, VK_TAB, 0);
    SendMessageW(child, WM_CHAR, 'a', 0);
    SendMessageW(child, WM_CHAR, 0xE9, 0);   // e with an acute accent
    SendMessageW(child, WM_CHAR, 0xD83C, 0); // a character beyond the first plane,
    SendMessageW(child, WM_CHAR, 0xDFB9, 0); // in two UTF-16 units
    SendMessageW(child, WM_CHAR, 0x08, 0);   // a control character: only a key

    const std::vector<std::string> expectedInput = {
        "down 80 100 mod0",        "drag 160 100 mod0",
        "up 280 100 mod0",         "down 20 30 mod0 double",
        "up 20 30 mod0",           "wheel 200 100 mod0 up",
        "wheel 200 100 mod0 down", "key 0 0 mod0",
        "key 12 0 mod0",           "text a",
        "text \xC3\xA9",           "text \xF0\x9F\x8E\xB9",
    };
    EXPECT_EQ(view.events(), expectedInput);
    const std::vector<std::string> expectedEdits = {
        "begin 0", "perform 0 0.25", "perform 0 0.50", "perform 0 0.88", "end 0",
        "begin 0", "perform 0 0.06", "perform 0 0.06", "end 0"};
    EXPECT_EQ(host.lines(), expectedEdits);
    window.reset();
    DestroyWindow(parent);
}

TEST_F(WindowsEditorWindowTest, AParentDestroyedBeforeCloseLeavesAWindowThatClosesCleanly) {
    const HWND parent = makeParent();
    auto window = platform::openEditorWindow(asParent(parent), view);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->parentAlive());
    DestroyWindow(parent);
    EXPECT_FALSE(window->parentAlive());
    window->idle();
    pumpUntil([] { return false; }, 100ms); // a timer message of the gone window goes nowhere
    window.reset();
}

TEST_F(WindowsEditorWindowTest, FiftyOpenCloseCyclesLeaveNoWindow) {
    const HWND parent = makeParent();
    const DWORD userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int i = 0; i < 50; ++i) {
        auto window = platform::openEditorWindow(asParent(parent), view);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(childCount(parent), 1U);
    }
    EXPECT_EQ(childCount(parent), 0U);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userObjects);
    DestroyWindow(parent);
}

TEST_F(WindowsEditorWindowTest, NoParentOpensNothing) {
    EXPECT_EQ(platform::openEditorWindow(nullptr, view), nullptr);
}

} // namespace
} // namespace halyard::test

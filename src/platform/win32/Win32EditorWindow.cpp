// The editor window on Windows: a child of the host's window, painted with SetDIBitsToDevice.
// The window lives on the thread that opened it, whose messages the host pumps, so a timer
// asks the view for changes and no thread of its own is needed (the toolchain's win32 thread
// model has none to offer anyway).
#include "platform/EditorWindow.h"

#include "editor/EditorView.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <cstdint>
#include <new>
#include <optional>

namespace halyard::platform {
namespace {

constexpr UINT_PTR kUpdateTimer = 1;
constexpr UINT kUpdateMilliseconds = 30;
constexpr wchar_t kClassName[] = L"HalyardEditorWindow";

// The module's own instance, which the window class is registered for: the module that holds
// this function's code.
HINSTANCE moduleInstance() noexcept {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&moduleInstance), &module);
    return module;
}

unsigned currentModifiers() noexcept {
    unsigned modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        modifiers |= editor::kModShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        modifiers |= editor::kModControl;
    }
    if (GetKeyState(VK_MENU) < 0) {
        modifiers |= editor::kModAlt;
    }
    return modifiers;
}

std::optional<editor::Key> keyOf(WPARAM virtualKey) noexcept {
    using editor::Key;
    switch (virtualKey) {
    case VK_LEFT:
        return Key::Left;
    case VK_RIGHT:
        return Key::Right;
    case VK_UP:
        return Key::Up;
    case VK_DOWN:
        return Key::Down;
    case VK_PRIOR:
        return Key::PageUp;
    case VK_NEXT:
        return Key::PageDown;
    case VK_HOME:
        return Key::Home;
    case VK_END:
        return Key::End;
    case VK_RETURN:
        return Key::Enter;
    case VK_ESCAPE:
        return Key::Escape;
    case VK_BACK:
        return Key::Backspace;
    case VK_DELETE:
        return Key::Delete;
    case VK_TAB:
        return Key::Tab;
    default:
        return std::nullopt;
    }
}

// The letter of a shortcut, when Control holds it down (its WM_CHAR is a control character,
// which the editor does not take as text).
std::optional<editor::Key> shortcutOf(WPARAM virtualKey, unsigned modifiers) noexcept {
    if ((modifiers & editor::kModControl) == 0U) {
        return std::nullopt;
    }
    switch (virtualKey) {
    case 'F':
        return editor::Key::F;
    case 'Y':
        return editor::Key::Y;
    case 'Z':
        return editor::Key::Z;
    default:
        return std::nullopt;
    }
}

// Client coordinates packed in an LPARAM, signed (a captured mouse may be left of the window).
int lowWord(LPARAM value) noexcept {
    return static_cast<short>(
        static_cast<std::uint16_t>(static_cast<std::uintptr_t>(value) & 0xFFFFU));
}
int highWord(LPARAM value) noexcept {
    return static_cast<short>(
        static_cast<std::uint16_t>((static_cast<std::uintptr_t>(value) >> 16U) & 0xFFFFU));
}

// Windows of all editors of this module share one class, registered while any is open.
int gOpenWindows = 0;

class Win32EditorWindow final : public EditorWindow {
public:
    explicit Win32EditorWindow(editor::EditorView& view) noexcept : view_(view) {}

    ~Win32EditorWindow() override {
        if (window_ != nullptr) {
            // Before DestroyWindow: the messages it sends must not reach this object any more.
            KillTimer(window_, kUpdateTimer);
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
        if (registered_ && --gOpenWindows == 0) {
            UnregisterClassW(kClassName, moduleInstance());
        }
    }

    Win32EditorWindow(const Win32EditorWindow&) = delete;
    Win32EditorWindow& operator=(const Win32EditorWindow&) = delete;
    Win32EditorWindow(Win32EditorWindow&&) = delete;
    Win32EditorWindow& operator=(Win32EditorWindow&&) = delete;

    bool create(HWND parent) noexcept {
        const HINSTANCE instance = moduleInstance();
        if (gOpenWindows == 0) {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.style = CS_DBLCLKS;
            windowClass.lpfnWndProc = &Win32EditorWindow::procedure;
            windowClass.hInstance = instance;
            windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
            windowClass.lpszClassName = kClassName;
            if (RegisterClassExW(&windowClass) == 0) {
                return false;
            }
        }
        ++gOpenWindows;
        registered_ = true;
        width_ = view_.width();
        height_ = view_.height();
        window_ = CreateWindowExW(0, kClassName, L"Halyard", WS_CHILD | WS_VISIBLE, 0, 0, width_,
                                  height_, parent, nullptr, instance, this);
        if (window_ == nullptr) {
            return false;
        }
        SetTimer(window_, kUpdateTimer, kUpdateMilliseconds, nullptr);
        return true;
    }

    void idle() noexcept override {}

    [[nodiscard]] bool parentAlive() const noexcept override { return window_ != nullptr; }
    // The window and the view share the host's thread here.
    [[nodiscard]] int width() const noexcept override { return width_; }
    [[nodiscard]] int height() const noexcept override { return height_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32EditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        return self->handle(window, message, wParam, lParam);
    }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
        switch (message) {
        case WM_PAINT:
            paint(window);
            return 0;
        case WM_ERASEBKGND:
            return 1; // the paint covers every pixel
        case WM_TIMER:
            if (wParam == kUpdateTimer) {
                update(window);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(window);
            SetFocus(window);
            view_.mouseDown(lowWord(lParam), highWord(lParam), currentModifiers(),
                            message == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            view_.mouseMove(lowWord(lParam), highWord(lParam), currentModifiers());
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            view_.mouseUp(lowWord(lParam), highWord(lParam), currentModifiers());
            return 0;
        case WM_MOUSEWHEEL: {
            // Wheel positions are on the screen, and one notch is WHEEL_DELTA.
            POINT at{lowWord(lParam), highWord(lParam)};
            ScreenToClient(window, &at);
            const int delta = static_cast<short>(
                static_cast<std::uint16_t>((static_cast<std::uintptr_t>(wParam) >> 16U) & 0xFFFFU));
            const int steps = delta / WHEEL_DELTA;
            if (steps != 0) {
                view_.wheel(at.x, at.y, steps, currentModifiers());
            }
            return 0;
        }
        case WM_GETDLGCODE:
            // Arrows, Tab and Enter belong to the editor, not to a host dialog around it.
            return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            if (const std::optional<editor::Key> key = keyOf(wParam)) {
                view_.key(*key, currentModifiers());
                return 0;
            }
            if (const std::optional<editor::Key> key = shortcutOf(wParam, currentModifiers())) {
                view_.key(*key, currentModifiers());
                return 0;
            }
            break;
        case WM_CHAR:
            typed(static_cast<std::uint32_t>(wParam));
            return 0;
        case WM_NCDESTROY:
            // The host destroyed its window, and this one with it, before closing the editor.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            break;
        default:
            break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void update(HWND window) noexcept {
        const editor::Rect changed = view_.update();
        if (view_.width() != width_ || view_.height() != height_) {
            width_ = view_.width();
            height_ = view_.height();
            SetWindowPos(window, nullptr, 0, 0, width_, height_,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(window, nullptr, FALSE);
            return;
        }
        if (!changed.empty()) {
            const RECT area{changed.x, changed.y, changed.x + changed.width,
                            changed.y + changed.height};
            InvalidateRect(window, &area, FALSE);
        }
    }

    void paint(HWND window) noexcept {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        const std::uint32_t* pixels = view_.pixels();
        if (dc != nullptr && pixels != nullptr && width_ > 0 && height_ > 0) {
            // A top-down 32-bit DIB: each 0x00RRGGBB word is B, G, R, 0 in memory, which is the
            // layout of BI_RGB.
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = width_;
            info.bmiHeader.biHeight = -height_;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0,
                              0, 0, static_cast<UINT>(height_), pixels, &info, DIB_RGB_COLORS);
        }
        EndPaint(window, &paint);
    }

    // WM_CHAR brings UTF-16 units; a character beyond the first plane comes in two.
    void typed(std::uint32_t unit) noexcept {
        std::uint32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_ == 0) {
                return;
            }
            code = 0x10000U + ((highSurrogate_ - 0xD800U) << 10U) + (unit - 0xDC00U);
        }
        highSurrogate_ = 0;
        if (code < 0x20 || code == 0x7F) {
            return; // control characters arrive as keys
        }
        std::array<char, 4> utf8{};
        std::size_t length = 0;
        if (code < 0x80) {
            utf8[length++] = static_cast<char>(code);
        } else if (code < 0x800) {
            utf8[length++] = static_cast<char>(0xC0U | (code >> 6U));
            utf8[length++] = static_cast<char>(0x80U | (code & 0x3FU));
        } else if (code < 0x10000) {
            utf8[length++] = static_cast<char>(0xE0U | (code >> 12U));
            utf8[length++] = static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
            utf8[length++] = static_cast<char>(0x80U | (code & 0x3FU));
        } else {
            utf8[length++] = static_cast<char>(0xF0U | (code >> 18U));
            utf8[length++] = static_cast<char>(0x80U | ((code >> 12U) & 0x3FU));
            utf8[length++] = static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
            utf8[length++] = static_cast<char>(0x80U | (code & 0x3FU));
        }
        view_.text({utf8.data(), length});
    }

    editor::EditorView& view_;
    HWND window_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t highSurrogate_ = 0;
    bool registered_ = false;
};

} // namespace

std::unique_ptr<EditorWindow> openEditorWindow(void* parent, editor::EditorView& view) noexcept {
    if (parent == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Win32EditorWindow> window{new (std::nothrow) Win32EditorWindow(view)};
    if (window == nullptr || !window->create(static_cast<HWND>(parent))) {
        return nullptr;
    }
    return window;
}

} // namespace halyard::platform

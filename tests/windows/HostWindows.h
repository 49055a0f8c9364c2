#pragma once

// What the Windows tests do as a host: a frame window of the host's for an editor to open in,
// mouse positions as window messages carry them, and the windows a process holds.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <cstddef>
#include <set>
#include <string>

namespace halyard::test {

inline LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A visible top-level window of class `className` (registered here), like a host's plug-in frame.
inline HWND makeFrame(const wchar_t* className, int width, int height) {
    WNDCLASSEXW frameClass{};
    frameClass.cbSize = sizeof frameClass;
    frameClass.lpfnWndProc = &frameProcedure;
    frameClass.hInstance = GetModuleHandleW(nullptr);
    frameClass.lpszClassName = className;
    RegisterClassExW(&frameClass);
    return CreateWindowExW(0, className, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width,
                           height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Client coordinates as a mouse message's LPARAM carries them.
inline LPARAM point(int x, int y) {
    return static_cast<LPARAM>((static_cast<unsigned>(y) << 16U) |
                               (static_cast<unsigned>(x) & 0xFFFFU));
}

// The top-level windows of this process, the editor's and Wine's own alike.
inline std::set<HWND> topLevelWindows() {
    std::set<HWND> windows;
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId()) {
                reinterpret_cast<std::set<HWND>*>(found)->insert(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The class names of `windows`, for a message.
inline std::string classesOf(const std::set<HWND>& windows) {
    std::string names;
    for (const HWND window : windows) {
        std::array<char, 256> name{};
        GetClassNameA(window, name.data(), static_cast<int>(name.size()));
        names += names.empty() ? "" : ", ";
        names += name.data();
    }
    return names;
}

inline std::size_t childCount(HWND parent) {
    std::size_t count = 0;
    EnumChildWindows(
        parent,
        [](HWND, LPARAM counter) -> BOOL {
            ++*reinterpret_cast<std::size_t*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace halyard::test

/*
 * Converts zero-terminated text between UTF-16 and UTF-8 in two passes: the first call measures,
 * the second fills a string of that size. A failed measurement gives an empty string, just as
 * empty text does.
 */
#if defined(_WIN32)
#include "platform/WideText.h"

#include <windows.h>

namespace halyard::platform {

std::string utf8FromWide(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    // The -1 makes the count include the terminator: "abc" gives 4, empty text 1 and failure 0.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(length - 1)); // without the terminating zero
    return result;
}

std::wstring wideFromUtf8(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    // With -1 the input ends at its first zero, so anything after an embedded one is dropped.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 1) {
        return {};
    }
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), length);
    result.resize(static_cast<std::size_t>(length - 1));
    return result;
}

} // namespace halyard::platform
#endif

#if defined(_WIN32)
#include "platform/WideText.h"

#include <windows.h>

namespace halyard::platform {

std::string utf8FromWide(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(length - 1)); // without the terminating zero
    return result;
}

} // namespace halyard::platform
#endif

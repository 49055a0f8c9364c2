#pragma once

#if defined(_WIN32)
#include <string>

namespace halyard::platform {

// Windows speaks UTF-16 (device names, the environment, paths); Halyard's text is UTF-8.
// Empty for null or empty text.
std::string utf8FromWide(const wchar_t* text);
// The same road back, for paths and names handed to Windows.
std::wstring wideFromUtf8(const std::string& text);

} // namespace halyard::platform
#endif

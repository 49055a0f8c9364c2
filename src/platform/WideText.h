#pragma once

#if defined(_WIN32)
#include <string>

namespace halyard::platform {

// Windows speaks UTF-16 (device names, the environment, paths); Halyard's text is UTF-8.
// Empty for null or empty text.
std::string utf8FromWide(const wchar_t* text);

} // namespace halyard::platform
#endif

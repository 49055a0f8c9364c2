#pragma once

// Text between the plug-in (UTF-8) and the VST 3 interface (zero-terminated UTF-16, mostly in
// String128 fields of 128 units). Like params::copyText, both directions write at most the
// buffer's size including the terminating zero, always terminate when the buffer has room for
// anything, never split a character, and answer the number of units written (the zero not
// counted) or a negative number when the text had to be cut or nothing could be written. A
// malformed sequence in the source (a stray UTF-8 byte, a lone surrogate) becomes U+FFFD.
// Neither allocates. [any thread]

#include "vst3/Types.h"

#include <span>
#include <string_view>

namespace halyard::vst3 {

int utf16FromUtf8(std::span<char16> out, std::string_view text) noexcept;

// Reads `text` up to its first zero or its end, whichever comes first, so a host's field without
// its zero is read no further than its size.
int utf8FromUtf16(std::span<char> out, std::span<const char16> text) noexcept;

} // namespace halyard::vst3

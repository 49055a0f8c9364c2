#pragma once

#include <span>

namespace halyard::editor {

// The editor's font (a TrueType subset of DejaVu Sans), embedded in the library.
// [any thread, immutable]
std::span<const unsigned char> fontData() noexcept;

} // namespace halyard::editor

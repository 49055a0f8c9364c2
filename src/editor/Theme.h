#pragma once

#include <cstdint>

namespace halyard::editor {

// The colours of the editor's dark theme, 0x00RRGGBB.
inline constexpr std::uint32_t kBackground = 0x1A1D22;
inline constexpr std::uint32_t kHeader = 0x262B33;
inline constexpr std::uint32_t kHeaderLine = 0x3A414C;
inline constexpr std::uint32_t kNav = 0x1F2329;
inline constexpr std::uint32_t kNavSelected = 0x2F4B70; // also selected text
inline constexpr std::uint32_t kTitleBar = 0x22262D;
inline constexpr std::uint32_t kRowEven = 0x1D2025;
inline constexpr std::uint32_t kRowOdd = 0x212429;
inline constexpr std::uint32_t kRowFocus = 0x29384B;
inline constexpr std::uint32_t kText = 0xE8EBF0;
inline constexpr std::uint32_t kTextOn = 0xFFFFFF; // on the accent and the selection
inline constexpr std::uint32_t kTextDim = 0x98A2AF;
inline constexpr std::uint32_t kHeading = 0x7F8A98;
inline constexpr std::uint32_t kAccent = 0x4C9AFF;
inline constexpr std::uint32_t kTrack = 0x39404B;
inline constexpr std::uint32_t kBox = 0x2C323B;
inline constexpr std::uint32_t kBoxLine = 0x454D59;
inline constexpr std::uint32_t kField = 0x12151A;
inline constexpr std::uint32_t kGraph = 0x171A1F;
inline constexpr std::uint32_t kGraphGrid = 0x2A2F37;
inline constexpr std::uint32_t kGraphLine = 0x62C3FF;

// Text sizes in pixels of the 100% scene.
inline constexpr int kSmallFont = 10;
inline constexpr int kRegularFont = 12;
inline constexpr int kLargeFont = 15;

} // namespace halyard::editor

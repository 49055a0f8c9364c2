#pragma once

#include "device/Layout.h"
#include "editor/EditorView.h"

#include <array>

namespace halyard::editor {

// Where everything sits in the 100% scene, in its logical pixels; a larger size scales the
// edges (see toPixels).
inline constexpr int kBaseWidth = 960;
inline constexpr int kBaseHeight = 640;
inline constexpr int kHeaderHeight = 56;
inline constexpr int kNavWidth = 196;
inline constexpr int kTitleHeight = 32;
inline constexpr int kRowHeight = 24;
inline constexpr int kNavItemHeight = 22;
inline constexpr int kScrollbarWidth = 10;
inline constexpr int kNameX = 212;
inline constexpr int kNameWidth = 328;
inline constexpr int kControlX = 552;
inline constexpr int kControlWidth = 240;
inline constexpr int kValueX = 804;
inline constexpr int kValueWidth = 136;

// The graphs above the rows: the envelopes seven abreast in two lines, the LFOs in one.
inline constexpr int kGraphGap = 8;
inline constexpr int kGraphLeft = kNameX;
inline constexpr int kGraphWidth = 740;
inline constexpr int kEnvelopeGraphHeight = 76;
inline constexpr int kEnvelopeGraphColumns = 7;
inline constexpr int kLfoGraphHeight = 96;

// The header: the patch (which one, its name, the library), the link, the instrument's
// actions, the port and the search.
inline constexpr Rect kPatch = {16, 24, 128, 24};
inline constexpr Rect kName = {150, 24, 112, 24};
inline constexpr Rect kLibrary = {268, 24, 64, 24};
inline constexpr Rect kLink = {344, 24, 80, 24};
inline constexpr Rect kSendAll = {436, 24, 64, 24};
inline constexpr Rect kReceive = {504, 24, 64, 24};
inline constexpr Rect kProgress = {574, 24, 100, 24};
inline constexpr Rect kPort = {682, 24, 106, 24};
inline constexpr Rect kSearch = {800, 24, 144, 24};
inline constexpr int kLabelY = 6;

// The tools over the edits, in the title bar above the rows (the block in view is their scope):
// undo and redo, Compare, Randomize with its amount and scope, Init, and what the last did.
inline constexpr int kTitleToolY = kHeaderHeight + 4;
inline constexpr int kTitleTextWidth = 166;
inline constexpr Rect kUndo = {384, kTitleToolY, 44, 24};
inline constexpr Rect kRedo = {430, kTitleToolY, 44, 24};
inline constexpr Rect kCompare = {482, kTitleToolY, 62, 24};
inline constexpr Rect kRandomize = {552, kTitleToolY, 72, 24};
inline constexpr Rect kAmount = {626, kTitleToolY, 40, 24};
inline constexpr Rect kScope = {668, kTitleToolY, 50, 24};
inline constexpr Rect kInit = {726, kTitleToolY, 40, 24};
inline constexpr Rect kToolNote = {774, kHeaderHeight, 166, 32};
inline constexpr int kLabelHeight = 16;

// The navigation: the patch and system blocks, the zone grid, the zone blocks and the sizes.
inline constexpr std::array<device::BlockKind, 10> kCommonBlocks = {
    device::BlockKind::Plugin,       device::BlockKind::Setup,
    device::BlockKind::SystemCommon, device::BlockKind::SystemControllers,
    device::BlockKind::PatchCommon,  device::BlockKind::Mfx,
    device::BlockKind::Chorus,       device::BlockKind::Reverb,
    device::BlockKind::Controllers,  device::BlockKind::SoundModify};
inline constexpr std::array<device::BlockKind, 6> kZoneBlocks = {
    device::BlockKind::Oscillator, device::BlockKind::Envelope, device::BlockKind::Lfo,
    device::BlockKind::Cosm1,      device::BlockKind::Cosm2,    device::BlockKind::Arpeggio};
inline constexpr int kCommonTop = 80;
inline constexpr int kZoneHeadingY = kCommonTop + 10 * kNavItemHeight + 8;
inline constexpr int kZoneGridTop = kZoneHeadingY + 18;
inline constexpr int kZoneCell = 44;
inline constexpr int kZoneBlocksTop = kZoneGridTop + 4 * 26 + 6;
inline constexpr std::array<int, 3> kScales = {100, 150, 200};
inline constexpr int kScaleTop = 604;

// Item `index` of a navigation list that starts at `top`.
[[nodiscard]] constexpr Rect navItem(int top, int index) noexcept {
    return {8, top + index * kNavItemHeight, kNavWidth - 16, kNavItemHeight - 2};
}

// The button of zone 1..16 in the four-by-four grid.
[[nodiscard]] constexpr Rect zoneCell(int zone) noexcept {
    const int column = (zone - 1) % 4;
    const int row = (zone - 1) / 4;
    return {12 + column * kZoneCell, kZoneGridTop + row * 26, kZoneCell - 4, 22};
}

[[nodiscard]] constexpr Rect scaleButton(int index) noexcept {
    return {12 + index * 58, kScaleTop, 54, 22};
}

// A logical length at `percent` of the 100% scene.
[[nodiscard]] constexpr int scaled(int logical, int percent) noexcept {
    return logical * percent / 100;
}

// A logical rectangle in buffer pixels at `percent`. Edges are scaled, not sizes, so neighbours
// stay flush at 150%.
[[nodiscard]] constexpr Rect toPixels(const Rect& r, int percent) noexcept {
    const int left = scaled(r.x, percent);
    const int top = scaled(r.y, percent);
    return {left, top, scaled(r.x + r.width, percent) - left,
            scaled(r.y + r.height, percent) - top};
}

} // namespace halyard::editor

#pragma once

#include "device/Layout.h"
#include "editor/EditorHost.h"
#include "editor/Search.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace halyard::editor {

// The groups the editor lists are the layout's blocks.
using BlockKind = device::BlockKind;
using device::blockTitle;
using device::isZoned;
using device::kBlockKindCount;
using device::kZoneCount;

// The text after the block prefix ("Env1 (Osc1 Pitch) Attack Time"), as a row shows it; the
// whole name when it has no prefix.
[[nodiscard]] std::string_view rowLabel(std::string_view name) noexcept;

// Every parameter of the host sorted into its block (and zone) of the layout, in list order,
// built once when the editor opens. Parameters the editor shows in its header, and indices the
// host does not have, are in no block.
class Blocks {
public:
    Blocks(const EditorHost& host, std::span<const std::size_t> headerParameters);

    // The parameters of a block; `zone` (1..16) counts only for zoned kinds.
    [[nodiscard]] std::span<const std::uint32_t> rows(BlockKind kind, int zone) const noexcept;
    [[nodiscard]] std::size_t bytes() const noexcept { return indices_.capacity() * 4U; }

private:
    static constexpr std::size_t kSlots = kBlockKindCount * (kZoneCount + 1);
    [[nodiscard]] static std::size_t slot(BlockKind kind, int zone) noexcept;

    std::vector<std::uint32_t> indices_; // grouped by slot
    std::array<std::uint32_t, kSlots + 1> starts_{};
};

} // namespace halyard::editor

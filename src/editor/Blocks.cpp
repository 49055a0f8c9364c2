/*
 * Groups the host's parameter indices by block in a single vector, so that looking up a block is
 * just taking a span. `slot` numbers the groups, the constructor counts them, turns the counts
 * into start positions and fills them in, and `rows` cuts out the part between two neighbouring
 * starts.
 */
#include "editor/Blocks.h"

#include <algorithm>

namespace halyard::editor {

std::string_view rowLabel(std::string_view name) noexcept {
    const std::size_t colon = name.find(": ");
    return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

std::size_t Blocks::slot(BlockKind kind, int zone) noexcept {
    const int z = isZoned(kind) ? std::clamp(zone, 1, kZoneCount) : 0;
    // Each kind owns 17 slots: 0 for an unzoned kind, 1 to 16 for zones. Kind 2 in zone 3 gives 2
    // * 17 + 3 = 37.
    return static_cast<std::size_t>(kind) % kBlockKindCount * (kZoneCount + 1) +
           static_cast<std::size_t>(z);
}

Blocks::Blocks(const EditorHost& host, std::span<const std::size_t> headerParameters) {
    const device::Layout& layout = host.layout();
    const std::size_t parameterCount = host.parameterCount();
    const auto listed = [&](std::size_t i) {
        return i < parameterCount && std::find(headerParameters.begin(), headerParameters.end(),
                                               i) == headerParameters.end();
    };
    // Two passes (count, then place) keep one vector of exactly the right size.
    std::array<std::uint32_t, kSlots + 1> sizes{};
    for (const device::LayoutBlock& block : layout.blocks()) {
        for (const device::IndexRange& range : block.ranges()) {
            for (std::size_t i = range.first; i < range.end; ++i) {
                sizes[slot(block.kind(), block.zone())] += listed(i) ? 1U : 0U;
            }
        }
    }
    std::uint32_t total = 0;
    for (std::size_t s = 0; s < kSlots; ++s) {
        starts_[s] = total;
        total += sizes[s];
    }
    // The extra last entry lets `rows` compute the final slot's length without a special case.
    starts_[kSlots] = total;
    indices_.resize(total);
    // A copy serves as the write cursors, because `starts_` itself must keep the beginnings.
    std::array<std::uint32_t, kSlots + 1> next = starts_;
    // The blocks' ranges ascend, so each block's rows come out in list order.
    for (const device::LayoutBlock& block : layout.blocks()) {
        for (const device::IndexRange& range : block.ranges()) {
            for (std::size_t i = range.first; i < range.end; ++i) {
                if (listed(i)) {
                    indices_[next[slot(block.kind(), block.zone())]++] =
                        static_cast<std::uint32_t>(i);
                }
            }
        }
    }
}

std::span<const std::uint32_t> Blocks::rows(BlockKind kind, int zone) const noexcept {
    const std::size_t s = slot(kind, zone);
    return std::span<const std::uint32_t>(indices_).subspan(starts_[s],
                                                            starts_[s + 1] - starts_[s]);
}

} // namespace halyard::editor

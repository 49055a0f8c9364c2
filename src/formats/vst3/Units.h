#pragma once

#include "vst3/Types.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace halyard::device {
class Layout;
}

namespace halyard::formats::vst3 {

namespace abi = ::halyard::vst3;

// One group of parameters as the host shows it in its tree.
struct Unit {
    abi::UnitID id;
    abi::UnitID parent;
    std::array<char, 32> name; // zero-terminated
};

// The parameter groups of the instrument, read from its layout: under the root, each block that
// has no zones ("Plug-in", "Setup", "System", ..., "Patch Common", "MFX", ...) in list order,
// then "Zone 1" to "Zone 16", each holding that zone's blocks ("Oscillator", "Envelope", ...).
// Unit 0 is the root; the others count up from 1 in the order above, so the numbers stay the
// same as long as the layout does.
//
// Threads: built once with the plug-in; [any thread] immutable afterwards.
class UnitTable {
public:
    static constexpr std::string_view kRootName = "Halyard";

    // Allocates; throws std::bad_alloc.
    explicit UnitTable(const device::Layout& layout);

    [[nodiscard]] std::span<const Unit> units() const noexcept { return units_; }
    // The unit of parameter `index`: its block's, or the root for an index no block holds.
    [[nodiscard]] abi::UnitID unitOf(std::size_t index) const noexcept;

private:
    abi::UnitID add(abi::UnitID parent, std::string_view name);

    std::vector<Unit> units_;
    std::vector<abi::UnitID> parameterUnits_;
};

} // namespace halyard::formats::vst3

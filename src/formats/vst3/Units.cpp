/*
 * Builds the host's tree of parameter groups in one pass over the layout's blocks, and with it a
 * table from parameter index to group for direct lookup. A group's identifier is its position in
 * the list of units, so the order of the add calls fixes the numbering.
 */
#include "formats/vst3/Units.h"

#include "device/Layout.h"
#include "params/Text.h"
#include "vst3/Constants.h"

#include <cstdint>

namespace halyard::formats::vst3 {

UnitTable::UnitTable(const device::Layout& layout)
    : parameterUnits_(layout.parameterCount(), abi::kRootUnit) {
    // The root has to be added first: this gives it number 0, the value the parameter table starts
    // with.
    add(abi::kNoParentUnit, kRootName);
    // Zone units are made when their first block appears, so the zones keep their number order
    // whatever order the zone blocks lie in.
    std::array<abi::UnitID, device::kZoneCount + 1> zones{};
    for (const device::LayoutBlock& block : layout.blocks()) {
        abi::UnitID parent = abi::kRootUnit;
        const int zone = block.zone();
        if (zone >= 1 && zone <= device::kZoneCount) {
            auto& zoneUnit = zones[static_cast<std::size_t>(zone)];
            // 0 means not made yet, which is unambiguous because the root already holds that
            // number.
            if (zoneUnit == 0) {
                std::array<char, 32> zoneName{};
                params::formatText(zoneName.size(), zoneName.data(), "Zone %d", zone);
                zoneUnit = add(abi::kRootUnit, zoneName.data());
            }
            parent = zoneUnit;
        }
        const abi::UnitID unit = add(parent, block.title());
        for (const device::IndexRange& range : block.ranges()) {
            for (std::uint32_t index = range.first; index < range.end; ++index) {
                if (index < parameterUnits_.size()) {
                    // Should two blocks hold the same index, the later one wins.
                    parameterUnits_[index] = unit;
                }
            }
        }
    }
}

abi::UnitID UnitTable::add(abi::UnitID parent, std::string_view name) {
    // The size before the push is the new unit's own index.
    Unit unit{static_cast<abi::UnitID>(units_.size()), parent, {}};
    params::copyText(unit.name.size(), unit.name.data(), name);
    units_.push_back(unit);
    return unit.id;
}

abi::UnitID UnitTable::unitOf(std::size_t index) const noexcept {
    return index < parameterUnits_.size() ? parameterUnits_[index] : abi::kRootUnit;
}

} // namespace halyard::formats::vst3

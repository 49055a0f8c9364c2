/*
 * Splits the device's SysEx parameters into a patch-relative and an absolute list, each sorted by
 * linear 7-bit position, and joins adjacent parameters into request blocks. The constructor fills
 * both lists, then finish() sorts and checks each one and derives its blocks. The lookups are
 * binary searches, so they depend on the order and the absence of overlaps that finish()
 * establishes. Blocks go back to packed addresses, while entries stay linear.
 */
#include "device/AddressMap.h"

#include "device/Address.h"
#include "device/RolandVSynthXT.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace halyard::device {

AddressMap::AddressMap(const RolandVSynthXT& device) : device_(device) {
    // Counted first, so that each list takes one allocation of its exact size.
    std::size_t patch = 0;
    std::size_t absolute = 0;
    for (std::size_t i = 0; i < device.parameterCount(); ++i) {
        const params::ParameterValue& p = device.parameter(i);
        if (p.status() == params::kStatusSysEx) {
            ++(p.hasFlag(params::kPatchRelative) ? patch : absolute);
        }
    }
    patch_.entries.reserve(patch);
    absolute_.entries.reserve(absolute);
    for (std::size_t i = 0; i < device.parameterCount(); ++i) {
        const params::ParameterValue& p = device.parameter(i);
        if (p.status() != params::kStatusSysEx) {
            continue;
        }
        // Tested before the cast below, which would wrap: 65535 is the last index that 16 bits can
        // hold.
        if (i > std::numeric_limits<decltype(MapEntry::index)>::max()) {
            throw std::logic_error("more parameters than a map entry can name");
        }
        Space& into = p.hasFlag(params::kPatchRelative) ? patch_ : absolute_;
        // Linear positions make end() plain addition: a two-byte parameter at 00 00 00 7F starts
        // at 127 and ends at 129.
        into.entries.push_back({linear7(p.address()), static_cast<std::uint16_t>(i), p.size()});
    }
    finish(absolute_);
    finish(patch_);
}

void AddressMap::finish(Space& space) {
    auto& entries = space.entries;
    // The list holds its blocks in address order, so this is mostly a check; sorting costs more than
    // the rest of the map.
    const auto byStart = [](const MapEntry& a, const MapEntry& b) { return a.start < b.start; };
    if (!std::is_sorted(entries.begin(), entries.end(), byStart)) {
        std::stable_sort(entries.begin(), entries.end(), byStart);
    }
    // Counts the blocks for an exact reserve. An overlap counts as a new run here too, but the
    // next loop throws on it.
    std::size_t runs = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].start != entries[i - 1].end()) {
            ++runs;
        }
    }
    space.blocks.reserve(runs);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // In sorted order, comparing neighbours is enough to find an overlap.
        if (i > 0 && entries[i].start < entries[i - 1].end()) {
            throw std::logic_error("two parameters share a data byte");
        }
        if (i > 0 && entries[i].start == entries[i - 1].end()) {
            AddressBlock& block = space.blocks.back();
            // The size grows with the 7-bit carry: 7C plus 4 becomes 01 00, not 80.
            block.size = advance7(block.size, entries[i].size);
        } else {
            space.blocks.push_back({advance7(0, entries[i].start), advance7(0, entries[i].size)});
        }
    }
}

std::span<const MapEntry> AddressMap::entries(AddressSpace which) const noexcept {
    return space(which).entries;
}

std::span<const AddressBlock> AddressMap::blocks(AddressSpace which) const noexcept {
    return space(which).blocks;
}

std::span<const MapEntry> AddressMap::startingAt(AddressSpace which, std::uint32_t address) const noexcept {
    const std::vector<MapEntry>& list = space(which).entries;
    const std::uint32_t position = linear7(address);
    // Only `start` is compared, so the zeros in the probe have no effect. Without a match the span
    // is empty.
    const auto [first, last] = std::equal_range(list.begin(), list.end(), MapEntry{position, 0, 0},
                                                [](const MapEntry& a, const MapEntry& b) { return a.start < b.start; });
    return {first, last};
}

std::span<const MapEntry> AddressMap::overlapping(AddressSpace which, std::uint64_t first,
                                                  std::uint64_t count) const noexcept {
    const std::vector<MapEntry>& list = space(which).entries;
    // Entries do not overlap, so their ends are sorted like their starts.
    const auto from =
        std::partition_point(list.begin(), list.end(), [first](const MapEntry& e) { return e.end() <= first; });
    // The end is exclusive. For first 13 and count 1 it is 14, so an entry covering 10 to 13 is
    // found and one starting at 14 is not.
    const std::uint64_t end = first + count;
    // Searching onward from `from` keeps `to` from landing before it.
    const auto to = std::partition_point(from, list.end(), [end](const MapEntry& e) { return e.start < end; });
    return {from, to};
}

} // namespace halyard::device

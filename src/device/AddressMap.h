#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace halyard::device {

class RolandVSynthXT;

// Setup and system parameters sit at fixed addresses; patch parameters at an offset from the
// selected patch's base.
enum class AddressSpace : std::uint8_t { Absolute, Patch };

// Where one parameter's data bytes lie. `start` is a position in the 7-bit address space
// (linear7): the absolute address, or the offset from the patch base. Eight bytes: the map holds
// one per parameter, and a device's list stays below 65536 parameters.
struct MapEntry {
    std::uint32_t start;
    std::uint16_t index; // the parameter's place in the device's list
    std::uint8_t size;

    [[nodiscard]] std::uint32_t end() const noexcept { return start + size; }
};

// A run of parameters with no byte between them, as a data request asks for it: both fields are
// packed like the instrument's addresses, the size counted in its 7-bit arithmetic. Patch blocks
// hold the offset from the patch base.
struct AddressBlock {
    std::uint32_t address;
    std::uint32_t size;
};

// From an address to the parameters whose data bytes lie there, for every data-set parameter of
// the device (control parameters have no address and never appear). Built once with the map,
// sorted by position, so a lookup is a binary search, never a scan of the list.
// [any thread, immutable]
class AddressMap {
public:
    // One patch's share of the address space: 00 01 00 00 positions, from 00 00 00 00 to
    // 00 00 7F 7F. A patch base is always a multiple of it.
    static constexpr std::uint32_t kPatchSpan = 1U << 14U;

    // Throws std::logic_error when two parameters share a data byte (a byte would then decode
    // into two values) or the device has more parameters than an entry can name.
    explicit AddressMap(const RolandVSynthXT& device);

    [[nodiscard]] const RolandVSynthXT& device() const noexcept { return device_; }
    [[nodiscard]] std::span<const MapEntry> entries(AddressSpace space) const noexcept;
    [[nodiscard]] std::span<const AddressBlock> blocks(AddressSpace space) const noexcept;

    // The entries whose data bytes start at `address` (packed; a patch offset for Patch).
    [[nodiscard]] std::span<const MapEntry> startingAt(AddressSpace space, std::uint32_t address) const noexcept;
    // The entries with at least one data byte among `count` positions from position `first`.
    [[nodiscard]] std::span<const MapEntry> overlapping(AddressSpace space, std::uint64_t first,
                                                        std::uint64_t count) const noexcept;

private:
    struct Space {
        std::vector<MapEntry> entries;
        std::vector<AddressBlock> blocks;
    };
    [[nodiscard]] const Space& space(AddressSpace which) const noexcept {
        return which == AddressSpace::Patch ? patch_ : absolute_;
    }
    static void finish(Space& space);

    const RolandVSynthXT& device_;
    Space absolute_;
    Space patch_;
};

} // namespace halyard::device

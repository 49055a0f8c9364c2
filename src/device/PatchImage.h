#pragma once

#include "device/AddressMap.h"
#include "protocol/RolandFactory.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halyard::device {

// The bytes of one patch by their place in it (the offset from the patch base, counted in the
// 7-bit address arithmetic), and which of them are there. It is what a patch is between the
// instrument, the patch parameters and a file: a fetch fills it from the instrument's answers, a
// file fills it from its data sets, the parameters fill it from their stored values; it gives
// values to the parameters and data sets to a file or to another patch.
//
// Bytes of the patch that no parameter holds (reserved bytes of the instrument's own dumps) are
// kept as they came, so a dump written to another patch carries all of it. The patch is complete
// once every byte of every patch parameter is there.
//
// The storage is taken once, at construction; clearing and applying allocate nothing, so a
// fetch may fill it on the audio thread. Not thread-safe: one thread at a time uses it.
class PatchImage {
public:
    static constexpr std::uint32_t kSpan = AddressMap::kPatchSpan;
    // The longest data set written, F0 to F7 included: hosts and drivers refuse longer
    // system-exclusive events (Ardour's ALSA backend takes no event of 256 bytes or more).
    static constexpr std::size_t kMaxMessageBytes = 255;

    explicit PatchImage(const AddressMap& map);

    [[nodiscard]] const AddressMap& map() const noexcept { return map_; }

    // Forgets every byte.
    void clear() noexcept;
    // Keeps the bytes of a data set of `data` from packed `address` on that lie in the patch at
    // `patchBase` (a temporary or user patch's base); answers how many.
    std::size_t apply(std::uint32_t address, std::span<const std::uint8_t> data, std::uint32_t patchBase) noexcept;
    // Takes the stored integer of every patch parameter of the map's device, and only those.
    void takeParameters() noexcept;

    // Whether the byte at `offset` (linear, below kSpan) is there.
    [[nodiscard]] bool has(std::uint32_t offset) const noexcept { return offset < kSpan && present_[offset]; }
    // The bytes of patch parameters that are there, and all of them.
    [[nodiscard]] std::uint32_t parameterBytesPresent() const noexcept;
    [[nodiscard]] std::uint32_t parameterBytes() const noexcept;
    [[nodiscard]] bool complete() const noexcept { return parameterBytesPresent() == parameterBytes(); }
    // The integer patch parameter `index` holds here, moved into its range; nothing when it is no
    // patch parameter or a byte of it is missing.
    [[nodiscard]] std::optional<std::uint32_t> valueOf(std::size_t index) const noexcept;

    // The data sets that write what is here into the patch at `patchBase`, in address order: one
    // run of consecutive bytes after another, each cut into messages of at most kMaxMessageBytes,
    // and cut between two parameters rather than inside one.
    [[nodiscard]] std::vector<std::vector<std::uint8_t>> dataSets(const protocol::RolandFactory& factory,
                                                                  std::uint32_t patchBase) const;

private:
    const AddressMap& map_;
    std::vector<std::uint8_t> bytes_; // kSpan bytes, by offset
    std::bitset<kSpan> present_;
};

} // namespace halyard::device

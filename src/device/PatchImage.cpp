/*
 * Keeps the bytes of one patch at linear offsets from its base, with a presence flag beside each
 * byte. Messages or the device's current parameter values fill it, and the address map tells which
 * offsets belong to parameters. Reading a value, counting and building messages all go by the
 * flags, so a byte that was never filled in is not mistaken for a zero.
 */
#include "device/PatchImage.h"

#include "device/Address.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterValueBits.h"

#include <algorithm>
#include <array>

namespace halyard::device {

PatchImage::PatchImage(const AddressMap& map) : map_(map), bytes_(kSpan, 0) {}

void PatchImage::clear() noexcept {
    // Only the flags are reset. The old bytes stay in place, so nothing may read bytes_ without
    // checking present_ first.
    present_.reset();
}

std::size_t PatchImage::apply(std::uint32_t address, std::span<const std::uint8_t> data,
                              std::uint32_t patchBase) noexcept {
    const std::uint64_t base = linear7(patchBase);
    const std::uint64_t first = linear7(address);
    const std::uint64_t end = first + data.size();
    // Keeps just the part of the data inside this patch. With the base at linear 1000, 20 bytes
    // from 990 are cut to 1000 to 1009: data[10] to data[19] land at offsets 0 to 9 and 10 is
    // returned. A byte already present is overwritten.
    const std::uint64_t from = std::max(first, base);
    const std::uint64_t to = std::min(end, base + kSpan);
    if (from >= to) {
        return 0;
    }
    for (std::uint64_t position = from; position < to; ++position) {
        const auto offset = static_cast<std::size_t>(position - base);
        bytes_[offset] = data[static_cast<std::size_t>(position - first)];
        present_[offset] = true;
    }
    return static_cast<std::size_t>(to - from);
}

// Overwrites parameter bytes with the device's current values but does not clear first, so bytes
// between parameters keep what an earlier apply stored.
void PatchImage::takeParameters() noexcept {
    const RolandVSynthXT& device = map_.device();
    for (const MapEntry& entry : map_.entries(AddressSpace::Patch)) {
        std::array<std::uint8_t, 8> encoded{};
        const params::ParameterValueBits& parameter = device.bits(entry.index);
        const int length = parameter.encodeInteger(parameter.intValue(), encoded);
        for (int k = 0; k < length && entry.start + static_cast<std::uint32_t>(k) < kSpan; ++k) {
            const std::size_t offset = entry.start + static_cast<std::size_t>(k);
            bytes_[offset] = encoded[static_cast<std::size_t>(k)];
            present_[offset] = true;
        }
    }
}

std::uint32_t PatchImage::parameterBytes() const noexcept {
    std::uint32_t count = 0;
    for (const MapEntry& entry : map_.entries(AddressSpace::Patch)) {
        count += entry.size;
    }
    return count;
}

// Walks the same entries as parameterBytes, so the two totals are equal exactly when no parameter
// byte is missing.
std::uint32_t PatchImage::parameterBytesPresent() const noexcept {
    std::uint32_t count = 0;
    for (const MapEntry& entry : map_.entries(AddressSpace::Patch)) {
        for (std::uint32_t k = entry.start; k < entry.end(); ++k) {
            count += has(k) ? 1U : 0U;
        }
    }
    return count;
}

std::optional<std::uint32_t> PatchImage::valueOf(std::size_t index) const noexcept {
    const RolandVSynthXT& device = map_.device();
    if (index >= device.parameterCount()) {
        return std::nullopt;
    }
    const params::ParameterValueBits& parameter = device.bits(index);
    if (parameter.status() != params::kStatusSysEx || !parameter.hasFlag(params::kPatchRelative)) {
        return std::nullopt;
    }
    // A patch-relative address is an offset from the patch base, so its linear form indexes the
    // image directly: 00 00 03 00 is offset 3 * 128 = 384.
    const std::uint32_t start = linear7(parameter.address());
    // One missing byte voids the whole value, since decoding would mix in a zero or a leftover
    // byte.
    for (std::uint32_t k = start; k < start + parameter.size(); ++k) {
        if (!has(k)) {
            return std::nullopt;
        }
    }
    return parameter.clampToRange(parameter.decodeInteger({bytes_.data() + start, parameter.size()}));
}

std::vector<std::vector<std::uint8_t>> PatchImage::dataSets(const protocol::RolandFactory& factory,
                                                            std::uint32_t patchBase) const {
    // A message without data measures the framing, and what remains of kMaxMessageBytes is the
    // most data one message can carry.
    const protocol::SysExRequest empty{-1, -1, protocol::kCommandDataSet1, patchBase, {}};
    const std::size_t framing = factory.messageLength(empty);
    const std::uint32_t most = static_cast<std::uint32_t>(kMaxMessageBytes - framing);
    std::vector<std::vector<std::uint8_t>> messages;
    std::uint32_t at = 0;
    while (at < kSpan) {
        if (!present_[at]) {
            ++at;
            continue;
        }
        // Each unbroken run of present bytes gets its own messages, because a message spanning a
        // gap would send bytes that were never filled in.
        std::uint32_t runEnd = at;
        while (runEnd < kSpan && present_[runEnd]) {
            ++runEnd;
        }
        while (at < runEnd) {
            std::uint32_t cut = std::min(runEnd, at + most);
            // A parameter that the cut would split goes whole into the next message, unless it
            // alone is longer than a message.
            for (const MapEntry& entry : map_.overlapping(AddressSpace::Patch, cut, 1)) {
                // If a message could carry 100 bytes and a 4-byte parameter began 98 bytes after
                // at, the cut would move back from 100 to 98. A parameter that starts at or before
                // at is split instead: moving the cut there would leave an empty message and the
                // loop would never advance.
                if (entry.start < cut && entry.start > at) {
                    cut = entry.start;
                }
            }
            // The linear offset is added with the 7-bit carry: 130 bytes past the base is 00 00 01
            // 02 further on.
            const protocol::SysExRequest request{-1, -1, protocol::kCommandDataSet1, advance7(patchBase, at),
                                                 std::span<const std::uint8_t>(bytes_).subspan(at, cut - at)};
            std::vector<std::uint8_t> message(factory.messageLength(request));
            factory.writeMessage(message, request);
            messages.push_back(std::move(message));
            at = cut;
        }
    }
    return messages;
}

} // namespace halyard::device

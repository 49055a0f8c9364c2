#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::device {
class RolandVSynthXT;
}

namespace halyard::test {

using Message = std::vector<std::uint8_t>;

// The data set (DT1) the instrument sends for `data` from packed `address` on.
Message dataSet(std::uint32_t address, std::span<const std::uint8_t> data);

// The instrument's side of the cable for tests: an image of its address space that takes every
// data set it is sent, answers data requests from what it holds, and keeps the last value of each
// controller. Sparse: only the addresses ever written exist. Not thread-safe.
class VirtualInstrument {
public:
    // The largest data field of one answer packet; longer answers come as several packets.
    static constexpr std::size_t kMaxPacketData = 256;

    // `maxPacketData` below 256 cuts answers finer, to exercise a reader's joining of packets.
    explicit VirtualInstrument(std::size_t maxPacketData = kMaxPacketData) noexcept
        : maxPacketData_(maxPacketData == 0 ? 1 : maxPacketData) {}

    // Takes one whole MIDI message: a data set is written into memory (a bad one is dropped and
    // counted), a data request is answered, a control change on channel 1 is recorded. Answers
    // the messages the instrument sends back, in order.
    std::vector<Message> receive(std::span<const std::uint8_t> message);

    // Writes `bytes` from packed `address` on, in the 7-bit address arithmetic.
    void write(std::uint32_t address, std::span<const std::uint8_t> bytes);
    // The byte at packed `address`, if one was ever written there.
    [[nodiscard]] std::optional<std::uint8_t> byteAt(std::uint32_t address) const;
    [[nodiscard]] std::size_t byteCount() const noexcept { return memory_.size(); }
    // Every byte ever written, by its linear position.
    [[nodiscard]] const std::map<std::uint32_t, std::uint8_t>& memory() const noexcept {
        return memory_;
    }

    // Writes a random value inside its range into every data-set parameter of the device, patch
    // parameters at `patchBase`. Answers the integers written, one per parameter index (control
    // parameters keep 0).
    std::vector<std::uint32_t> fillRandom(const device::RolandVSynthXT& device,
                                          std::uint32_t patchBase, std::uint32_t seed);
    // Names user patch `slot` (0 for user:001) `name`, padded with spaces to the name's length:
    // the characters of its patch name parameters, and nothing else of the patch.
    void nameUserPatch(const device::RolandVSynthXT& device, std::uint32_t slot,
                       std::string_view name);
    // The name of the patch at `patchBase`, as its name parameters hold it here; nothing when a
    // character was never written.
    [[nodiscard]] std::optional<std::string> patchName(const device::RolandVSynthXT& device,
                                                       std::uint32_t patchBase) const;
    // The integer parameter `index` holds here (patch parameters at `patchBase`), decoded with
    // its own layout; nothing when one of its bytes was never written or it has no address.
    [[nodiscard]] std::optional<std::uint32_t>
    valueOf(const device::RolandVSynthXT& device, std::size_t index, std::uint32_t patchBase) const;

    // The answer to a data request, as the packets it would send: nothing when the size is 0 or
    // the first address holds nothing.
    [[nodiscard]] std::vector<Message> answer(std::uint32_t address, std::uint32_t size) const;

    [[nodiscard]] std::size_t badMessages() const noexcept { return badMessages_; }
    [[nodiscard]] std::size_t dataSetsApplied() const noexcept { return dataSetsApplied_; }
    // The last value of controller `number` on channel 1, if one came.
    [[nodiscard]] std::optional<std::uint8_t> controller(std::uint8_t number) const;

private:
    std::size_t maxPacketData_;
    std::map<std::uint32_t, std::uint8_t> memory_; // by linear position
    std::array<std::optional<std::uint8_t>, 128> controllers_{};
    std::size_t badMessages_ = 0;
    std::size_t dataSetsApplied_ = 0;
};

} // namespace halyard::test

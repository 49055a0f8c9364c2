#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace halyard::protocol {

// One complete MIDI message, its bytes held inline, so a message never needs the heap and a ring
// slot can hold one in place. A DT1 message of one parameter is at most 20 bytes (12 of framing
// and up to 8 data bytes); a bulk packet that carries many is at most 255 bytes, F0 to F7
// included, since some hosts refuse MIDI events of 256 bytes or more.
class OutgoingMessage {
public:
    static constexpr std::size_t kCapacity = 255;

    [[nodiscard]] const std::uint8_t* data() const noexcept { return bytes_.data(); }
    [[nodiscard]] std::size_t size() const noexcept { return length_; }
    [[nodiscard]] bool empty() const noexcept { return length_ == 0; }
    [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept {
        return {bytes_.data(), length_};
    }

    // The whole inline buffer, for writers that then call `setSize`.
    [[nodiscard]] std::span<std::uint8_t> storage() noexcept { return bytes_; }
    void setSize(std::size_t length) noexcept {
        length_ = static_cast<std::uint8_t>(length <= kCapacity ? length : 0);
    }
    void clear() noexcept { length_ = 0; }

private:
    std::array<std::uint8_t, kCapacity> bytes_{};
    std::uint8_t length_ = 0;
};

} // namespace halyard::protocol

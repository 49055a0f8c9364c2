#pragma once

#include "device/RolandVSynthXT.h"
#include "protocol/RolandFactory.h"

#include <cstddef>
#include <cstdint>

namespace halyard::engine {

// What a parameter is to a bulk packet gathered around a waiting value.
enum class RunRole : std::uint8_t {
    Waits,   // its waiting value may go in the packet
    Bridges, // it does not wait, but its stored value may fill a gap between waiting ones
    Ends,    // the packet stops before it
};

// The parameters one bulk packet carries: the consecutive indices `first` to `last`, whose data
// bytes follow one another with no byte between, and how many of them wait.
struct PacketRun {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t dataBytes = 0;
    std::size_t waiting = 0;
};

// A gap of bridging parameters longer than this ends a packet: filling it would cost more than
// the framing of another message saves.
inline constexpr std::size_t kMaxBridgeBytes = 16;

// Whether parameter `index + 1`'s data bytes follow parameter `index`'s with no byte between,
// both data-set parameters of the same address space. The list keeps each block's parameters in
// address order and the blocks lie apart, so this never joins two blocks.
[[nodiscard]] bool followsOn(const device::RolandVSynthXT& device, std::size_t index) noexcept;

// The run around parameter `index` (which waits): from it towards higher addresses, then lower,
// as far as its neighbours wait or bridge (`role(j)` answers RunRole for parameter j), in one
// run of the address map, with at most protocol::kMaxDataBytes data bytes. A run begins and ends
// with a waiting parameter; bridging ones lie only in gaps of at most kMaxBridgeBytes.
template <class Role>
PacketRun gatherRun(const device::RolandVSynthXT& device, std::size_t index, Role&& role) noexcept {
    PacketRun run{index, index, device.parameter(index).size(), 1};
    // One direction: `step` +1 walks up from `run.last`, -1 down from `run.first`.
    const auto extend = [&](int step) noexcept {
        std::size_t at = step > 0 ? run.last : run.first;
        std::size_t gap = 0; // bytes of the bridging parameters since the last waiting one
        for (;;) {
            const bool joined =
                step > 0 ? followsOn(device, at) : at > 0 && followsOn(device, at - 1);
            if (!joined) {
                return;
            }
            const std::size_t next = step > 0 ? at + 1 : at - 1;
            const std::size_t bytes = device.parameter(next).size();
            if (run.dataBytes + gap + bytes > protocol::kMaxDataBytes) {
                return;
            }
            const RunRole what = role(next);
            if (what == RunRole::Ends) {
                return;
            }
            if (what == RunRole::Bridges) {
                gap += bytes;
                if (gap > kMaxBridgeBytes) {
                    return;
                }
            } else {
                run.dataBytes += gap + bytes;
                ++run.waiting;
                (step > 0 ? run.last : run.first) = next;
                gap = 0;
            }
            at = next;
        }
    };
    extend(+1);
    extend(-1);
    return run;
}

} // namespace halyard::engine

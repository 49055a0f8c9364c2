#pragma once

#include "device/AddressMap.h"
#include "protocol/OutgoingMessage.h"
#include "protocol/RolandFactory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard::device {

// The parts of the instrument a fetch asks for.
struct FetchAreas {
    bool setup;
    bool system;
    bool patch;
};

inline constexpr FetchAreas kFetchAll{true, true, true};

// The data requests that fetch the chosen areas: one per block of the address map, the setup
// blocks first, then the system blocks, then the patch blocks. The plug-in's fetch and the
// tools' ask for exactly the same blocks. Built once; reading it allocates nothing.
// [any thread, immutable]
class FetchPlan {
public:
    FetchPlan(const AddressMap& map, FetchAreas areas);

    [[nodiscard]] std::size_t count() const noexcept { return absolute_.size() + patch_.size(); }
    // Request `at` (below count()), its patch blocks moved to the patch at `patchBase`.
    [[nodiscard]] AddressBlock request(std::size_t at, std::uint32_t patchBase) const noexcept;
    // Every request, patch blocks at `patchBase`.
    [[nodiscard]] std::vector<AddressBlock> requests(std::uint32_t patchBase) const;
    // Writes the data request (RQ1) of request `at` into `out`; false (leaving it empty) when
    // `at` is past the end. Allocates nothing.
    bool writeRequest(const protocol::RolandFactory& factory, std::size_t at, std::uint32_t patchBase,
                      protocol::OutgoingMessage& out) const noexcept;
    // The data requests of every request, in order.
    [[nodiscard]] std::vector<protocol::OutgoingMessage> requestMessages(const protocol::RolandFactory& factory,
                                                                         std::uint32_t patchBase) const;
    // The data bytes the requests ask for.
    [[nodiscard]] std::uint32_t bytes() const noexcept { return bytes_; }

private:
    std::vector<AddressBlock> absolute_;
    std::vector<AddressBlock> patch_;
    std::uint32_t bytes_ = 0;
};

} // namespace halyard::device

#include "device/FetchPlan.h"

#include "device/Address.h"

#include <algorithm>

namespace halyard::device {

namespace {

// The setup settings lie below the system settings' first address, 02 00 00 00.
constexpr std::uint32_t kSystemStart = addr(0x02, 0x00, 0x00, 0x00);

} // namespace

FetchPlan::FetchPlan(const AddressMap& map, FetchAreas areas) {
    for (const AddressBlock& block : map.blocks(AddressSpace::Absolute)) {
        if (block.address < kSystemStart ? areas.setup : areas.system) {
            absolute_.push_back(block);
        }
    }
    if (areas.patch) {
        const auto patch = map.blocks(AddressSpace::Patch);
        patch_.assign(patch.begin(), patch.end());
    }
    for (std::size_t at = 0; at < count(); ++at) {
        bytes_ += linear7(request(at, 0).size);
    }
}

AddressBlock FetchPlan::request(std::size_t at, std::uint32_t patchBase) const noexcept {
    if (at < absolute_.size()) {
        return absolute_[at];
    }
    AddressBlock block = patch_[at - absolute_.size()];
    block.address += patchBase;
    return block;
}

std::vector<AddressBlock> FetchPlan::requests(std::uint32_t patchBase) const {
    std::vector<AddressBlock> all;
    all.reserve(count());
    for (std::size_t at = 0; at < count(); ++at) {
        all.push_back(request(at, patchBase));
    }
    return all;
}

bool FetchPlan::writeRequest(const protocol::RolandFactory& factory, std::size_t at, std::uint32_t patchBase,
                             protocol::OutgoingMessage& out) const noexcept {
    out.clear();
    if (at >= count()) {
        return false;
    }
    const AddressBlock block = request(at, patchBase);
    return protocol::makeDataRequest(factory, block.address, block.size, out) > 0;
}

std::vector<protocol::OutgoingMessage> FetchPlan::requestMessages(const protocol::RolandFactory& factory,
                                                                  std::uint32_t patchBase) const {
    std::vector<protocol::OutgoingMessage> messages(count());
    for (std::size_t at = 0; at < count(); ++at) {
        writeRequest(factory, at, patchBase, messages[at]);
    }
    return messages;
}

FetchProgress::FetchProgress(std::span<const AddressBlock> requests) {
    for (const AddressBlock& block : requests) {
        const std::uint32_t size = linear7(block.size);
        ranges_.push_back({linear7(block.address), std::vector<bool>(size, false)});
        expected_ += size;
    }
}

std::uint32_t FetchProgress::arrived(std::uint32_t address, std::size_t count) {
    const std::uint64_t first = linear7(address);
    const std::uint64_t end = first + count;
    std::uint32_t fresh = 0;
    for (Range& range : ranges_) {
        const std::uint64_t from = std::max<std::uint64_t>(first, range.start);
        const std::uint64_t to = std::min<std::uint64_t>(end, range.start + range.arrived.size());
        for (std::uint64_t at = from; at < to; ++at) {
            auto bit = range.arrived[static_cast<std::size_t>(at - range.start)];
            if (!bit) {
                bit = true;
                ++fresh;
            }
        }
    }
    received_ += fresh;
    return fresh;
}

} // namespace halyard::device

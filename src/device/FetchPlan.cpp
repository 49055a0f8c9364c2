/*
 * Chooses the address blocks to ask the instrument for and writes a data request for each. The
 * constructor copies the blocks of the wanted areas, and one index runs through the absolute
 * blocks first, then the patch blocks. Patch blocks stay relative until request adds a base, so
 * one plan serves different patches.
 */
#include "device/FetchPlan.h"

#include "device/Address.h"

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
    // Runs after both lists are filled, as request reads them. Base 0 will do, because only the
    // size is used and it does not depend on the patch.
    for (std::size_t at = 0; at < count(); ++at) {
        bytes_ += linear7(request(at, 0).size);
    }
}

// `at` must be below count(). With 3 absolute blocks, index 4 is the second patch block.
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
    // Cleared first, so an index out of range leaves no earlier message behind.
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

} // namespace halyard::device

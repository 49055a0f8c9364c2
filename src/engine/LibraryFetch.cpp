/*
 * Turns a wish for all patch names, one patch or a whole bank into requests for a `FetchJob` and
 * keeps what comes back. `take` counts each data set in `job_`, then files it by `task_`: names go
 * into `names_` with a mark per character, a patch into `image_`, while a bank is only counted.
 * `task_` is set once the job has accepted the list, and `take` ignores everything while it is
 * None. Names and bank lists are built in `requests_` first; a single patch goes from the plan
 * straight into the job.
 */
#include "engine/LibraryFetch.h"

#include "device/Address.h"
#include "device/RolandVSynthXT.h"

#include <algorithm>

namespace halyard::engine {

namespace {

using Device = device::RolandVSynthXT;

constexpr device::FetchAreas kPatchOnly{false, false, true};

// Where the patch name lies in a patch, from the layout: its first character parameter's offset.
std::uint32_t nameOffsetOf(const Device& device) noexcept {
    const device::TextGroup& name = device.layout().patchName();
    // A layout without a patch name gives offset 0 here and length 0 below, and `startNames` then
    // refuses.
    return name.characters.size() > 0
               ? device::linear7(device.parameter(name.characters.first).address())
               : 0;
}

std::uint32_t nameLengthOf(const Device& device) noexcept {
    return static_cast<std::uint32_t>(
        std::min(device.layout().patchName().characters.size(), PatchNames::kLength));
}

std::size_t roomFor(const device::FetchPlan& plan, bool bank) noexcept {
    // The same list serves a names fetch, with one request per patch, and a single patch's plan,
    // so it takes the larger of the two.
    const std::size_t one = std::max(plan.count(), PatchNames::kPatches);
    return bank ? std::max(one, plan.count() * Device::kUserPatches) : one;
}

} // namespace

// Members are built in the order of their declaration: `patchPlan_` must come before `requests_`,
// which is sized from it, and `requests_` before `job_`.
LibraryFetch::LibraryFetch(const device::AddressMap& map, bool bank)
    : patchPlan_(map, kPatchOnly), nameOffset_(nameOffsetOf(map.device())),
      nameLength_(nameLengthOf(map.device())), requests_(roomFor(patchPlan_, bank)),
      job_(requests_.size()), image_(map) {}

bool LibraryFetch::startNames(std::int64_t now) noexcept {
    if (nameLength_ == 0) {
        return false;
    }
    for (std::uint32_t slot = 0; slot < PatchNames::kPatches; ++slot) {
        const std::uint32_t base = Device::patchBaseFor(Device::kTempPatches + slot);
        // Packed addresses carry at 7 bits, so a plain sum would be wrong: 0x7F advanced by 1 is
        // 0x0100.
        requests_[slot] = {device::advance7(base, nameOffset_), device::advance7(0, nameLength_)};
    }
    // Only the marks are cleared. Old characters stay in `names_` but do not count until they
    // arrive again.
    for (auto& chars : nameChars_) {
        chars.reset();
    }
    return begin(Task::Names, PatchNames::kPatches, now);
}

bool LibraryFetch::startPatch(std::uint32_t selection, std::int64_t now) noexcept {
    stop();
    // The range is tested first, so `patchBaseFor` sees only valid selections. The image is
    // cleared after the job accepted, so a refusal keeps the previous one.
    if (selection >= Device::kTempPatches + Device::kUserPatches ||
        !job_.start(patchPlan_, Device::patchBaseFor(selection), now)) {
        return false;
    }
    image_.clear();
    task_ = Task::Patch;
    selection_ = selection;
    return true;
}

bool LibraryFetch::startBank(std::int64_t now) noexcept {
    const std::size_t perPatch = patchPlan_.count();
    // Refuses when the room made at construction cannot hold every patch's requests.
    if (perPatch * Device::kUserPatches > requests_.size()) {
        stop();
        return false;
    }
    for (std::uint32_t slot = 0; slot < Device::kUserPatches; ++slot) {
        const std::uint32_t base = Device::patchBaseFor(Device::kTempPatches + slot);
        for (std::size_t k = 0; k < perPatch; ++k) {
            // Patch after patch: with 10 requests each, request 3 of slot 2 lies at 23.
            requests_[slot * perPatch + k] = patchPlan_.request(k, base);
        }
    }
    return begin(Task::Bank, perPatch * Device::kUserPatches, now);
}

bool LibraryFetch::begin(Task task, std::size_t count, std::int64_t now) noexcept {
    task_ = Task::None;
    // `first` needs `count` to fit the list: `roomFor` ensures it for names, the check in
    // `startBank` for a bank.
    if (!job_.start(std::span<const device::AddressBlock>(requests_).first(count), now)) {
        return false;
    }
    task_ = task;
    return true;
}

void LibraryFetch::stop() noexcept {
    job_.stop();
    task_ = Task::None;
}

bool LibraryFetch::nextRequest(std::int64_t now, std::int64_t patience,
                               const protocol::RolandFactory& factory,
                               protocol::OutgoingMessage& out) const noexcept {
    // Cleared here as well, because `writeNextRequest` is not reached when no request is due.
    out.clear();
    return job_.due(now, kWindow, patience) && job_.writeNextRequest(factory, out);
}

std::uint32_t LibraryFetch::take(const protocol::DataSet& message, std::int64_t now) noexcept {
    if (task_ == Task::None) {
        return 0;
    }
    // Counting and keeping are separate: a repeat or a panel edit may count 0 bytes and is still
    // filed below, so the latest value stands.
    const std::uint32_t fresh = job_.arrived(message.address, message.data.size(), now);
    if (task_ == Task::Names) {
        keepName(device::linear7(message.address), message.data);
    } else if (task_ == Task::Patch) {
        image_.apply(message.address, message.data, Device::patchBaseFor(selection_));
    }
    return fresh;
}

void LibraryFetch::keepName(std::uint64_t first, std::span<const std::uint8_t> data) noexcept {
    // A data set may run over several patches' names (a dump of many patches): each patch's
    // share is looked at on its own.
    const std::uint64_t end = first + data.size();
    // Rounded down to the start of the patch-sized region holding the first byte, since the data
    // may begin in the middle of a patch.
    std::uint64_t region = first - first % device::PatchImage::kSpan;
    for (; region < end; region += device::PatchImage::kSpan) {
        const std::int32_t selection =
            Device::patchSelectionAt(device::advance7(0, static_cast<std::uint32_t>(region)));
        // Compared as signed numbers, so that a negative selection is skipped together with the
        // temporary patches instead of turning into a huge slot.
        if (selection < static_cast<std::int32_t>(Device::kTempPatches)) {
            continue;
        }
        const auto slot = static_cast<std::size_t>(selection) - Device::kTempPatches;
        const std::uint64_t from = std::max(first, region + nameOffset_);
        // The overlap of data and name. For a region at 1000 with a name of 10 characters at
        // offset 2, data 1005 to 1029 fills characters 3 to 9. Without overlap `from` is not below
        // `to` and nothing is written.
        const std::uint64_t to = std::min(end, region + nameOffset_ + nameLength_);
        for (std::uint64_t position = from; position < to; ++position) {
            const auto at = static_cast<std::size_t>(position - region - nameOffset_);
            names_[slot][at] = static_cast<char>(data[static_cast<std::size_t>(position - first)]);
            nameChars_[slot][at] = true;
        }
    }
}

bool LibraryFetch::nameArrived(std::size_t slot) const noexcept {
    // Without the length test, a layout with no name would report every name as arrived, 0 marks
    // being equal to 0.
    return slot < PatchNames::kPatches && nameLength_ > 0 &&
           nameChars_[slot].count() == nameLength_;
}

std::size_t LibraryFetch::namesArrived() const noexcept {
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < PatchNames::kPatches; ++slot) {
        count += nameArrived(slot) ? 1U : 0U;
    }
    return count;
}

void LibraryFetch::copyNames(PatchNames& names) const noexcept {
    for (std::size_t slot = 0; slot < PatchNames::kPatches; ++slot) {
        // Slots whose name is missing or partial are left as the caller had them.
        if (nameArrived(slot)) {
            names.set(slot, {names_[slot].data(), nameLength_});
        }
    }
}

} // namespace halyard::engine

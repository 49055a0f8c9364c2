/*
 * Builds the device's whole parameter list in the constructor, block by block, and records each
 * block in the layout as it is appended. Afterwards a set value goes into its parameter first; the
 * rate and patch controls then change the send interval or patch base, while other controls ask
 * the caller to send a message. Two static functions convert between a patch selection and its
 * 7-bit base address, and the remaining lookups answer null when nothing fits.
 */
#include "device/RolandVSynthXT.h"

#include "device/Builders.h"
#include "device/Indices.h"

namespace halyard::device {

namespace {
constexpr std::int64_t kDefaultSendIntervalMs = 10;
} // namespace

RolandVSynthXT::RolandVSynthXT(const platform::TickClock& clock)
    : ParameterDevice(clock.frequency() * kDefaultSendIntervalMs / 1000), clock_(clock) {
    // The catalogue comes first: every block points at its displays.
    buildCatalogue(displays_);
    buildAppendedDisplays(appendedDisplays_);
    reserve(kParameterCount);
    // The layout records each block as it joins the list, so it cannot disagree with the list.
    const std::span<const BlockSource> sources = blockSources();
    // Counts with the same rule as the build loop below: a zoned source adds one block per zone,
    // any other source one.
    std::size_t steps = 0;
    for (const BlockSource& source : sources) {
        steps += isZoned(source.kind) ? static_cast<std::size_t>(kZoneCount) : 1U;
    }
    layout_.reserve(steps);
    for (const BlockSource& source : sources) {
        const bool zoned = isZoned(source.kind);
        for (int zone = 0; zone < (zoned ? kZoneCount : 1); ++zone) {
            params::ParameterList list = source.build(*this, zone);
            // Only patch blocks are flagged, since their addresses are offsets from the movable
            // patch base; setup and system addresses are already absolute.
            if (areaOf(source.kind) == Area::Patch) {
                for (auto& parameter : list) {
                    parameter->addFlags(params::kPatchRelative);
                }
            }
            // Must run before the append: parameterCount() is still the index of this block's
            // first parameter, and the list is moved from on the next line. Zones are recorded
            // from 1, with 0 for a block that has none.
            layout_.add(source.kind, zoned ? zone + 1 : 0, parameterCount(), list.size());
            append(std::move(list));
        }
    }
    layout_.finish(*this);
}

RolandVSynthXT::~RolandVSynthXT() = default;

bool RolandVSynthXT::setNormalizedAt(std::size_t index, float normalized) noexcept {
    if (index >= parameterCount()) {
        return false;
    }
    // Stored first, because the branches below read the resulting integer back from the parameter.
    parameter(index).setNormalized(normalized);
    if (index == kMaximumParameterRate) {
        setSendIntervalMs(bits(index).intValue());
        return false;
    }
    if (index == kPatchSelect) {
        patchBase_.store(patchBaseFor(bits(index).intValue()), std::memory_order_relaxed);
        return false;
    }
    return index < kControlCount;
}

void RolandVSynthXT::attachStatus(std::size_t index, const params::StatusText* source) noexcept {
    auto* status = index >= kFirstAppendedControl && index < parameterCount()
                       ? dynamic_cast<params::ParameterValueStatus*>(&parameter(index))
                       : nullptr;
    if (status != nullptr) {
        status->attach(source);
    }
}

const params::ParameterDisplay* RolandVSynthXT::appendedDisplay(std::size_t slot) const noexcept {
    return slot < appendedDisplays_.size() ? appendedDisplays_[slot].get() : nullptr;
}

void RolandVSynthXT::setSendIntervalMs(std::uint32_t ms) noexcept {
    // Multiplying before dividing keeps the fraction of a millisecond's ticks, and the cast makes
    // the product 64 bits wide. At 1,000,000 ticks a second, 10 ms gives 10,000 ticks.
    setMinSendInterval(static_cast<std::int64_t>(ms) * clock_.frequency() / 1000);
}

namespace {
constexpr std::uint32_t kFirstUserPatch = 0x20000000; // 20 00 00 00, user patch 1
} // namespace

std::int32_t RolandVSynthXT::patchSelectionAt(std::uint32_t address) noexcept {
    const std::uint32_t top = address >> 24U;
    const std::uint32_t second = (address >> 16U) & 0xFFU;
    // The two low bytes are ignored, so an address anywhere inside a patch finds it: 10 03 12 34
    // gives 3.
    if (top == (kFirstTempPatch >> 24U) && second < kTempPatches) {
        return static_cast<std::int32_t>(second);
    }
    const std::uint32_t firstUserTop = kFirstUserPatch >> 24U;
    // A second byte above 7F is refused, or 20 80 would count as the same patch as 21 00.
    if (top >= firstUserTop && second <= 0x7F) {
        const std::uint32_t user = ((top - firstUserTop) << 7U) + second;
        if (user < kUserPatches) {
            return static_cast<std::int32_t>(kTempPatches + user);
        }
    }
    return -1;
}

std::uint32_t RolandVSynthXT::patchBaseFor(std::uint32_t selection) noexcept {
    if (selection < kTempPatches) {
        return kFirstTempPatch + selection * 0x10000U; // 10 v 00 00
    }
    // User patch n (1 to 512) sits at 20 + (n - 1) / 128, (n - 1) mod 128, 00, 00.
    std::uint32_t user = selection - kTempPatches;
    // A selection past 527 is held at the last user patch, 23 7F 00 00.
    if (user >= kUserPatches) {
        user = kUserPatches - 1;
    }
    // Selection 144 is user index 128, which carries into the top byte and gives 21 00 00 00.
    return kFirstUserPatch + (user >> 7U) * 0x01000000U + (user & 0x7FU) * 0x10000U;
}

const params::ParameterDisplay* RolandVSynthXT::display(DisplaySlot slot) const noexcept {
    const auto index = static_cast<std::size_t>(slot);
    return index < displays_.size() ? displays_[index].get() : nullptr;
}

const params::ParameterValueBits* RolandVSynthXT::controllerSetting(std::size_t control) const noexcept {
    if (control < kFirstControlChange || control >= kControlCount) {
        return nullptr;
    }
    const std::size_t index = controllerSettingIndex(control);
    return index < parameterCount() ? &bits(index) : nullptr;
}

const params::ParameterValueBits& RolandVSynthXT::bits(std::size_t index) const noexcept {
    // Every parameter this device builds is a ParameterValueBits.
    return static_cast<const params::ParameterValueBits&>(parameter(index));
}

} // namespace halyard::device

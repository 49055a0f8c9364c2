#pragma once

#include "device/Catalogue.h"
#include "device/DisplaySlot.h"
#include "device/Layout.h"
#include "params/ParameterDevice.h"
#include "params/ParameterValueBits.h"
#include "params/ParameterValueStatus.h"
#include "platform/TickClock.h"

#include <atomic>
#include <cstdint>

namespace halyard::device {

// The Roland V-Synth XT as one ordered list of parameters: the 16 control parameters of the
// plug-in, then setup, system and patch blocks in a fixed order. Built whole in the constructor;
// afterwards only values, the send interval and the patch base change. The layout describes the
// list's structure.
class RolandVSynthXT : public params::ParameterDevice {
public:
    static constexpr std::uint32_t kFirstTempPatch = 0x10000000; // 10 00 00 00, Temp (Part 1)
    // "Patch Select" counts the temporary patches first (0 to 15), then the user patches.
    static constexpr std::uint32_t kTempPatches = 16;
    static constexpr std::uint32_t kUserPatches = 512;

    explicit RolandVSynthXT(const platform::TickClock& clock);
    ~RolandVSynthXT() override;

    RolandVSynthXT(const RolandVSynthXT&) = delete;
    RolandVSynthXT& operator=(const RolandVSynthXT&) = delete;
    RolandVSynthXT(RolandVSynthXT&&) = delete;
    RolandVSynthXT& operator=(RolandVSynthXT&&) = delete;

    // Stores a control parameter's value and applies its effect ("Maximum Parameter Rate",
    // "Patch Select"); answers true when a message is to be sent.
    // [host thread]
    bool setNormalizedAt(std::size_t index, float normalized) noexcept override;
    // [host thread]
    void setSendIntervalMs(std::uint32_t ms) noexcept;

    // Base address added to every patch-relative address when a message is built.
    // [any thread] The audio thread reads it to decode what the instrument sends.
    [[nodiscard]] std::uint32_t patchBase() const noexcept { return patchBase_.load(std::memory_order_relaxed); }
    // Patch base of a "Patch Select" value: 0-15 the temporary patches, 16-527 user patches.
    [[nodiscard]] static std::uint32_t patchBaseFor(std::uint32_t selection) noexcept;
    // The "Patch Select" value of the temporary or user patch that holds `address` (the inverse
    // of patchBaseFor), or -1 when no patch lies there.
    [[nodiscard]] static std::int32_t patchSelectionAt(std::uint32_t address) noexcept;

    // [any thread, immutable]
    [[nodiscard]] const params::ParameterDisplay* display(DisplaySlot slot) const noexcept;
    [[nodiscard]] const DisplayCatalogue& displays() const noexcept { return displays_; }
    // The display of the appended control parameter in place `slot` (0 "MIDI Link", 1 "Send All").
    [[nodiscard]] const params::ParameterDisplay* appendedDisplay(std::size_t slot) const noexcept;

    // The setting whose value is the controller number of control parameter `control` (2 to
    // 15), or null when that place holds no parameter.
    [[nodiscard]] const params::ParameterValueBits* controllerSetting(std::size_t control) const noexcept;

    [[nodiscard]] const params::ParameterValueBits& bits(std::size_t index) const noexcept;

    // [any thread, immutable] The blocks, zones, named controls and groups of the list.
    [[nodiscard]] const Layout& layout() const noexcept { return layout_; }

    // [host thread] Shows `source` as the text of appended control `index` (null: its value).
    void attachStatus(std::size_t index, const params::StatusText* source) noexcept;

private:
    const platform::TickClock& clock_;
    std::atomic<std::uint32_t> patchBase_{kFirstTempPatch};
    DisplayCatalogue displays_; // destroyed before the parameters, which point at them
    AppendedDisplays appendedDisplays_;
    Layout layout_; // names the waves with the catalogue's texts
};

} // namespace halyard::device

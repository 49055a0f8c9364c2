#include "device/Builders.h"
#include "device/RolandVSynthXT.h"
#include "params/Text.h"

#include <iterator>
#include <memory>
#include <string>

namespace halyard::device {

namespace {

// The plug-in's own parameters have no device address.
constexpr std::uint32_t kNoAddress = 0xFFFFFFFF;

struct ControlRow {
    std::string_view text;
    std::uint8_t size, bits;
    std::uint32_t min, max, def;
    DisplaySlot display;
    std::string_view label;
    std::uint8_t status, flags;
};

using params::kAlwaysApply;
using params::kStatusControlChange;
using params::kStatusNone;

// text | size | bits | min | max | default | display | label | status | flags
constexpr ControlRow kControlRows[] = {
    {"Maximum Parameter Rate", 2, 8, 0, 1000, 10, DisplaySlot::None, "ms", kStatusNone, kAlwaysApply},
    {"Patch Select", 2, 8, 0, 527, 0, DisplaySlot::DisplayPatchSelect, "", kStatusNone, kAlwaysApply},
    {"Pad X", 1, 7, 0, 127, 0, DisplaySlot::None, "", kStatusControlChange, 0},
    {"Pad Y", 1, 7, 0, 127, 0, DisplaySlot::None, "", kStatusControlChange, 0},
    {"Time Trip X", 1, 7, 0, 127, 0, DisplaySlot::None, "", kStatusControlChange, 0},
    {"Time Trip Y", 1, 7, 0, 127, 0, DisplaySlot::None, "", kStatusControlChange, 0},
    {"Knob 1", 1, 7, 0, 127, 0, DisplaySlot::None, "", kStatusControlChange, 0},
    {"Knob 2", 1, 7, 0, 127, 0, DisplaySlot::None, "", kStatusControlChange, 0},
};
// "Knob E1" to "Knob E8", formatted with the knob number.
constexpr ControlRow kKnobERow = {"Knob E%d", 1, 7, 0, 127, 0, DisplaySlot::None, "", kStatusControlChange, 0};
constexpr int kKnobECount = 8;

static_assert(std::size(kControlRows) + kKnobECount == 16);

} // namespace

params::ParameterList buildControls(const RolandVSynthXT& device) {
    params::ParameterList list;
    list.reserve(std::size(kControlRows) + kKnobECount);
    auto add = [&](const ControlRow& row, std::string_view ownText) {
        std::string name = "Int: ";
        name += ownText;
        list.push_back(std::make_unique<params::ParameterValueBits>(row.status, kNoAddress, row.size, name, row.label,
                                                                    row.flags, device.display(row.display), row.bits,
                                                                    row.def, row.min, row.max));
    };
    for (const ControlRow& row : kControlRows) {
        add(row, row.text);
    }
    for (int knob = 1; knob <= kKnobECount; ++knob) {
        char own[16];
        params::formatText(sizeof own, own, "Knob E%d", knob);
        add(kKnobERow, own);
    }
    return list;
}

} // namespace halyard::device

#include "device/Builders.h"
#include "device/Indices.h"
#include "device/NameText.h"
#include "device/RolandVSynthXT.h"
#include "params/ParameterDisplayInteger.h"
#include "params/ParameterValueStatus.h"

#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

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

static_assert(std::size(kControlRows) + kKnobECount == kControlCount && std::size(kControlRows) == kFirstKnobE);
// The fixed places name what the table builds there.
static_assert(kControlRows[kMaximumParameterRate].text == "Maximum Parameter Rate" &&
              kControlRows[kPatchSelect].text == "Patch Select" && kControlRows[kPadX].text == "Pad X" &&
              kControlRows[kPadY].text == "Pad Y" && kControlRows[kTimeTripX].text == "Time Trip X" &&
              kControlRows[kTimeTripY].text == "Time Trip Y" && kControlRows[kKnob1].text == "Knob 1" &&
              kControlRows[kKnob2].text == "Knob 2");

// The control parameters appended after the map: each is a choice between named values, applied
// on every change and never sent.
struct ChoiceRow {
    std::string_view text;
    std::string_view displayName;
    std::initializer_list<std::string_view> names;
};

// text | display | value names
const ChoiceRow kAppendedRows[] = {
    {"MIDI Link", "DisplayMidiLink", {"DIN", "USB"}},
    {"Send All", "DisplaySendAll", {"Off", "Send"}},
    {"Receive", "DisplayReceive", {"Off", "Receive"}},
    // Shows the port the plug-in sends to; its value does nothing.
    {"MIDI Port", "DisplayMidiPort", {"Host", "Port"}},
};

static_assert(std::size(kAppendedRows) == kAppendedControlCount);

NameText controlName(std::string_view ownText) {
    return NameText("Int: ").append(ownText);
}

} // namespace

void buildAppendedDisplays(AppendedDisplays& displays) {
    std::size_t slot = 0;
    for (const ChoiceRow& row : kAppendedRows) {
        params::ValueNames<std::int32_t> names;
        std::int32_t key = 0;
        for (const std::string_view name : row.names) {
            names.append(key++, name);
        }
        displays[slot++] =
            std::make_unique<params::ParameterDisplayInteger>(row.displayName, "%d", 0, key - 1, 0, std::move(names));
    }
}

params::ParameterList buildAppendedControls(const RolandVSynthXT& device) {
    params::ParameterList list;
    list.reserve(std::size(kAppendedRows));
    std::size_t slot = 0;
    for (const ChoiceRow& row : kAppendedRows) {
        const auto maximum = static_cast<std::uint32_t>(row.names.size() - 1);
        // Every appended control can show a state of the plug-in in place of its value.
        list.push_back(std::make_unique<params::ParameterValueStatus>(
            kStatusNone, kNoAddress, 1, controlName(row.text).view(), "", kAlwaysApply, device.appendedDisplay(slot++),
            7, 0, 0, maximum));
    }
    return list;
}

params::ParameterList buildControls(const RolandVSynthXT& device) {
    params::ParameterList list;
    list.reserve(std::size(kControlRows) + kKnobECount);
    auto add = [&](const ControlRow& row, std::string_view ownText) {
        list.push_back(std::make_unique<params::ParameterValueBits>(
            row.status, kNoAddress, row.size, controlName(ownText).view(), row.label, row.flags,
            device.display(row.display), row.bits, row.def, row.min, row.max));
    };
    for (const ControlRow& row : kControlRows) {
        add(row, row.text);
    }
    for (int knob = 1; knob <= static_cast<int>(kKnobECount); ++knob) {
        add(kKnobERow, NameText().expand("Knob E%d", {knob}).view());
    }
    return list;
}

} // namespace halyard::device

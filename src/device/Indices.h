#pragma once

#include <cstddef>

namespace halyard::device {

// Fixed places in the parameter list. The order of the list is a promise to every saved project
// and automation lane, so these never move.
inline constexpr std::size_t kControlCount = 16;
// The instrument's map ends here; the control parameters added since are appended after it, so
// that no earlier index moves.
inline constexpr std::size_t kFirstAppendedControl = 6002;
inline constexpr std::size_t kMidiLink = 6002; // "Int: MIDI Link": DIN (paced) or USB
inline constexpr std::size_t kSendAll = 6003;  // "Int: Send All": resend every stored value
inline constexpr std::size_t kReceive = 6004;  // "Int: Receive": fetch the instrument's values
inline constexpr std::size_t kMidiPort = 6005; // "Int: MIDI Port": shows the port in use
inline constexpr std::size_t kAppendedControlCount = 4;
inline constexpr std::size_t kParameterCount = kFirstAppendedControl + kAppendedControlCount;
inline constexpr std::size_t kMaximumParameterRate = 0;
inline constexpr std::size_t kPatchSelect = 1;
inline constexpr std::size_t kFirstControlChange = 2; // "Pad X"; 2 to 15 are control changes
// The performance controls, each sent as a control change, in list order.
inline constexpr std::size_t kPadX = 2;
inline constexpr std::size_t kPadY = 3;
inline constexpr std::size_t kTimeTripX = 4;
inline constexpr std::size_t kTimeTripY = 5;
inline constexpr std::size_t kKnob1 = 6;
inline constexpr std::size_t kKnob2 = 7;
inline constexpr std::size_t kFirstKnobE = 8; // "Int: Knob E1"; E2 to E8 follow
inline constexpr std::size_t kKnobECount = 8;
inline constexpr std::size_t kFirstPatchParameter = 223;

// The zones of a patch: the zone blocks are built once per zone, numbered 1 to 16 in names.
inline constexpr int kZoneCount = 16;

// The plug-in's own parameters: the first sixteen and those appended after the map.
constexpr bool isControl(std::size_t index) {
    return index < kControlCount || index >= kFirstAppendedControl;
}

// The system settings that give the performance controls their controller numbers.
inline constexpr std::size_t kPadAssignX = 140;    // "SysCtl1: Pad Assign X"
inline constexpr std::size_t kKnob2Assign = 145;   // "SysCtl1: Knob 2 Assign"
inline constexpr std::size_t kKnob1CcAssign = 215; // "SysCtl2: Knob 1 CC Assign"
inline constexpr std::size_t kKnob8CcAssign = 222; // "SysCtl2: Knob 8 CC Assign"

// Where the controller number of control parameter `control` (2 to 15) lives: "Pad X" to
// "Knob 2" read the six "SysCtl1" assignments, "Knob E1" to "Knob E8" the eight "SysCtl2" ones.
constexpr std::size_t controllerSettingIndex(std::size_t control) {
    return control < kFirstKnobE ? kPadAssignX + (control - kFirstControlChange)
                                 : kKnob1CcAssign + (control - kFirstKnobE);
}

static_assert(kPadX == kFirstControlChange && kFirstKnobE + kKnobECount == kControlCount);
static_assert(controllerSettingIndex(2) == kPadAssignX);
static_assert(controllerSettingIndex(7) == kKnob2Assign);
static_assert(controllerSettingIndex(8) == kKnob1CcAssign);
static_assert(controllerSettingIndex(15) == kKnob8CcAssign);

} // namespace halyard::device

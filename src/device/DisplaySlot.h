/*
 * Numbers the value displays so that table rows can cite one by slot and the catalogue array can
 * hold it at the same number. The enumerators take their values from their order, and the
 * assertion at the end ties kDisplayCount, which sizes that array, to the same order.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace halyard::device {

// The catalogue's 72 displays by slot, each enumerator spelled as the catalogue names it, so one
// search finds the display, every table row that cites it and the golden file. `None` means no
// display: the value shows as "%d" of the integer.
enum class DisplaySlot : std::uint8_t {
    // No enumerator has its value written out, so inserting, removing or moving one renumbers
    // those after it, and the number comments have to follow. A display added just before None
    // keeps the existing slots but raises None to 73, so kDisplayCount must rise with it.
    DisplayPatchSelect,         // 0
    DisplayOffOn,               // 1
    Display5n_6p,               // 2
    Display3n_3p,               // 3
    Display100n0_100p0,         // 4
    Display24n_24p,             // 5
    DisplayMixParallel,         // 6
    DisplayInternalMidi,        // 7
    DisplayMidiChannel,         // 8
    Display50p_4000p,           // 9
    Display50p_20000p,          // 10
    Display2000p_20000p,        // 11
    Display15n_15p,             // 12
    Display0p5_8p0,             // 13
    DisplayKeyboardVelocity,    // 14
    DisplayKeyboardSensitivity, // 15
    Display0_200p,              // 16
    DisplayPatchTransmit,       // 17
    DisplayCC01_CC95,           // 18
    DisplayStandardReverse,     // 19
    DisplayPedalAssign,         // 20
    DisplayASCII,               // 21
    Display48n_48p,             // 22
    Display50n_50p,             // 23
    DisplayMonoPoly,            // 24
    DisplayNormalLegato,        // 25
    DisplayRateTime,            // 26
    Display63n_63p,             // 27
    Display20p0_250p0,          // 28
    DisplayBypassOn,            // 29
    DisplayZone1_Zone16,        // 30
    DisplayC1n_G9p,             // 31
    Display100n_100p,           // 32
    DisplayMatrixControlSrc,    // 33
    DisplayMatrixControlDst,    // 34
    Display20000n_20000p,       // 35
    Display1p_3p,               // 36
    DisplayModType,             // 37
    Display200n_200p,           // 38
    DisplayL64_63R,             // 39
    DisplayOutputAssign,        // 40
    DisplayOscType,             // 41
    Display12n_12p,             // 42
    DisplayRandomPitchDepth,    // 43
    DisplayAnalogWaveform,      // 44
    Display0p0_4p0,             // 45
    DisplayWaveNumber,          // 46
    DisplayStartOffset,         // 47
    DisplayTimeOffset,          // 48
    DisplayPlaybackMode,        // 49
    DisplayOff1p_127p,          // 50
    DisplaySubOscOctave,        // 51
    DisplayTimeNotes,           // 52
    DisplayVelocityCurve,       // 53
    DisplayLFOWaveform,         // 54
    DisplayLFOOffset,           // 55
    DisplayLFOFadeMode,         // 56
    DisplayNoteCtrl,            // 57
    DisplayStepVelocity,        // 58
    DisplayOff1p_4p,            // 59
    DisplayXYTimeTrip,          // 60
    DisplayArpeggioMotif,       // 61
    Display16th8th,             // 62
    DisplayReal1p_127p,         // 63
    DisplayNoteGrid,            // 64
    Display1p_32p,              // 65
    DisplayKnobSet,             // 66
    DisplayOffPartVoice,        // 67
    DisplayStepSmooth,          // 68
    Display1p_16p,              // 69
    DisplayFwd123Bwd123,        // 70
    DisplayTrackDst,            // 71
    None,
};

// Slots 0 to 71 are valid indices into an array of this size. None is 72, one past its end, so it
// must be told apart before a slot is used as a plain array index.
inline constexpr std::size_t kDisplayCount = 72;
// Stops the build when an enumerator is added or removed without changing the count. Two swapped
// enumerators go unnoticed, because None stays at 72.
static_assert(static_cast<std::size_t>(DisplaySlot::None) == kDisplayCount);

} // namespace halyard::device

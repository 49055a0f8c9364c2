/*
 * Describes the displays as a constant table and turns its rows into display objects on request. A
 * row holds a range, a format and runs of value names, where a run covers consecutive keys and
 * produces their names by one of four rules. Compile-time checks prove the table's order, unique
 * names and valid ranges, and the casts made while building rely on them. At run time
 * buildCatalogue() goes through the rows, build() picks the display class, and namesOf() and
 * addNames() expand the runs. Each result is stored by slot, not by row position.
 */
#include "device/Catalogue.h"

#include "device/NameText.h"
#include "params/ParameterDisplayBigInteger.h"
#include "params/ParameterDisplayFloat.h"
#include "params/ParameterDisplayInteger.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace halyard::device {

namespace {

// How a run of consecutive keys gets its names.
enum class Rule : std::uint8_t {
    Listed,  // one name per key, in key order
    Counted, // `format` applied to a number that starts at `from` and changes by `step` per key
    Notes,   // `format` applied to the note name and the octave of the key, middle C being C4
    Stamped, // the list for instance `from`, then `from` + 1 ..., each name after `format` applied to the instance
};

// The names of keys first..last; the helpers below fill the columns each rule reads.
struct NameRun {
    // Decides which of the columns below are read; the others hold fillers.
    Rule rule;
    // Both ends are inclusive, so a run names last - first + 1 keys.
    std::int32_t first, last;
    const char* format;
    // For Counted this is the first number shown, for Stamped the first instance number. `step` is
    // read by Counted alone and may be negative.
    std::int32_t from, step;
    // A view of one of the constant arrays below, so the run owns no text.
    std::span<const std::string_view> names;
};

// The last key follows from the list's length: three names starting at 96 cover 96 to 98. Adding a
// name therefore moves the end of the run.
constexpr NameRun listed(std::int32_t first, std::span<const std::string_view> names) {
    return {Rule::Listed, first, first + static_cast<std::int32_t>(names.size()) - 1, "", 0, 0, names};
}

// `from` belongs to key `first`, not to key 0, so stored values and displayed numbers can differ.
constexpr NameRun counted(std::int32_t first, std::int32_t last, const char* format, std::int32_t from,
                          std::int32_t step = 1) {
    return {Rule::Counted, first, last, format, from, step, {}};
}

// Covers instances times names keys. Two instances of 21 names from key 1 take keys 1 to 42, with
// instance numbers starting at 1.
constexpr NameRun stamped(std::int32_t first, const char* format, std::int32_t instances,
                          std::span<const std::string_view> names) {
    return {Rule::Stamped, first, first + instances * static_cast<std::int32_t>(names.size()) - 1, format, 1, 0, names};
}

// The format takes the note name first and the octave second, the order in which addNames() passes
// them.
constexpr NameRun notes(std::int32_t first, std::int32_t last) {
    return {Rule::Notes, first, last, "%s%d", 0, 0, {}};
}

// The names of a display whose only names are those of keys 0, 1, 2 ... in order.
template <const auto& KeyNames> constexpr NameRun kFromZero[] = {listed(0, KeyNames)};

// Indexed by key modulo 12, so the list has to start at C and rise by semitones.
constexpr const char* kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
static_assert(std::size(kNoteNames) == 12);

// In this and the following lists a name's position sets its key. Inserting or reordering names
// changes the text shown for existing values. A list with one name labels a single key, as here
// for 0, and leaves the rest of the display's range unnamed.
constexpr std::string_view kOff[] = {"Off"};
constexpr std::string_view kReal[] = {"Real"};
constexpr std::string_view kFixed[] = {"Fixed"};
constexpr std::string_view kOffOn[] = {"Off", "On"};
constexpr std::string_view kMixParallel[] = {"Mix", "Parallel"};
constexpr std::string_view kInternalMidi[] = {"Internal", "MIDI"};
constexpr std::string_view kKeyboardSensitivity[] = {"Light", "Medium", "Heavy"};
constexpr std::string_view kStandardReverse[] = {"Standard", "Reverse"};
constexpr std::string_view kMonoPoly[] = {"Mono", "Poly"};
constexpr std::string_view kNormalLegato[] = {"Normal", "Legato"};
constexpr std::string_view kRateTime[] = {"Rate", "Time"};
constexpr std::string_view kBypassOn[] = {"Bypass", "On"};
constexpr std::string_view kModType[] = {"Mix", "Ring(AM)", "FM", "Env Ring", "Osc Sync"};
constexpr std::string_view kOutputAssign[] = {"Multi", "Main", "Dir"};
constexpr std::string_view kOscType[] = {"Analog", "PCM", "ExtIn"};
constexpr std::string_view kAnalogWaveform[] = {"Saw",       "Square",    "Triangle",  "Sine",     "Ramp",
                                                "Juno",      "HQ-Saw",    "HQ-Square", "Noise",    "LA-Saw",
                                                "LA-Square", "Super-Saw", "Fback-Osc", "X-Mod-Osc"};
constexpr std::string_view kTimeOffset[] = {"Bwd", "Zero", "Fwd"};
constexpr std::string_view kPlaybackMode[] = {"Retrigger", "Legato", "Step", "Event"};
// The keys run from 0 to 3 while the texts are octaves, so key 3 shows "0" and key 0 shows "Off".
constexpr std::string_view kSubOscOctave[] = {"Off", "-2", "-1", "0"};
constexpr std::string_view kLFOWaveform[] = {"Sine",   "Triangle",  "Saw", "Square",
                                             "Random", "Trapezoid", "S&H", "Chaos"};
constexpr std::string_view kLFOFadeMode[] = {"On-In", "On-Out", "Off-In", "Off-Out"};
constexpr std::string_view kNoteCtrl[] = {"Note", "Ctrl"};
constexpr std::string_view kXYTimeTrip[] = {"X-Y", "Time-Trip"};
constexpr std::string_view kArpeggioMotif[] = {"Up",         "Down",   "Up&Down", "Random",
                                               "Note-Order", "Rhythm", "Phrase",  "Auto"};
constexpr std::string_view k16th8th[] = {"1/16", "1/8"};
constexpr std::string_view kNoteGrid[] = {"1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32"};
constexpr std::string_view kOffPartVoice[] = {"Off", "Part", "Voice"};
constexpr std::string_view kStepSmooth[] = {"Step", "Smooth"};

// Follows the sixteen channels in the transmit display: key 16 is "Rx-Ch" and key 17 is "Off".
constexpr std::string_view kTransmitExtras[] = {"Rx-Ch", "Off"};
// Keys 96 to 98 of the pedal display, directly after the controllers.
constexpr std::string_view kPedalExtras[] = {"Bend-up", "Bend-down", "Aft"};
// Thirteen names for keys 96 to 108, which is the upper bound of the matrix source display.
constexpr std::string_view kMatrixSourceExtras[] = {"Bend",   "Aft",    "+Pad-X", "+Pad-Y", "Pad-X", "Pad-Y", "Trip-R",
                                                    "Beam-L", "Beam-R", "Knob1",  "Knob2",  "Velo",  "KeyF"};
// The pan display's name for key 64, between the left and the right run.
constexpr std::string_view kCentre[] = {"0"};
// Rest and tie are the two ends of the step velocity range, 0 and 128; the velocities between them
// have no names.
constexpr std::string_view kRest[] = {"Rest"};
constexpr std::string_view kTie[] = {"Tie"};

// The destination lists repeat one group per oscillator and per COSM, each name prefixed with its instance.
constexpr std::string_view kMatrixOscillator[] = {
    "Pitch",    "Time/PW",  "Forma/Fat", "Lvl",      "PEnv-Atk",  "PEnv-Dcy",  "PEnv-Rel",
    "TEnv-Atk", "TEnv-Dcy", "TEnv-Rel",  "FEnv-Atk", "FEnv-Dcy",  "FEnv-Rel",  "AEnv-Atk",
    "AEnv-Dcy", "AEnv-Rel", "LFO-Rate",  "LFO-Pch",  "LFO-Tm/PW", "LFO-Fr/Ft", "LFO-Lvl"};
// Eleven names, used twice: 22 keys, 43 to 64, in the matrix destinations.
constexpr std::string_view kMatrixCosm[] = {"Prm1",     "Prm2",     "Env1-Atk", "Env1-Dcy", "Env1-Rel", "Env2-Atk",
                                            "Env2-Dcy", "Env2-Rel", "LFO-Rate", "LFO-Prm1", "LFO-Prm2"};
// Fourteen names for keys 65 to 78, the end of the matrix destination range.
constexpr std::string_view kMatrixOutput[] = {
    "TVA-Lvl",  "TVA-Env-Atk", "TVA-Env-Dcy", "TVA-Env-Rel", "TVA-LFO-Rate", "TVA-LFO-Lvl", "TVA-LFO-Pan",
    "MFX-Send", "Cho-Send",    "Rev-Send",    "MFX-Prm1",    "MFX-Prm2",     "MFX-Prm3",    "TVA-Pan"};

// The tracks have their own destinations (envelope depths and sustain levels, no oscillator envelope times) in their
// own order: neither list is derived from the other.
constexpr std::string_view kTrackShared[] = {"Osc1+2-Pit-Crs", "Osc1+2-Pit-Fine", "Porta-Time"};
// Fourteen names, used twice: 28 keys, 3 to 30, in the track destinations. A change of length
// moves every run after it.
constexpr std::string_view kTrackOscillator[] = {"Pit-Crs",   "Pit-Fine",  "Pitch",    "PEnv-Dpt", "Time/PW",
                                                 "TEnv-Dpt",  "Forma/Fat", "FEnv-Dpt", "LFO-Rate", "LFO-Pch",
                                                 "LFO-Tm/PW", "LFO-Fr/Ft", "LFO-Lvl",  "Lvl"};
// Thirteen names, used twice: keys 31 to 56 of the track destinations.
constexpr std::string_view kTrackCosm[] = {"Prm1",     "Prm2",     "Env1-Atk", "Env1-Dcy", "Env1-Sus",
                                           "Env1-Rel", "Env2-Atk", "Env2-Dcy", "Env2-Sus", "Env2-Rel",
                                           "LFO-Rate", "LFO-Prm1", "LFO-Prm2"};
// Fifteen names for keys 57 to 71, the end of the track destination range.
constexpr std::string_view kTrackOutput[] = {"TVA-Lvl",     "TVA-Pan",      "TVA-Env-Atk", "TVA-Env-Dcy", "TVA-Env-Sus",
                                             "TVA-Env-Rel", "TVA-LFO-Rate", "TVA-LFO-Lvl", "TVA-LFO-Pan", "MFX-Send",
                                             "Cho-Send",    "Rev-Send",     "MFX-Prm1",    "MFX-Prm2",    "MFX-Prm3"};

// Note values in ascending duration. The last byte is Windows-1252, the code page hosts show: 0xB3 (a superscript
// three) marks a triplet, 0x95 (a bullet) a dotted value.
constexpr std::string_view kNoteValues[] = {"1/32",    "1/16", "1/8\xB3", "1/16\x95", "1/8", "1/4\xB3",
                                            "1/8\x95", "1/4",  "1/2\xB3", "1/4\x95",  "1/2", "1\xB3",
                                            "1/2\x95", "1",    "2\xB3",   "1\x95",    "2"};
// The names take keys 128 to 144 of DisplayTimeNotes. A shorter list would still pass the range
// check further down but leave the highest keys without a name.
static_assert(std::size(kNoteValues) == 17);

// Stored channels count from 0 and names from 1: key 0 is "Ch01" and key 15 is "Ch16". Two
// displays share this run.
constexpr NameRun kChannels = counted(0, 15, "Ch%02d", 1);
// Here key and number agree. The run starts at 1 because key 0 is "Off" in the displays that use
// it.
constexpr NameRun kControllers = counted(1, 95, "CC%02d", 1);

// The second run starts its numbers again: key 16 is "User (001)" and key 527 is "User (512)".
constexpr NameRun kPatchSelectNames[] = {counted(0, 15, "Temp (Part %d)", 1), counted(16, 527, "User (%03d)", 1)};
constexpr NameRun kMidiChannelNames[] = {kChannels};
constexpr NameRun kControllerNames[] = {listed(0, kOff), kControllers};
constexpr NameRun kPatchTransmitNames[] = {kChannels, listed(16, kTransmitExtras)};
constexpr NameRun kPedalAssignNames[] = {listed(0, kOff), kControllers, listed(96, kPedalExtras)};
constexpr NameRun kZoneNames[] = {counted(0, 15, "Zone%02d", 1)};
constexpr NameRun kKeyNames[] = {notes(0, 127)};
constexpr NameRun kMatrixSourceNames[] = {listed(0, kOff), kControllers, listed(96, kMatrixSourceExtras)};
// The left side counts down towards the centre: key 0 is "L64", key 63 is "L01", key 64 is "0",
// key 65 is "01R" and key 127 is "63R".
constexpr NameRun kPanNames[] = {counted(0, 63, "L%02d", 64, -1), listed(64, kCentre), counted(65, 127, "%02dR", 1)};
// Fine steps near zero, coarse ones further out.
constexpr NameRun kRandomPitchDepths[] = {counted(0, 10, "%d", 0), counted(11, 19, "%d", 20, 10),
                                          counted(20, 30, "%d", 200, 100)};
// The start keys are written by hand and must follow the list lengths: 0, then 1 to 42, 43 to 64
// and 65 to 78. A list that grows into the next run fails entryValid(), but one that shrinks
// leaves unnamed keys.
constexpr NameRun kMatrixDestinationNames[] = {listed(0, kOff), stamped(1, "Osc%d-", 2, kMatrixOscillator),
                                               stamped(43, "CSM%d-", 2, kMatrixCosm), listed(65, kMatrixOutput)};
// The runs cover 0 to 2, 3 to 30, 31 to 56 and 57 to 71 without a gap.
constexpr NameRun kTrackDestinationNames[] = {listed(0, kTrackShared), stamped(3, "Osc%d-", 2, kTrackOscillator),
                                              stamped(31, "CSM%d-", 2, kTrackCosm), listed(57, kTrackOutput)};
// Keys 0 to 127 get no name; the note values begin above them.
constexpr NameRun kTimeNoteNames[] = {listed(128, kNoteValues)};
constexpr NameRun kStepVelocityNames[] = {listed(0, kRest), listed(128, kTie)};
// Both groups number from 1, so key 7 is "Preset8" and key 8 is "User1".
constexpr NameRun kKnobSetNames[] = {counted(0, 7, "Preset%d", 1), counted(8, 15, "User%d", 1)};
constexpr NameRun kDirectionNames[] = {counted(0, 2, "Fwd%d", 1), counted(3, 5, "Bwd%d", 1)};

// Selects the display class in build() and the number type that the range columns are converted
// to.
enum class Kind : std::uint8_t { Integer, Float, BigInteger };

// One display. Ranges are doubles so that one column holds the float bounds and the 64-bit ones exactly; integer
// displays take them as integers.
struct Entry {
    // The index under which buildCatalogue() stores the display.
    DisplaySlot slot;
    Kind kind;
    std::string_view name;
    // Used by the integer kinds. A Float row must hold "%.1f", since build() does not pass its
    // format on.
    std::string_view format;
    // `max` is itself a valid key: a run of names may end on it.
    double min, max, step;
    // Empty for a display whose values have no names, which includes every Float row.
    std::span<const NameRun> names;
};

using enum DisplaySlot;
using enum Kind;

// In build order: slot order, except that DisplayCC01_CC95 is built right after Display0p5_8p0.
// slot | kind | catalogue name | format | min | max | step | value names
constexpr Entry kCatalogue[] = {
    {DisplayPatchSelect, Integer, "DisplayPatchSelect", "%d", 0, 527, 0, kPatchSelectNames},
    {DisplayOffOn, Integer, "DisplayOffOn", "%d", 0, 1, 0, kFromZero<kOffOn>},
    {Display5n_6p, Integer, "Display5n_6p", "%+d", -5, 6, 0, {}},
    {Display3n_3p, Integer, "Display3n_3p", "%+d", -3, 3, 0, {}},
    {Display100n0_100p0, Float, "Display100n0_100p0", "%.1f", -100.0, 100.0, 0.0, {}},
    {Display24n_24p, Integer, "Display24n_24p", "%+d", -24, 24, 0, {}},
    {DisplayMixParallel, Integer, "DisplayMixParallel", "%d", 0, 1, 0, kFromZero<kMixParallel>},
    {DisplayInternalMidi, Integer, "DisplayInternalMidi", "%d", 0, 1, 0, kFromZero<kInternalMidi>},
    {DisplayMidiChannel, Integer, "DisplayMidiChannel", "%d", 0, 15, 0, kMidiChannelNames},
    {Display50p_4000p, Integer, "Display50p_4000p", "%d", 50, 4000, 0, {}},
    {Display50p_20000p, Integer, "Display50p_20000p", "%d", 50, 20000, 0, {}},
    {Display2000p_20000p, Integer, "Display2000p_20000p", "%d", 2000, 20000, 0, {}},
    {Display15n_15p, Integer, "Display15n_15p", "%+d", -15, 15, 0, {}},
    {Display0p5_8p0, Float, "Display0p5_8p0", "%.1f", 0.5, 8.0, 0.0, {}},
    {DisplayCC01_CC95, Integer, "DisplayCC01_CC95", "%d", 0, 95, 0, kControllerNames},
    {DisplayKeyboardVelocity, Integer, "DisplayKeyboardVelocity", "%d", 0, 127, 0, kFromZero<kReal>},
    {DisplayKeyboardSensitivity, Integer, "DisplayKeyboardSensitivity", "%d", 0, 2, 0, kFromZero<kKeyboardSensitivity>},
    {Display0_200p, Integer, "Display0_200p", "%d", 0, 200, 0, {}},
    {DisplayPatchTransmit, Integer, "DisplayPatchTransmit", "%d", 0, 17, 0, kPatchTransmitNames},
    {DisplayStandardReverse, Integer, "DisplayStandardReverse", "%d", 0, 1, 0, kFromZero<kStandardReverse>},
    {DisplayPedalAssign, Integer, "DisplayPedalAssign", "%d", 0, 98, 0, kPedalAssignNames},
    {DisplayASCII, Integer, "DisplayASCII", "%c", 32, 127, 0, {}},
    {Display48n_48p, Integer, "Display48n_48p", "%+d", -48, 48, 0, {}},
    {Display50n_50p, Integer, "Display50n_50p", "%+d", -50, 50, 0, {}},
    {DisplayMonoPoly, Integer, "DisplayMonoPoly", "%d", 0, 1, 0, kFromZero<kMonoPoly>},
    {DisplayNormalLegato, Integer, "DisplayNormalLegato", "%d", 0, 1, 0, kFromZero<kNormalLegato>},
    {DisplayRateTime, Integer, "DisplayRateTime", "%d", 0, 1, 0, kFromZero<kRateTime>},
    {Display63n_63p, Integer, "Display63n_63p", "%+d", -63, 63, 0, {}},
    {Display20p0_250p0, Float, "Display20p0_250p0", "%.1f", 20.0, 250.0, 0.0, {}},
    {DisplayBypassOn, Integer, "DisplayBypassOn", "%d", 0, 1, 0, kFromZero<kBypassOn>},
    {DisplayZone1_Zone16, Integer, "DisplayZone1_Zone16", "%d", 0, 15, 0, kZoneNames},
    {DisplayC1n_G9p, Integer, "DisplayC1n_G9p", "%d", 0, 127, 0, kKeyNames},
    {Display100n_100p, Integer, "Display100n_100p", "%+d", -100, 100, 0, {}},
    {DisplayMatrixControlSrc, Integer, "DisplayMatrixControlSrc", "%d", 0, 108, 0, kMatrixSourceNames},
    {DisplayMatrixControlDst, Integer, "DisplayMatrixControlDst", "%d", 0, 78, 0, kMatrixDestinationNames},
    {Display20000n_20000p, Integer, "Display20000n_20000p", "%+d", -20000, 20000, 0, {}},
    {Display1p_3p, Integer, "Display1p_3p", "%d", 1, 3, 0, {}},
    {DisplayModType, Integer, "DisplayModType", "%d", 0, 4, 0, kFromZero<kModType>},
    {Display200n_200p, Integer, "Display200n_200p", "%+d", -200, 200, 0, {}},
    {DisplayL64_63R, Integer, "DisplayL64_63R", "%d", 0, 127, 0, kPanNames},
    {DisplayOutputAssign, Integer, "DisplayOutputAssign", "%d", 0, 2, 0, kFromZero<kOutputAssign>},
    {DisplayOscType, Integer, "DisplayOscType", "%d", 0, 2, 0, kFromZero<kOscType>},
    {Display12n_12p, Integer, "Display12n_12p", "%+d", -12, 12, 0, {}},
    {DisplayRandomPitchDepth, Integer, "DisplayRandomPitchDepth", "%d", 0, 30, 0, kRandomPitchDepths},
    {DisplayAnalogWaveform, Integer, "DisplayAnalogWaveform", "%d", 0, 13, 0, kFromZero<kAnalogWaveform>},
    {Display0p0_4p0, Float, "Display0p0_4p0", "%.1f", 0.0, 4.0, 0.0, {}},
    {DisplayWaveNumber, Integer, "DisplayWaveNumber", "%d", 0, 999, 0, kFromZero<kOff>},
    {DisplayStartOffset, BigInteger, "DisplayStartOffset", "%08x", 0, 4294967295.0, 0, {}},
    {DisplayTimeOffset, Integer, "DisplayTimeOffset", "%d", 0, 2, 0, kFromZero<kTimeOffset>},
    {DisplayPlaybackMode, Integer, "DisplayPlaybackMode", "%d", 0, 3, 0, kFromZero<kPlaybackMode>},
    {DisplayOff1p_127p, Integer, "DisplayOff1p_127p", "%d", 0, 127, 0, kFromZero<kOff>},
    {DisplaySubOscOctave, Integer, "DisplaySubOscOctave", "%d", 0, 3, 0, kFromZero<kSubOscOctave>},
    {DisplayTimeNotes, Integer, "DisplayTimeNotes", "%d", 0, 144, 0, kTimeNoteNames},
    {DisplayVelocityCurve, Integer, "DisplayVelocityCurve", "%d", 0, 7, 0, kFromZero<kFixed>},
    {DisplayLFOWaveform, Integer, "DisplayLFOWaveform", "%d", 0, 7, 0, kFromZero<kLFOWaveform>},
    {DisplayLFOOffset, Integer, "DisplayLFOOffset", "%+d", -100, 100, 50, {}},
    {DisplayLFOFadeMode, Integer, "DisplayLFOFadeMode", "%d", 0, 3, 0, kFromZero<kLFOFadeMode>},
    {DisplayNoteCtrl, Integer, "DisplayNoteCtrl", "%d", 0, 1, 0, kFromZero<kNoteCtrl>},
    {DisplayStepVelocity, Integer, "DisplayStepVelocity", "%d", 0, 128, 0, kStepVelocityNames},
    {DisplayOff1p_4p, Integer, "DisplayOff1p_4p", "%d", 0, 4, 0, kFromZero<kOff>},
    {DisplayXYTimeTrip, Integer, "DisplayXYTimeTrip", "%d", 0, 1, 0, kFromZero<kXYTimeTrip>},
    {DisplayArpeggioMotif, Integer, "DisplayArpeggioMotif", "%d", 0, 7, 0, kFromZero<kArpeggioMotif>},
    {Display16th8th, Integer, "Display16th8th", "%d", 0, 1, 0, kFromZero<k16th8th>},
    {DisplayReal1p_127p, Integer, "DisplayReal1p_127p", "%d", 0, 127, 0, kFromZero<kReal>},
    {DisplayNoteGrid, Integer, "DisplayNoteGrid", "%d", 0, 5, 0, kFromZero<kNoteGrid>},
    {Display1p_32p, Integer, "Display1p_32p", "%d", 1, 32, 0, {}},
    {DisplayKnobSet, Integer, "DisplayKnobSet", "%d", 0, 15, 0, kKnobSetNames},
    {DisplayOffPartVoice, Integer, "DisplayOffPartVoice", "%d", 0, 2, 0, kFromZero<kOffPartVoice>},
    {DisplayStepSmooth, Integer, "DisplayStepSmooth", "%d", 0, 1, 0, kFromZero<kStepSmooth>},
    {Display1p_16p, Integer, "Display1p_16p", "%d", 1, 16, 0, {}},
    {DisplayFwd123Bwd123, Integer, "DisplayFwd123Bwd123", "%d", 0, 5, 0, kDirectionNames},
    {DisplayTrackDst, Integer, "DisplayTrackDst", "%d", 0, 71, 0, kTrackDestinationNames},
};

constexpr std::size_t slotOf(const Entry& entry) {
    return static_cast<std::size_t>(entry.slot);
}

// Slot order, except that the CC display directly follows Display0p5_8p0 instead of taking its own place.
constexpr bool inBuildOrder() {
    // The slot expected from the next row that follows plain slot order.
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
        // The row after Display0p5_8p0 has to be the CC display. It is checked on its own and
        // leaves `next` alone, because it stands outside the sequence.
        if (i > 0 && kCatalogue[i - 1].slot == Display0p5_8p0) {
            if (kCatalogue[i].slot != DisplayCC01_CC95) {
                return false;
            }
            continue;
        }
        // The CC display's regular place is passed over, since its row came earlier; otherwise the
        // row found there would be compared with the wrong slot.
        if (next == static_cast<std::size_t>(DisplayCC01_CC95)) {
            ++next;
        }
        if (slotOf(kCatalogue[i]) != next) {
            return false;
        }
        ++next;
    }
    // Matching rows are not enough: the sequence also has to reach the last slot.
    return next == kDisplayCount;
}

// Compares each pair of rows. The quadratic cost falls on compilation alone, as only a
// static_assert calls this.
constexpr bool namesUnique() {
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
        for (std::size_t j = i + 1; j < std::size(kCatalogue); ++j) {
            if (kCatalogue[i].name == kCatalogue[j].name) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool isWhole(double value, double low, double high) {
    // The bounds are tested first because converting a double outside the 64-bit range is
    // undefined. The cast cuts off the fraction, so 0.5 becomes 0 and no longer equals the
    // original.
    return value >= low && value <= high && static_cast<double>(static_cast<std::int64_t>(value)) == value;
}

// The range suits the display's type, and the named keys lie inside it in ascending order, so no run overwrites
// another.
constexpr bool entryValid(const Entry& entry) {
    // A double holds both 32-bit limits exactly, so these comparisons involve no rounding.
    constexpr double kInt32Low = std::numeric_limits<std::int32_t>::min();
    constexpr double kInt32High = std::numeric_limits<std::int32_t>::max();
    constexpr double kExact = 9007199254740992.0; // 2^53: up to here a double holds every whole number
    switch (entry.kind) {
    case Integer:
        // build() casts all three columns to 32 bits, so a fraction or a larger number would be
        // changed without notice. The step may not be negative.
        if (!isWhole(entry.min, kInt32Low, kInt32High) || !isWhole(entry.max, kInt32Low, kInt32High) ||
            !isWhole(entry.step, 0, kInt32High)) {
            return false;
        }
        break;
    case BigInteger:
        // Bounds such as 4294967295 are too large for 32 bits but well below 2^53, so the table
        // still holds them exactly.
        if (!isWhole(entry.min, -kExact, kExact) || !isWhole(entry.max, -kExact, kExact) ||
            !isWhole(entry.step, 0, kExact)) {
            return false;
        }
        break;
    case Float:
        // build() drops the format and the names of a Float row, so anything else written there
        // would have no effect.
        if (entry.format != "%.1f" || !entry.names.empty()) {
            return false;
        }
        break;
    }
    // Rejects an empty or single-value range. In this negated form it rejects a NaN bound too,
    // because every comparison with NaN is false.
    if (!(entry.min < entry.max)) {
        return false;
    }
    // The lowest key the next run may use. For the pan names it goes from 0 to 64, 65 and 128.
    double next = entry.min;
    for (const NameRun& run : entry.names) {
        // Rejects a run that starts inside the previous one or below the range, has no keys, or
        // passes the maximum. Gaps between runs are allowed, as between rest and tie.
        if (run.first < next || run.last < run.first || run.last > entry.max) {
            return false;
        }
        next = run.last + 1;
    }
    return true;
}

// Together with the order check, this gives each slot exactly one row.
static_assert(std::size(kCatalogue) == kDisplayCount);
static_assert(inBuildOrder());
static_assert(namesUnique());
// A row that breaks a rule stops the build, so the code below converts and expands rows without
// checking them again.
static_assert(std::ranges::all_of(kCatalogue, entryValid));

template <typename Key> void addNames(const NameRun& run, params::ValueNames<Key>& names) {
    NameText text;
    for (std::int32_t key = run.first; key <= run.last; ++key) {
        // expand() adds to the text already there, so without this reset each name would begin
        // with the previous ones.
        text.truncate(0);
        // Counts from 0 within the run; every rule except Notes works from it.
        const std::int32_t index = key - run.first;
        switch (run.rule) {
        case Rule::Listed:
            names.append(key, run.names[static_cast<std::size_t>(index)]);
            break;
        case Rule::Counted:
            // For the left pan run, key 10 gives 64 + 10 * -1, which is "L54". In the second
            // random pitch run, key 12 has index 1 and gives 20 + 1 * 10, which is "30".
            names.append(key, text.expand(run.format, {run.from + index * run.step}).view());
            break;
        case Rule::Notes:
            // Key 60 has remainder 0 and octave 60 / 12 - 1, which makes "C4". Key 0 is "C-1" and
            // key 127 is "G9".
            names.append(key, text.expand(run.format, {kNoteNames[key % 12], key / 12 - 1}).view());
            break;
        case Rule::Stamped: {
            // The quotient selects the instance and the remainder the name. Matrix destination key
            // 22 has index 21: with 21 names that is instance 2, name 0, so "Osc2-Pitch".
            const auto size = static_cast<std::int32_t>(run.names.size());
            names.append(key, text.expand(run.format, {run.from + index / size})
                                  .append(run.names[static_cast<std::size_t>(index % size)])
                                  .view());
            break;
        }
        }
    }
}

// `Key` has to match the key type of the display class that receives the names, 32 or 64 bits
// wide.
template <typename Key> params::ValueNames<Key> namesOf(const Entry& entry) {
    // Totals the keys of all runs first, so that one reserve covers them: the patch select display
    // needs 16 + 512 = 528.
    std::size_t count = 0;
    for (const NameRun& run : entry.names) {
        count += static_cast<std::size_t>(run.last - run.first + 1);
    }
    params::ValueNames<Key> names;
    names.reserve(count);
    // The runs are added in table order, which entryValid() has shown to be ascending, so the keys
    // arrive sorted.
    for (const NameRun& run : entry.names) {
        addNames(run, names);
    }
    names.shrink();
    return names;
}

std::unique_ptr<const params::ParameterDisplay> build(const Entry& entry) {
    switch (entry.kind) {
    case Integer:
        // These casts lose nothing, because entryValid() admits only whole numbers within 32 bits
        // here.
        return std::make_unique<params::ParameterDisplayInteger>(
            entry.name, entry.format, static_cast<std::int32_t>(entry.min), static_cast<std::int32_t>(entry.max),
            static_cast<std::int32_t>(entry.step), namesOf<std::int32_t>(entry));
    case Float: // carries no names: its keys would be floats
        return std::make_unique<params::ParameterDisplayFloat>(
            entry.name, static_cast<float>(entry.min), static_cast<float>(entry.max), static_cast<float>(entry.step),
            params::ValueNames<float>{});
    case BigInteger:
        // Takes 64-bit bounds, since the start offset's maximum of 4294967295 does not fit a
        // signed 32-bit integer.
        return std::make_unique<params::ParameterDisplayBigInteger>(
            entry.name, entry.format, static_cast<std::int64_t>(entry.min), static_cast<std::int64_t>(entry.max),
            static_cast<std::int64_t>(entry.step), namesOf<std::int64_t>(entry));
    }
    // Each Kind returns above, so this only gives the function a result after the switch.
    return nullptr;
}

} // namespace

void buildCatalogue(DisplayCatalogue& displays) {
    // The table has a row for every slot, so no element is left unset. A display already held in a
    // slot is replaced.
    for (const Entry& entry : kCatalogue) {
        displays[slotOf(entry)] = build(entry);
    }
}

} // namespace halyard::device

/*
 * Builds the full set of parameter displays and checks them slot by slot: that each carries the
 * name of its enumerator, that normalized values turn into the right text, that name lists are
 * complete and that one-line descriptions are exact. A DisplaySlot's value is the index into the
 * catalogue, so the enumerators and the order of the stored displays must agree. Each test builds
 * its own catalogue and keeps it in a local variable while it uses references into it.
 */
#include "device/Catalogue.h"
#include "device/DisplaySlot.h"
#include "params/ParameterDisplayInteger.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace halyard::device {
namespace {

using enum DisplaySlot;

// buildCatalogue fills a container that it is given; this returns the finished one by value, so
// tests share no state.
DisplayCatalogue builtCatalogue() {
    DisplayCatalogue displays;
    buildCatalogue(displays);
    return displays;
}

// Gives the display itself and not the pointer kept in the slot. An empty slot throws, which
// GoogleTest reports as a failure of the running test, whereas reading through a null pointer
// would be undefined and could end the whole run. The reference must not be used after the
// catalogue is gone.
const params::ParameterDisplay& at(const DisplayCatalogue& displays, DisplaySlot slot) {
    const auto& display = displays[static_cast<std::size_t>(slot)];
    if (!display) {
        throw std::logic_error("empty slot");
    }
    return *display;
}

// The normalized value that reaches `key` of a display whose range is min..max.
constexpr float key(int k, int min, int max) {
    // Both sides become floats before the division, since integer division would give 0 for every
    // key below the top. The letter A in 32..127 gives 33 / 95, about 0.347, and the two ends give
    // 0 and 1. max must differ from min.
    return static_cast<float>(k - min) / static_cast<float>(max - min);
}

// Each enumerator beside the catalogue name spelled out independently: a display stored in the
// wrong slot, or an enumerator spelled differently from the display it stands for, fails here.
constexpr std::pair<DisplaySlot, const char*> kNames[] = {
    {DisplayPatchSelect, "DisplayPatchSelect"},
    {DisplayOffOn, "DisplayOffOn"},
    {Display5n_6p, "Display5n_6p"},
    {Display3n_3p, "Display3n_3p"},
    {Display100n0_100p0, "Display100n0_100p0"},
    {Display24n_24p, "Display24n_24p"},
    {DisplayMixParallel, "DisplayMixParallel"},
    {DisplayInternalMidi, "DisplayInternalMidi"},
    {DisplayMidiChannel, "DisplayMidiChannel"},
    {Display50p_4000p, "Display50p_4000p"},
    {Display50p_20000p, "Display50p_20000p"},
    {Display2000p_20000p, "Display2000p_20000p"},
    {Display15n_15p, "Display15n_15p"},
    {Display0p5_8p0, "Display0p5_8p0"},
    {DisplayKeyboardVelocity, "DisplayKeyboardVelocity"},
    {DisplayKeyboardSensitivity, "DisplayKeyboardSensitivity"},
    {Display0_200p, "Display0_200p"},
    {DisplayPatchTransmit, "DisplayPatchTransmit"},
    {DisplayCC01_CC95, "DisplayCC01_CC95"},
    {DisplayStandardReverse, "DisplayStandardReverse"},
    {DisplayPedalAssign, "DisplayPedalAssign"},
    {DisplayASCII, "DisplayASCII"},
    {Display48n_48p, "Display48n_48p"},
    {Display50n_50p, "Display50n_50p"},
    {DisplayMonoPoly, "DisplayMonoPoly"},
    {DisplayNormalLegato, "DisplayNormalLegato"},
    {DisplayRateTime, "DisplayRateTime"},
    {Display63n_63p, "Display63n_63p"},
    {Display20p0_250p0, "Display20p0_250p0"},
    {DisplayBypassOn, "DisplayBypassOn"},
    {DisplayZone1_Zone16, "DisplayZone1_Zone16"},
    {DisplayC1n_G9p, "DisplayC1n_G9p"},
    {Display100n_100p, "Display100n_100p"},
    {DisplayMatrixControlSrc, "DisplayMatrixControlSrc"},
    {DisplayMatrixControlDst, "DisplayMatrixControlDst"},
    {Display20000n_20000p, "Display20000n_20000p"},
    {Display1p_3p, "Display1p_3p"},
    {DisplayModType, "DisplayModType"},
    {Display200n_200p, "Display200n_200p"},
    {DisplayL64_63R, "DisplayL64_63R"},
    {DisplayOutputAssign, "DisplayOutputAssign"},
    {DisplayOscType, "DisplayOscType"},
    {Display12n_12p, "Display12n_12p"},
    {DisplayRandomPitchDepth, "DisplayRandomPitchDepth"},
    {DisplayAnalogWaveform, "DisplayAnalogWaveform"},
    {Display0p0_4p0, "Display0p0_4p0"},
    {DisplayWaveNumber, "DisplayWaveNumber"},
    {DisplayStartOffset, "DisplayStartOffset"},
    {DisplayTimeOffset, "DisplayTimeOffset"},
    {DisplayPlaybackMode, "DisplayPlaybackMode"},
    {DisplayOff1p_127p, "DisplayOff1p_127p"},
    {DisplaySubOscOctave, "DisplaySubOscOctave"},
    {DisplayTimeNotes, "DisplayTimeNotes"},
    {DisplayVelocityCurve, "DisplayVelocityCurve"},
    {DisplayLFOWaveform, "DisplayLFOWaveform"},
    {DisplayLFOOffset, "DisplayLFOOffset"},
    {DisplayLFOFadeMode, "DisplayLFOFadeMode"},
    {DisplayNoteCtrl, "DisplayNoteCtrl"},
    {DisplayStepVelocity, "DisplayStepVelocity"},
    {DisplayOff1p_4p, "DisplayOff1p_4p"},
    {DisplayXYTimeTrip, "DisplayXYTimeTrip"},
    {DisplayArpeggioMotif, "DisplayArpeggioMotif"},
    {Display16th8th, "Display16th8th"},
    {DisplayReal1p_127p, "DisplayReal1p_127p"},
    {DisplayNoteGrid, "DisplayNoteGrid"},
    {Display1p_32p, "Display1p_32p"},
    {DisplayKnobSet, "DisplayKnobSet"},
    {DisplayOffPartVoice, "DisplayOffPartVoice"},
    {DisplayStepSmooth, "DisplayStepSmooth"},
    {Display1p_16p, "Display1p_16p"},
    {DisplayFwd123Bwd123, "DisplayFwd123Bwd123"},
    {DisplayTrackDst, "DisplayTrackDst"},
};
// A slot without a line above, or a line too many, stops the build here. The equal lengths also
// let one index serve both the list and the catalogue in the loop below.
static_assert(std::size(kNames) == kDisplayCount);

TEST(DisplayCatalogueTest, EverySlotHoldsTheDisplayOfItsName) {
    const DisplayCatalogue displays = builtCatalogue();
    for (std::size_t i = 0; i < kDisplayCount; ++i) {
        const auto [slot, name] = kNames[i];
        SCOPED_TRACE(name);
        // The list must run in slot order because displays[i] is compared with the name in entry
        // i. Together with the fixed length, this means that no slot is left out or listed twice.
        ASSERT_EQ(static_cast<std::size_t>(slot), i) << "the list of names is out of slot order";
        ASSERT_NE(displays[i], nullptr);
        EXPECT_EQ(displays[i]->displayName(), name);
    }
}

// One position to show and the exact text expected for it. The position runs from 0 to 1 across
// the display's range, so a raw key has to go through key() first.
struct TextCase {
    const char* what;
    DisplaySlot slot;
    float normalized;
    const char* text;
};

// Keys without a name fall back to the number: wave number 0 reads Off, but 500 reads 500. The
// start offset is a special edge, because a float cannot hold 4294967295 exactly and 1.0 must
// still show ffffffff.
TEST(DisplayCatalogueTest, ShowsNamesAndNumbersAtTheEdgesOfEachRule) {
    const DisplayCatalogue displays = builtCatalogue();
    // Many cases sit on either side of a change of rule. Random pitch depth goes by tens from key
    // 11, which is 20, to key 19, which is 100, then by hundreds from key 20, which is 200, to key
    // 30, which is 1200. Pan shows the distance from key 64, so 63 is L01 and 65 is 01R. For the
    // LFO offset, 0.8 of -100..100 is 60, which the step of 50 brings to +50. The triplet and
    // dotted texts end in the single bytes B3 and 95, not in UTF-8 sequences.
    const TextCase cases[] = {
        {"first patch", DisplayPatchSelect, 0.0F, "Temp (Part 1)"},
        {"last temporary patch", DisplayPatchSelect, key(15, 0, 527), "Temp (Part 16)"},
        {"first user patch", DisplayPatchSelect, key(16, 0, 527), "User (001)"},
        {"last user patch", DisplayPatchSelect, 1.0F, "User (512)"},
        {"first channel", DisplayMidiChannel, 0.0F, "Ch01"},
        {"last channel", DisplayMidiChannel, 1.0F, "Ch16"},
        {"transmit channel", DisplayPatchTransmit, key(15, 0, 17), "Ch16"},
        {"transmit on the receive channel", DisplayPatchTransmit, key(16, 0, 17), "Rx-Ch"},
        {"transmit off", DisplayPatchTransmit, 1.0F, "Off"},
        {"no controller", DisplayCC01_CC95, 0.0F, "Off"},
        {"first controller", DisplayCC01_CC95, key(1, 0, 95), "CC01"},
        {"a controller", DisplayCC01_CC95, key(48, 0, 95), "CC48"},
        {"last pedal controller", DisplayPedalAssign, key(95, 0, 98), "CC95"},
        {"pedal bend", DisplayPedalAssign, key(96, 0, 98), "Bend-up"},
        {"pedal aftertouch", DisplayPedalAssign, 1.0F, "Aft"},
        {"keyboard velocity named at 0", DisplayKeyboardVelocity, 0.0F, "Real"},
        {"keyboard velocity as a number", DisplayKeyboardVelocity, key(100, 0, 127), "100"},
        {"ASCII shows the character: a space at 32", DisplayASCII, 0.0F, " "},
        {"ASCII letter", DisplayASCII, key(65, 32, 127), "A"},
        {"last zone", DisplayZone1_Zone16, 1.0F, "Zone16"},
        {"lowest key", DisplayC1n_G9p, 0.0F, "C-1"},
        {"middle C", DisplayC1n_G9p, key(60, 0, 127), "C4"},
        {"a sharp", DisplayC1n_G9p, key(61, 0, 127), "C#4"},
        {"highest key", DisplayC1n_G9p, 1.0F, "G9"},
        {"matrix source controller", DisplayMatrixControlSrc, key(95, 0, 108), "CC95"},
        {"matrix source after the controllers", DisplayMatrixControlSrc, key(96, 0, 108), "Bend"},
        {"last matrix source", DisplayMatrixControlSrc, 1.0F, "KeyF"},
        {"first matrix destination", DisplayMatrixControlDst, 0.0F, "Off"},
        {"last of oscillator 1", DisplayMatrixControlDst, key(21, 0, 78), "Osc1-LFO-Lvl"},
        {"first of oscillator 2", DisplayMatrixControlDst, key(22, 0, 78), "Osc2-Pitch"},
        {"first of COSM 2", DisplayMatrixControlDst, key(54, 0, 78), "CSM2-Prm1"},
        {"last matrix destination", DisplayMatrixControlDst, 1.0F, "TVA-Pan"},
        {"mod type", DisplayModType, key(1, 0, 4), "Ring(AM)"},
        {"hard left", DisplayL64_63R, 0.0F, "L64"},
        {"just left", DisplayL64_63R, key(63, 0, 127), "L01"},
        {"centre", DisplayL64_63R, key(64, 0, 127), "0"},
        {"just right", DisplayL64_63R, key(65, 0, 127), "01R"},
        {"hard right", DisplayL64_63R, 1.0F, "63R"},
        {"last fine depth", DisplayRandomPitchDepth, key(10, 0, 30), "10"},
        {"first step of ten", DisplayRandomPitchDepth, key(11, 0, 30), "20"},
        {"last step of ten", DisplayRandomPitchDepth, key(19, 0, 30), "100"},
        {"first step of a hundred", DisplayRandomPitchDepth, key(20, 0, 30), "200"},
        {"deepest", DisplayRandomPitchDepth, 1.0F, "1200"},
        {"last analog waveform", DisplayAnalogWaveform, 1.0F, "X-Mod-Osc"},
        {"wave number off", DisplayWaveNumber, 0.0F, "Off"},
        {"wave number without a name", DisplayWaveNumber, key(500, 0, 999), "500"},
        {"start offset in hex", DisplayStartOffset, 1.0F, "ffffffff"},
        {"sub oscillator octave", DisplaySubOscOctave, key(1, 0, 3), "-2"},
        {"time as a number", DisplayTimeNotes, key(127, 0, 144), "127"},
        {"shortest note", DisplayTimeNotes, key(128, 0, 144), "1/32"},
        {"triplet", DisplayTimeNotes, key(130, 0, 144), "1/8\xB3"},
        {"dotted", DisplayTimeNotes, key(137, 0, 144), "1/4\x95"},
        {"longest note", DisplayTimeNotes, 1.0F, "2"},
        {"LFO offset quantized toward zero", DisplayLFOOffset, 0.8F, "+50"},
        {"rest", DisplayStepVelocity, 0.0F, "Rest"},
        {"velocity as a number", DisplayStepVelocity, key(64, 0, 128), "64"},
        {"tie", DisplayStepVelocity, 1.0F, "Tie"},
        {"last preset knob set", DisplayKnobSet, key(7, 0, 15), "Preset8"},
        {"first user knob set", DisplayKnobSet, key(8, 0, 15), "User1"},
        {"last user knob set", DisplayKnobSet, 1.0F, "User8"},
        {"last forward", DisplayFwd123Bwd123, key(2, 0, 5), "Fwd3"},
        {"first backward", DisplayFwd123Bwd123, key(3, 0, 5), "Bwd1"},
        {"first track destination", DisplayTrackDst, 0.0F, "Osc1+2-Pit-Crs"},
        {"first of oscillator 2's tracks", DisplayTrackDst, key(17, 0, 71), "Osc2-Pit-Crs"},
        {"a sustain only the tracks reach", DisplayTrackDst, key(48, 0, 71), "CSM2-Env1-Sus"},
        {"pan comes early in the track list", DisplayTrackDst, key(58, 0, 71), "TVA-Pan"},
        {"last track destination", DisplayTrackDst, 1.0F, "MFX-Prm3"},
        {"float bottom", Display0p5_8p0, 0.0F, "0.5"},
        {"float top", Display0p5_8p0, 1.0F, "8.0"},
        {"wide float range", Display20p0_250p0, 0.5F, "135.0"},
        {"signed range shows its sign", Display5n_6p, 0.0F, "-5"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Zeroed anew for each case, so text left by the case before cannot pass for this one's,
        // and the string is terminated even if nothing is written.
        std::array<char, 32> text{};
        EXPECT_GE(at(displays, c.slot).formatNormalized(text.size(), text.data(), c.normalized), 0);
        EXPECT_STREQ(text.data(), c.text);
    }
}

// Displays whose names cover their whole range: a list that lost a name leaves a key that shows a
// bare number, and the count shows it. (Names that overlap or run past the range do not compile.)
TEST(DisplayCatalogueTest, FullyNamedDisplaysNameEveryKeyOnce) {
    const DisplayCatalogue displays = builtCatalogue();
    // Displays that name only some of their keys, such as wave number, do not belong in this list,
    // because their count of names is below their count of keys.
    const DisplaySlot slots[] = {
        DisplayPatchSelect,   DisplayMidiChannel,      DisplayCC01_CC95,
        DisplayPatchTransmit, DisplayPedalAssign,      DisplayZone1_Zone16,
        DisplayC1n_G9p,       DisplayMatrixControlSrc, DisplayMatrixControlDst,
        DisplayL64_63R,       DisplayRandomPitchDepth, DisplayAnalogWaveform,
        DisplayLFOWaveform,   DisplayArpeggioMotif,    DisplayNoteGrid,
        DisplayKnobSet,       DisplayFwd123Bwd123,     DisplayTrackDst};
    for (const DisplaySlot slot : slots) {
        // The cast to a reference throws std::bad_cast if the slot holds another kind of display,
        // and that fails the test.
        const auto& display =
            dynamic_cast<const params::ParameterDisplayInteger&>(at(displays, slot));
        SCOPED_TRACE(display.displayName());
        EXPECT_EQ(display.minimum(), 0);
        // With the minimum at 0 the range has maximum + 1 keys: patch transmit runs 0..17 and
        // needs 18 names. Since names cannot overlap or leave the range, the right number means
        // that every key has one.
        EXPECT_EQ(display.valueNames().size(), static_cast<std::size_t>(display.maximum()) + 1);
    }
}

TEST(DisplayCatalogueTest, DescribesRangeStepAndNames) {
    const DisplayCatalogue displays = builtCatalogue();
    // The fields are name, format, kind, minimum, maximum, step and names. The names form one
    // quoted field with the inner quotes doubled, as in CSV, and a display without names ends in a
    // bare comma. The bounds do not follow the display's own format: the upper one is written 8
    // although values use %.1f. In the long case, each piece but the last ends with a space inside
    // its literal, because adjacent literals are joined with nothing between them.
    const std::pair<DisplaySlot, const char*> cases[] = {
        {DisplayOffOn, R"(DisplayOffOn,%d,Integer,0,1,0,"0:""Off"" 1:""On""")"},
        {Display0p5_8p0, "Display0p5_8p0,%.1f,Float,0.5,8,0,"},
        {DisplayLFOOffset, "DisplayLFOOffset,%+d,Integer,-100,100,50,"},
        {DisplayStartOffset, "DisplayStartOffset,%08x,Integer,0,4294967295,0,"},
        {DisplayPatchTransmit,
         R"(DisplayPatchTransmit,%d,Integer,0,17,0,"0:""Ch01"" 1:""Ch02"" 2:""Ch03"" )"
         R"(3:""Ch04"" 4:""Ch05"" 5:""Ch06"" 6:""Ch07"" 7:""Ch08"" 8:""Ch09"" 9:""Ch10"" )"
         R"(10:""Ch11"" 11:""Ch12"" 12:""Ch13"" 13:""Ch14"" 14:""Ch15"" 15:""Ch16"" )"
         R"(16:""Rx-Ch"" 17:""Off""")"},
    };
    for (const auto& [slot, line] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(at(displays, slot).describe(), line);
    }
}

} // namespace
} // namespace halyard::device

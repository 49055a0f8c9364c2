/*
 * Turns three constexpr row tables into the parameter list of one zone's PchOsc block.
 * `buildPchOsc` stamps the zone rows once, then the 42 main rows for oscillator 1 and oscillator
 * 2, then the three tail rows for each, moving a copy by its run's length in bytes. The tables
 * hold offsets for the zone and oscillator 1, so oscillator 2's addresses are computed.
 * `oscillatorRowOf` answers with positions in the built list, which makes the stamping order part
 * of its contract. The static_asserts tie table sizes, offsets and those positions together, so an
 * edit to one that breaks another stops the build.
 */
#include "device/BlockBuilder.h"
#include "device/Builders.h"
#include "device/Indices.h"

#include <cstdint>
#include <iterator>
#include <span>

namespace halyard::device {

namespace {

// Offsets are from the zone base; the oscillator rows hold oscillator 1's offsets.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kZoneRows[] = {
    {"Structure Type", 0x00, 1, 2, 0, 2, 0, DisplaySlot::Display1p_3p, ""},
    {"Mod Switch", 0x01, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Mod Type", 0x02, 1, 3, 0, 4, 0, DisplaySlot::DisplayModType, ""},
    {"Mod Original Level", 0x03, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Mod Attack Time", 0x04, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Mod Release Time", 0x05, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"TVA Switch", 0x06, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"TVA Level", 0x07, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"TVA Level Keyfollow", 0x08, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p, ""},
    {"TVA Level LFO Depth", 0x09, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"TVA Pan", 0x0A, 1, 7, 0, 127, 64, DisplaySlot::DisplayL64_63R, ""},
    {"TVA Pan Keyfollow", 0x0B, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p, ""},
    {"TVA Pan LFO Depth", 0x0C, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"MFX Send Level", 0x0D, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Chorus Send Level", 0x0E, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Reverb Send Level", 0x0F, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Output Assign", 0x10, 1, 7, 0, 2, 0, DisplaySlot::DisplayOutputAssign, ""},
};

// "%d" is the oscillator number.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kOscillatorRows[] = {
    {"Osc%d Switch", 0x11, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Osc%d Type", 0x12, 1, 2, 0, 2, 0, DisplaySlot::DisplayOscType, ""},
    {"Osc%d Wave Gain", 0x13, 1, 7, 52, 76, 64, DisplaySlot::Display12n_12p, "dB"},
    {"Osc%d Pitch", 0x14, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Pitch Keyfollow", 0x15, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p, ""},
    {"Osc%d Pitch LFO Depth", 0x16, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Pitch Envelope Depth", 0x17, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Coarse Tune", 0x18, 1, 7, 16, 112, 64, DisplaySlot::Display48n_48p, ""},
    {"Osc%d Fine Tune", 0x19, 1, 7, 14, 114, 64, DisplaySlot::Display50n_50p, "cent"},
    {"Osc%d Random Pitch Depth", 0x1A, 1, 5, 0, 30, 0, DisplaySlot::DisplayRandomPitchDepth, ""},
    {"Osc%d Level", 0x1B, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Osc%d Level Keyfollow", 0x1C, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p, ""},
    {"Osc%d Level LFO Depth", 0x1D, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Analog Waveform", 0x1E, 1, 4, 0, 13, 0, DisplaySlot::DisplayAnalogWaveform, ""},
    {"Osc%d Impact", 0x1F, 1, 6, 0, 40, 0, DisplaySlot::Display0p0_4p0, ""},
    {"Osc%d Pulse Width", 0x20, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Pulse Width Keyfollow", 0x21, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p, ""},
    {"Osc%d Pulse Width LFO Depth", 0x22, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Pulse Width Envelope Depth", 0x23, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Fat", 0x24, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Osc%d Fat Keyfollow", 0x25, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p, ""},
    {"Osc%d Fat LFO Depth", 0x26, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Fat Envelope Depth", 0x27, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Wave Number", 0x28, 4, 4, 0, 999, 0, DisplaySlot::DisplayWaveNumber, ""},
    {"Osc%d Start Offset", 0x2C, 8, 4, 0, 4294967295U, 0, DisplaySlot::DisplayStartOffset, ""},
    {"Osc%d Time", 0x34, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Time Keyfollow", 0x35, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p, ""},
    {"Osc%d Time LFO Depth", 0x36, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Time Envelope Depth", 0x37, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Time Offset", 0x38, 1, 2, 0, 2, 0, DisplaySlot::DisplayTimeOffset, ""},
    {"Osc%d Formant", 0x39, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Formant Keyfollow", 0x3A, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p, ""},
    {"Osc%d Formant LFO Depth", 0x3B, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Formant Envelope Depth", 0x3C, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Tempo Sync Switch", 0x3D, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Osc%d Robot Voice Switch", 0x3E, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Osc%d Playback Mode", 0x3F, 1, 2, 0, 3, 0, DisplaySlot::DisplayPlaybackMode, ""},
    {"Osc%d Loop Switch", 0x40, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Osc%d Vari Switch", 0x41, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Osc%d Energy", 0x42, 1, 7, 0, 127, 0, DisplaySlot::DisplayOff1p_127p, ""},
    {"Osc%d Time Trip Switch", 0x43, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Osc%d Time Trip Beat Keep", 0x44, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
};

// Detune and sub oscillator sit after both oscillators' main settings, one trio per
// oscillator. "%d" is the oscillator number.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kOscillatorTailRows[] = {
    {"Osc%d Detune", 0x79, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Osc%d Sub Oscillator Octave", 0x7A, 1, 2, 0, 3, 0, DisplaySlot::DisplaySubOscOctave, ""},
    {"Osc%d Sub Oscillator Level", 0x7B, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
};

constexpr int kOscillatorCount = 2;
// 17 zone rows plus 2 oscillators times (42 main + 3 tail) rows: 17 + 90 = 107. The assert below
// repeats this sum from the tables.
constexpr std::size_t kRowsPerZone = 107;
constexpr std::uint32_t kFirstZoneBase = addr(0x00, 0x00, 0x10, 0x00);
// The distance between the same row in neighbouring zones. A zone uses fewer than 0x100 bytes, so
// zones cannot overlap.
constexpr std::uint32_t kZoneStride = 0x100;
// One past the last offset in use: oscillator 2's sub oscillator level sits at 0x7E.
constexpr std::uint32_t kZoneSize = 0x7F;

// Oscillator 2's copy of a run lies right after oscillator 1's: the run's length in bytes.
constexpr std::uint32_t kOscillatorStride = endOf(kOscillatorRows) - kOscillatorRows[0].offset;
// Three one-byte rows, 0x79 up to 0x7C, so oscillator 2's trio starts 3 bytes after oscillator
// 1's.
constexpr std::uint32_t kOscillatorTailStride = endOf(kOscillatorTailRows) - kOscillatorTailRows[0].offset;

// Row positions are computed from these counts, so adding or removing a row has to be acknowledged
// here and in `kRowsPerZone`.
static_assert(std::size(kZoneRows) == 17);
static_assert(std::size(kOscillatorRows) == 42);
static_assert(std::size(kOscillatorTailRows) == 3);
static_assert(std::size(kZoneRows) + kOscillatorCount * (std::size(kOscillatorRows) + std::size(kOscillatorTailRows)) ==
              kRowsPerZone);
static_assert(rowsValid(kZoneRows) && rowsValid(kOscillatorRows) && rowsValid(kOscillatorTailRows));
static_assert(rowsFollow(kZoneRows) && rowsFollow(kOscillatorRows) && rowsFollow(kOscillatorTailRows));
// The stamped layout: zone settings, oscillator 1 and 2 (52 bytes each), then the two trios, ending
// at 7E so that no row carries into the zone's third address byte.
static_assert(endOf(kZoneRows) == kOscillatorRows[0].offset);
// More bytes than the 42 rows, because Wave Number takes 4 bytes and Start Offset 8: 40 + 4 + 8 =
// 52, from 0x11 up to 0x45.
static_assert(kOscillatorStride == 52);
// 0x11 + 2 * 52 = 17 + 104 = 121 = 0x79, where Osc1 Detune begins. A longer main run would push
// oscillator 2's copy into the trios.
static_assert(kOscillatorRows[0].offset + kOscillatorCount * kOscillatorStride == kOscillatorTailRows[0].offset);
// 0x79 + 2 * 3 = 0x7F, so the second trio ends exactly at the zone's size.
static_assert(kOscillatorTailRows[0].offset + kOscillatorCount * kOscillatorTailStride == kZoneSize);
// Checks the highest address a zone can reach: the last zone counted from 0, at its last offset
// 0x7E.
static_assert(lanesValid(kFirstZoneBase + (kZoneCount - 1) * kZoneStride + kZoneSize - 1));

// The depths an LFO's graph is drawn with, as rows of the built block: the zone rows come
// first, then oscillator 1's run and oscillator 2's.
constexpr std::size_t kTvaLevelLfoDepthRow = 9;
// Counted from 0 within the run: Switch, Type, Wave Gain, Pitch, Pitch Keyfollow, then this row.
constexpr std::size_t kPitchLfoDepthRow = 5; // in an oscillator's run
// Pins each index to its row's text, since a row inserted above would otherwise shift the index
// onto a neighbour without any error.
static_assert(kZoneRows[kTvaLevelLfoDepthRow].text == "TVA Level LFO Depth");
static_assert(kOscillatorRows[kPitchLfoDepthRow].text == "Osc%d Pitch LFO Depth");

// `oscillator` counts from 0 here: oscillator 1 gives 17 + 0 + 5 = 22 and oscillator 2 gives 17 +
// 42 + 5 = 64. This holds as long as both main runs are stamped straight after the zone rows and
// before the tail rows.
constexpr std::size_t pitchLfoDepthRow(std::size_t oscillator) {
    return std::size(kZoneRows) + oscillator * std::size(kOscillatorRows) + kPitchLfoDepthRow;
}

} // namespace

// The result is a position within one zone's block, not an index into the whole parameter list; a
// caller has to add where the block starts.
std::size_t oscillatorRowOf(LfoDepth depth) noexcept {
    switch (depth) {
    case LfoDepth::Osc1Pitch:
        return pitchLfoDepthRow(0);
    case LfoDepth::Osc2Pitch:
        return pitchLfoDepthRow(1);
    case LfoDepth::TvaLevel:
        return kTvaLevelLfoDepthRow;
    case LfoDepth::None:
        break;
    }
    // Reached for `None`, and also for a value outside the enumerators, so a caller must test for
    // `kNone` before using the result as a row.
    return Layout::kNone;
}

// `zone` counts from 0, up to `kZoneCount - 1`, unlike the 1-based zones the editor passes around.
params::ParameterList buildPchOsc(const RolandVSynthXT& device, int zone) {
    // Declared before the builder, so it is destroyed after it and the prefix text stays valid for
    // as long as the builder exists.
    char prefix[32];
    BlockBuilder b(device, zonePrefix(prefix, "PchOsc", zone), kRowsPerZone);
    // Zone 2, the third one, starts 0x200 above the first zone's base.
    const std::uint32_t base = kFirstZoneBase + static_cast<std::uint32_t>(zone) * kZoneStride;
    b.addAll(kZoneRows, base);
    // Each oscillator's copy of a run lies `stride` bytes after the previous oscillator's.
    auto stampOscillators = [&](std::span<const Row> rows, std::uint32_t stride) {
        for (int osc = 0; osc < kOscillatorCount; ++osc) {
            // A shift in bytes, not rows: Osc1 Level at 0x1B becomes Osc2 Level at 0x1B + 52 =
            // 0x4F.
            const std::uint32_t shift = static_cast<std::uint32_t>(osc) * stride;
            for (const Row& row : rows) {
                // The loop counts from 0 but the names count from 1, hence `osc + 1` for the "%d"
                // in the row text.
                b.add(row, base + shift + row.offset, osc + 1);
            }
        }
    };
    // Both complete main runs go in before any tail row. Swapping these two calls, or alternating
    // them per oscillator, would break the positions `pitchLfoDepthRow` computes.
    stampOscillators(kOscillatorRows, kOscillatorStride);
    stampOscillators(kOscillatorTailRows, kOscillatorTailStride);
    return b.finish();
}

} // namespace halyard::device

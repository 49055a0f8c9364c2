#include "device/BlockBuilder.h"
#include "device/Builders.h"
#include "device/Indices.h"
#include "device/NameText.h"
#include "params/Text.h"

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace halyard::device {

namespace {

// Envelopes. "%s" is the envelope's own text, "Env%d (%s) " with its number and target, so an item
// reads "Env1 (Osc1 Pitch) Attack Time". Offsets are from the envelope's first address.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kEnvelopeItemRows[] = {
    {"%sAttack Time", 0x00, 2, 4, 0, 144, 0, DisplaySlot::DisplayTimeNotes, ""},
    {"%sDecay Time", 0x02, 2, 4, 0, 144, 0, DisplaySlot::DisplayTimeNotes, ""},
    {"%sSustain", 0x04, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"%sRelease Time", 0x05, 2, 4, 0, 144, 0, DisplaySlot::DisplayTimeNotes, ""},
    {"%sVelocity Curve", 0x07, 1, 3, 0, 7, 0, DisplaySlot::DisplayVelocityCurve, ""},
    {"%sVelocity Sensitivity", 0x08, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"%sAttack Velocity Sensitivity", 0x09, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"%sDecay Velocity Sensitivity", 0x0A, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"%sRelease Velocity Sensitivity", 0x0B, 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"%sTime Keyfollow", 0x0C, 1, 7, 44, 84, 64, DisplaySlot::Display200n_200p, ""},
};

// What each envelope shapes, in envelope order.
constexpr std::string_view kEnvelopeTargets[] = {
    "Osc1 Pitch", "Osc1 Tm/PW", "Osc1 Fr/Fat", "Osc1 Level", "Osc2 Pitch", "Osc2 Tm/PW", "Osc2 Fr/Fat",
    "Osc2 Level", "COSM1 Prm1", "COSM1 Prm2",  "COSM2 Prm1", "COSM2 Prm2", "TVA Level",
};

constexpr std::size_t kEnvelopeRowsPerZone = 130;
constexpr std::uint32_t kFirstEnvelopeZoneBase = addr(0x00, 0x00, 0x20, 0x00);
constexpr std::uint32_t kEnvelopeZoneStride = 0x200;
// Each envelope starts right after the previous one.
constexpr std::uint32_t kEnvelopeSpan = endOf(kEnvelopeItemRows);
constexpr std::uint32_t kEnvelopeZoneSpan = static_cast<std::uint32_t>(std::size(kEnvelopeTargets)) * kEnvelopeSpan;

constexpr std::string_view kEnvelopeKind = "Env";
// The rows an envelope's graph reads.
constexpr std::array<std::size_t, 4> kEnvelopeRoles = {0, 1, 2, 3};
static_assert(kEnvelopeItemRows[kEnvelopeRoles[0]].text == "%sAttack Time" &&
              kEnvelopeItemRows[kEnvelopeRoles[1]].text == "%sDecay Time" &&
              kEnvelopeItemRows[kEnvelopeRoles[2]].text == "%sSustain" &&
              kEnvelopeItemRows[kEnvelopeRoles[3]].text == "%sRelease Time");

static_assert(std::size(kEnvelopeItemRows) == 10);
static_assert(std::size(kEnvelopeTargets) == 13);
static_assert(std::size(kEnvelopeItemRows) * std::size(kEnvelopeTargets) == kEnvelopeRowsPerZone);
static_assert(rowsValid(kEnvelopeItemRows) && rowsFollow(kEnvelopeItemRows));
static_assert(kEnvelopeItemRows[0].offset == 0 && kEnvelopeSpan == 13);
// A zone's envelopes are 169 bytes long, so the running address passes 7F once: inside envelope 10,
// whose "Decay Velocity Sensitivity" sits at 20 7F and "Release Velocity Sensitivity" at 21 00.
static_assert(kEnvelopeZoneSpan == 169);
static_assert(advance7(kFirstEnvelopeZoneBase, 9 * kEnvelopeSpan + kEnvelopeItemRows[7].offset) ==
              addr(0x00, 0x00, 0x20, 0x7F));
static_assert(advance7(kFirstEnvelopeZoneBase, 9 * kEnvelopeSpan + kEnvelopeItemRows[8].offset) ==
              addr(0x00, 0x00, 0x21, 0x00));
static_assert(advance7(kFirstEnvelopeZoneBase, kEnvelopeZoneSpan) == addr(0x00, 0x00, 0x21, 0x29));
// The carried zone still ends before the next zone's base, and the last zone before the LFOs.
static_assert(advance7(kFirstEnvelopeZoneBase, kEnvelopeZoneSpan) <= kFirstEnvelopeZoneBase + kEnvelopeZoneStride);
static_assert(advance7(kFirstEnvelopeZoneBase + (kZoneCount - 1) * kEnvelopeZoneStride, kEnvelopeZoneSpan) ==
              addr(0x00, 0x00, 0x3F, 0x29));

// LFOs. "%s" is the LFO's own text, "LFO%d (%s) ". Items 2 and 4 both read "Offset": the first is
// the offset, the second the fade mode; they stay separate settings at their own addresses.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kLfoItemRows[] = {
    {"%sWaveform", 0x00, 1, 3, 0, 7, 0, DisplaySlot::DisplayLFOWaveform, ""},
    {"%sRate", 0x01, 2, 4, 0, 144, 0, DisplaySlot::DisplayTimeNotes, ""},
    {"%sOffset", 0x03, 1, 3, 0, 4, 0, DisplaySlot::DisplayLFOOffset, ""},
    {"%sDelay Time", 0x04, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"%sOffset", 0x05, 1, 2, 0, 3, 0, DisplaySlot::DisplayLFOFadeMode, ""},
    {"%sFade Time", 0x06, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"%sKey Sync", 0x07, 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
};

// What each LFO modulates, in LFO order, and the oscillator-block setting that sets its depth.
constexpr std::string_view kLfoTargets[] = {"Osc1", "Osc2", "COSM1", "COSM2", "TVA"};
constexpr LfoDepth kLfoDepths[] = {LfoDepth::Osc1Pitch, LfoDepth::Osc2Pitch, LfoDepth::None, LfoDepth::None,
                                   LfoDepth::TvaLevel};
static_assert(std::size(kLfoDepths) == std::size(kLfoTargets));

constexpr std::string_view kLfoKind = "LFO";
// The rows an LFO's graph reads: the first "Offset" is the offset, the second the fade mode.
constexpr std::array<std::size_t, 4> kLfoRoles = {0, 1, 2, 3};
static_assert(kLfoItemRows[kLfoRoles[0]].display == DisplaySlot::DisplayLFOWaveform &&
              kLfoItemRows[kLfoRoles[1]].text == "%sRate" &&
              kLfoItemRows[kLfoRoles[2]].display == DisplaySlot::DisplayLFOOffset &&
              kLfoItemRows[kLfoRoles[3]].text == "%sDelay Time");

constexpr std::size_t kLfoRowsPerZone = 35;
constexpr std::uint32_t kFirstLfoZoneBase = addr(0x00, 0x00, 0x40, 0x00);
constexpr std::uint32_t kLfoZoneStride = 0x100;
constexpr std::uint32_t kLfoSpan = endOf(kLfoItemRows);
constexpr std::uint32_t kLfoZoneSpan = static_cast<std::uint32_t>(std::size(kLfoTargets)) * kLfoSpan;

static_assert(std::size(kLfoItemRows) == 7);
static_assert(std::size(kLfoTargets) == 5);
static_assert(std::size(kLfoItemRows) * std::size(kLfoTargets) == kLfoRowsPerZone);
static_assert(rowsValid(kLfoItemRows) && rowsFollow(kLfoItemRows));
static_assert(kLfoItemRows[0].offset == 0 && kLfoSpan == 8);
// 40 bytes per zone: no carry, and the last zone ends before the first COSM block.
static_assert(kLfoZoneSpan == 0x28);
static_assert(kFirstLfoZoneBase + (kZoneCount - 1) * kLfoZoneStride + kLfoZoneSpan == addr(0x00, 0x00, 0x4F, 0x28));
static_assert(advance7(kFirstEnvelopeZoneBase + (kZoneCount - 1) * kEnvelopeZoneStride, kEnvelopeZoneSpan) <=
              kFirstLfoZoneBase);

// COSM blocks; both share these rows. Offsets are from the zone base.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kCosmRows[] = {
    {"COSM Switch", 0x00, 1, 1, 0, 1, 0, DisplaySlot::DisplayBypassOn, ""},
    {"COSM Type", 0x01, 1, 5, 0, 16, 0, DisplaySlot::None, ""},
};
// "%d" is k, 1 to 16; parameter k lies 4 × (k − 1) bytes after parameter 1. Four groups of seven
// bits, most significant first.
constexpr Row kCosmParameterRow = {
    "COSM Parameter %d", 0x02, 4, 7, 12768, 52768, 32768, DisplaySlot::Display20000n_20000p, ""};
constexpr int kCosmParameterCount = 16;

constexpr std::size_t kCosmRowsPerZone = 18;
constexpr std::uint32_t kCosmZoneStride = 0x100;
constexpr std::uint32_t kCosmZoneSpan = kCosmParameterRow.offset + kCosmParameterCount * kCosmParameterRow.size;

static_assert(std::size(kCosmRows) + kCosmParameterCount == kCosmRowsPerZone);
static_assert(rowsValid(kCosmRows) && rowsFollow(kCosmRows));
static_assert(rowValid(kCosmParameterRow));
static_assert(endOf(kCosmRows) == kCosmParameterRow.offset);
// 66 bytes per zone: no carry, and each zone ends well before the next one.
static_assert(kCosmZoneSpan == 0x42 && kCosmZoneSpan <= kCosmZoneStride);

// "Env3 (Osc1 Fr/Fat)": the title of group `group`, counted from 0.
NameText titleOf(std::string_view kind, std::size_t group, std::string_view target) {
    return NameText(kind).expand("%d (%s)", {static_cast<int>(group + 1), target});
}

// Adds one group of `items` per target, each group right after the previous one, every item named
// by its group's own text ("Env3 (Osc1 Fr/Fat) ") followed by the item's text.
void stampGroups(BlockBuilder& b, std::uint32_t base, std::string_view kind, std::span<const std::string_view> targets,
                 std::span<const Row> items) {
    const std::uint32_t span = endOf(items);
    for (std::size_t group = 0; group < targets.size(); ++group) {
        const NameText groupText = titleOf(kind, group, targets[group]).append(" ");
        const std::uint32_t groupStart = static_cast<std::uint32_t>(group) * span;
        for (const Row& item : items) {
            b.add(item, advance7(base, groupStart + item.offset), groupText.view());
        }
    }
}

} // namespace

std::string_view groupTitle(std::span<char> buffer, std::string_view kind, std::size_t group, std::string_view target) {
    params::copyText(buffer.size(), buffer.data(), titleOf(kind, group, target).view());
    return buffer.data();
}

GroupRows envelopeRows() noexcept {
    return {kEnvelopeKind, kEnvelopeTargets, std::size(kEnvelopeItemRows), kEnvelopeRoles};
}

GroupRows lfoRows() noexcept {
    return {kLfoKind, kLfoTargets, std::size(kLfoItemRows), kLfoRoles};
}

DisplaySlot lfoWaveformDisplay() noexcept {
    return kLfoItemRows[kLfoRoles[0]].display;
}

std::span<const LfoDepth> lfoDepths() noexcept {
    return kLfoDepths;
}

params::ParameterList buildPchEnv(const RolandVSynthXT& device, int zone) {
    char prefix[32];
    BlockBuilder b(device, zonePrefix(prefix, "PchEnv", zone), kEnvelopeRowsPerZone);
    const std::uint32_t base = kFirstEnvelopeZoneBase + static_cast<std::uint32_t>(zone) * kEnvelopeZoneStride;
    stampGroups(b, base, kEnvelopeKind, kEnvelopeTargets, kEnvelopeItemRows);
    return b.finish();
}

params::ParameterList buildPchLFO(const RolandVSynthXT& device, int zone) {
    char prefix[32];
    BlockBuilder b(device, zonePrefix(prefix, "PchLFO", zone), kLfoRowsPerZone);
    const std::uint32_t base = kFirstLfoZoneBase + static_cast<std::uint32_t>(zone) * kLfoZoneStride;
    stampGroups(b, base, kLfoKind, kLfoTargets, kLfoItemRows);
    return b.finish();
}

params::ParameterList buildPchCOSM(const RolandVSynthXT& device, int zone, std::string_view block,
                                   std::uint32_t blockOffset) {
    char prefix[32];
    BlockBuilder b(device, zonePrefix(prefix, block, zone), kCosmRowsPerZone);
    const std::uint32_t base = blockOffset + static_cast<std::uint32_t>(zone) * kCosmZoneStride;
    b.addAll(kCosmRows, base);
    for (int k = 0; k < kCosmParameterCount; ++k) {
        const std::uint32_t shift = static_cast<std::uint32_t>(k) * kCosmParameterRow.size;
        b.add(kCosmParameterRow, advance7(base, kCosmParameterRow.offset + shift), k + 1);
    }
    return b.finish();
}

} // namespace halyard::device

#include "device/BlockBuilder.h"
#include "device/Builders.h"
#include "device/Indices.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace halyard::device {

namespace {

// Offsets in the three patch-wide blocks are from the patch base; the patch assembly marks every
// row patch-relative.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kCtl1Rows[] = {
    {"Beam Type", addr(0, 0, 0x08, 0x00), 1, 3, 0, 4, 0, DisplaySlot::DisplayOff1p_4p, ""},
    {"Pad Mode", addr(0, 0, 0x08, 0x01), 1, 1, 0, 1, 0, DisplaySlot::DisplayXYTimeTrip, ""},
    {"Pad Hold", addr(0, 0, 0x08, 0x02), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Arpeggio Switch", addr(0, 0, 0x08, 0x03), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Arpeggio Hold", addr(0, 0, 0x08, 0x04), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Arpeggio Motif", addr(0, 0, 0x08, 0x05), 1, 3, 0, 7, 0, DisplaySlot::DisplayArpeggioMotif, ""},
    {"Arpeggio Duration", addr(0, 0, 0x08, 0x06), 1, 7, 0, 100, 0, DisplaySlot::None, ""},
    {"Arpeggio Shuffle Rate", addr(0, 0, 0x08, 0x07), 1, 7, 0, 100, 0, DisplaySlot::None, ""},
    {"Arpeggio Shuffle Resolution", addr(0, 0, 0x08, 0x08), 1, 1, 0, 1, 0, DisplaySlot::Display16th8th, ""},
    {"Arpeggio Keyboard Velocity", addr(0, 0, 0x08, 0x09), 1, 7, 0, 127, 0, DisplaySlot::DisplayReal1p_127p, ""},
    // 64 is +0 octaves: the instrument stores -3 to +3 around it.
    {"Arpeggio Octave Range", addr(0, 0, 0x08, 0x0A), 1, 7, 61, 67, 64, DisplaySlot::Display3n_3p, ""},
    {"Arpeggio Grid", addr(0, 0, 0x08, 0x0B), 1, 3, 0, 5, 0, DisplaySlot::DisplayNoteGrid, ""},
    {"Arpeggio End Point", addr(0, 0, 0x08, 0x0C), 1, 5, 0, 31, 15, DisplaySlot::Display1p_32p, ""},
};
static_assert(std::size(kCtl1Rows) == 13);
static_assert(rowsValid(kCtl1Rows));
static_assert(rowsFollow(kCtl1Rows));

// Zone 1's knob set; zone z's lies z - 1 bytes further on.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kKnobSetRow = {
    "Zone %d Knob Set", addr(0, 0, 0x09, 0x00), 1, 4, 0, 15, 0, DisplaySlot::DisplayKnobSet, ""};

// Where zone `zone`'s (1 to 16) knob set lies.
constexpr std::uint32_t knobSetAddress(int zone) {
    return advance7(kKnobSetRow.offset, static_cast<std::uint32_t>(zone - 1));
}

static_assert(rowValid(kKnobSetRow));
static_assert(knobSetAddress(kZoneCount) == addr(0, 0, 0x09, 0x0F));

// The sound-modify block's own settings, ahead of its four tracks.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kSModRows[] = {
    {"Master Switch", addr(0, 0, 0x0A, 0x00), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Key Sync", addr(0, 0, 0x0A, 0x01), 1, 2, 0, 2, 0, DisplaySlot::DisplayOffPartVoice, ""},
};

// Track 1's settings, filled with the track number; tracks 2 to 4 repeat them kTrackSize bytes
// apart. The two "Zone" items are distinct settings and both keep the instrument's name.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kTrackRows[] = {
    {"Track %d Switch", addr(0, 0, 0x0A, 0x02), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Track %d Loop Switch", addr(0, 0, 0x0A, 0x03), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Track %d Type", addr(0, 0, 0x0A, 0x04), 1, 1, 0, 1, 0, DisplaySlot::DisplayStepSmooth, ""},
    {"Track %d Grid", addr(0, 0, 0x0A, 0x05), 1, 3, 0, 5, 0, DisplaySlot::DisplayNoteGrid, ""},
    {"Track %d End Point", addr(0, 0, 0x0A, 0x06), 1, 4, 0, 15, 0, DisplaySlot::Display1p_16p, ""},
    {"Track %d Direction", addr(0, 0, 0x0A, 0x07), 1, 3, 0, 5, 0, DisplaySlot::DisplayFwd123Bwd123, ""},
    {"Track %d Zone", addr(0, 0, 0x0A, 0x08), 1, 4, 0, 15, 0, DisplaySlot::Display1p_16p, ""},
    {"Track %d Destination", addr(0, 0, 0x0A, 0x09), 1, 7, 0, 71, 0, DisplaySlot::DisplayTrackDst, ""},
    {"Track %d Zone", addr(0, 0, 0x0A, 0x0A), 1, 4, 0, 15, 0, DisplaySlot::Display1p_16p, ""},
};
// Track 1's first step, filled with the track and the step number (two digits); step s lies
// s - 1 bytes further on. 64 is +0.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kTrackStepRow = {
    "Track %d Step %02d Value", addr(0, 0, 0x0A, 0x0B), 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""};
constexpr int kTrackCount = 4;
constexpr int kTrackSteps = 16;
constexpr std::uint32_t kTrackSize = 0x19;
constexpr std::size_t kSModCount = std::size(kSModRows) + kTrackCount * (std::size(kTrackRows) + kTrackSteps);

// Where track `track`'s (1 to 4) copy of a track 1 setting lies, and its step `step` (1 to 16).
constexpr std::uint32_t trackAddress(const Row& row, int track) {
    return advance7(row.offset, kTrackSize * static_cast<std::uint32_t>(track - 1));
}
constexpr std::uint32_t trackStepAddress(int track, int step) {
    return advance7(trackAddress(kTrackStepRow, track), static_cast<std::uint32_t>(step - 1));
}

static_assert(kSModCount == 102);
static_assert(rowsValid(kSModRows) && rowsValid(kTrackRows) && rowValid(kTrackStepRow));
static_assert(rowsFollow(kSModRows) && rowsFollow(kTrackRows));
// The tracks start right after the block's own settings, the steps right after a track's
// settings, and each track ends where the next one begins.
static_assert(kTrackRows[0].offset == endOf(kSModRows));
static_assert(kTrackStepRow.offset == endOf(kTrackRows));
static_assert(advance7(trackStepAddress(1, kTrackSteps), 1) == trackAddress(kTrackRows[0], 2));
// Track 4's last step is the block's last byte.
static_assert(trackStepAddress(kTrackCount, kTrackSteps) == addr(0, 0, 0x0A, 0x65));

// One zone's arpeggio settings, offsets from the zone base.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kArpRows[] = {
    {"Control Switch", 0x00, 1, 1, 0, 1, 0, DisplaySlot::DisplayNoteCtrl, ""},
    {"Control Number", 0x01, 1, 7, 0, 127, 0, DisplaySlot::None, ""},
};
// Step 1's velocity; step k lies 2 * (k - 1) bytes further on. A velocity is sent as two 4-bit
// groups so that 128 ("Tie") fits; 0 is "Rest".
// text | offset | size | bits | min | max | default | display | label
constexpr Row kArpStepRow = {"Step %d Velocity", 0x02, 2, 4, 0, 128, 0, DisplaySlot::DisplayStepVelocity, ""};
constexpr int kArpSteps = 32;
constexpr std::uint32_t kArpBase = addr(0, 0, 0x70, 0x00); // zone 1
constexpr std::uint32_t kArpZoneStride = 0x100;
constexpr std::size_t kArpCount = std::size(kArpRows) + kArpSteps;

// The base of zone `zone` (0 to 15), and where its step `step` (1 to 32) lies.
constexpr std::uint32_t arpZoneBase(int zone) {
    return kArpBase + kArpZoneStride * static_cast<std::uint32_t>(zone);
}
constexpr std::uint32_t arpStepAddress(int zone, int step) {
    return arpZoneBase(zone) + advance7(kArpStepRow.offset, kArpStepRow.size * static_cast<std::uint32_t>(step - 1));
}

static_assert(kArpCount == 34);
static_assert(rowsValid(kArpRows) && rowValid(kArpStepRow));
static_assert(rowsFollow(kArpRows));
static_assert(kArpStepRow.offset == endOf(kArpRows));
// A zone spans 66 bytes (00 to 41); zone 16 starts at 00 00 7F 00.
static_assert(advance7(arpStepAddress(0, kArpSteps), kArpStepRow.size) == arpZoneBase(0) + 0x42);
static_assert(arpZoneBase(kZoneCount - 1) == addr(0, 0, 0x7F, 0x00));
static_assert(arpStepAddress(kZoneCount - 1, kArpSteps) == addr(0, 0, 0x7F, 0x40));

} // namespace

params::ParameterList buildPchCtl1(const RolandVSynthXT& device) {
    BlockBuilder b(device, "PchCtl1: ", std::size(kCtl1Rows));
    b.addAll(kCtl1Rows, 0);
    return b.finish();
}

params::ParameterList buildPchCtl2(const RolandVSynthXT& device) {
    BlockBuilder b(device, "PchCtl2: ", kZoneCount);
    for (int zone = 1; zone <= kZoneCount; ++zone) {
        b.add(kKnobSetRow, knobSetAddress(zone), zone);
    }
    return b.finish();
}

params::ParameterList buildPchSMod(const RolandVSynthXT& device) {
    BlockBuilder b(device, "PchSMod: ", kSModCount);
    b.addAll(kSModRows, 0);
    for (int track = 1; track <= kTrackCount; ++track) {
        for (const Row& row : kTrackRows) {
            b.add(row, trackAddress(row, track), track);
        }
        for (int step = 1; step <= kTrackSteps; ++step) {
            b.add(kTrackStepRow, trackStepAddress(track, step), track, step);
        }
    }
    return b.finish();
}

params::ParameterList buildPchArp(const RolandVSynthXT& device, int zone) {
    char prefix[32];
    BlockBuilder b(device, zonePrefix(prefix, "PchArp", zone), kArpCount);
    b.addAll(kArpRows, arpZoneBase(zone));
    for (int step = 1; step <= kArpSteps; ++step) {
        b.add(kArpStepRow, arpStepAddress(zone, step), step);
    }
    return b.finish();
}

} // namespace halyard::device

#include "device/BlockBuilder.h"
#include "device/Builders.h"

#include <cstdint>
#include <iterator>
#include <span>

namespace halyard::device {

namespace {

// The first three rows are part 1's bank select and program number, "%d" the part number; the
// builder repeats them for every part, each part right after the previous one. The single rows
// follow the last part.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kSetupRows[] = {
    {"Part %d Bank Select MSB", addr(0x01, 0x00, 0x00, 0x00), 1, 7, 0, 127, 0, DisplaySlot::None, "MSB"},
    {"Part %d Bank Select LSB", addr(0x01, 0x00, 0x00, 0x01), 1, 7, 0, 127, 0, DisplaySlot::None, "LSB"},
    {"Part %d Program Number", addr(0x01, 0x00, 0x00, 0x02), 1, 7, 0, 127, 0, DisplaySlot::None, "PC"},
    {"Transpose Switch", addr(0x01, 0x00, 0x00, 0x30), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Transpose Value", addr(0x01, 0x00, 0x00, 0x31), 1, 7, 59, 70, 64, DisplaySlot::Display5n_6p, ""},
    {"Octave Shift", addr(0x01, 0x00, 0x00, 0x32), 1, 7, 61, 67, 64, DisplaySlot::Display3n_3p, ""},
    {"Beep Switch", addr(0x01, 0x00, 0x00, 0x33), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Sampling Template", addr(0x01, 0x00, 0x00, 0x34), 1, 4, 1, 8, 1, DisplaySlot::None, ""},
    {"Patch Palette Bank", addr(0x01, 0x00, 0x00, 0x35), 1, 3, 0, 7, 0, DisplaySlot::None, ""},
    {"Patch Palette Number", addr(0x01, 0x00, 0x00, 0x36), 1, 3, 0, 7, 0, DisplaySlot::None, ""},
};

constexpr int kPartCount = 16;
constexpr std::size_t kRowsPerPart = 3;
constexpr std::size_t kSetupCount = 55;

constexpr std::span<const Row> kPartRows = std::span<const Row>(kSetupRows).first(kRowsPerPart);
constexpr std::span<const Row> kSingleRows = std::span<const Row>(kSetupRows).subspan(kRowsPerPart);

// Every part row is one byte, so a part takes as many addresses as it has rows.
constexpr std::uint32_t kPartStride = kRowsPerPart;
constexpr std::uint32_t kAllPartsBytes = kPartStride * kPartCount;

static_assert(std::size(kSetupRows) == 10);
static_assert(kPartCount * kPartRows.size() + kSingleRows.size() == kSetupCount);
static_assert(rowsValid(kSetupRows));
static_assert(rowsFollow(kPartRows) && rowsFollow(kSingleRows));
static_assert(advance7(kPartRows.back().offset, kPartRows.back().size) ==
              advance7(kPartRows.front().offset, kPartStride));
// Part 16's rows end where the single rows begin, and the block ends at 01 00 00 36.
static_assert(advance7(kPartRows.front().offset, kAllPartsBytes) == kSingleRows.front().offset);
static_assert(kSingleRows.back().offset == addr(0x01, 0x00, 0x00, 0x36));

} // namespace

params::ParameterList buildSetup(const RolandVSynthXT& device) {
    BlockBuilder b(device, "Setup: ", kSetupCount);
    for (int part = 1; part <= kPartCount; ++part) {
        const std::uint32_t shift = static_cast<std::uint32_t>(part - 1) * kPartStride;
        for (const Row& row : kPartRows) {
            b.add(row, advance7(row.offset, shift), part);
        }
    }
    b.addAll(kSingleRows, 0);
    return b.finish();
}

} // namespace halyard::device

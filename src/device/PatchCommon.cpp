#include "device/BlockBuilder.h"
#include "device/Builders.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace halyard::device {

namespace {

// How a run of table rows becomes parameters: once as written, or stamped again and again with
// the instance number ("%d", from 1) or the note name ("%s", C to B).
enum class Stamp : std::uint8_t { Once, Numbered, NoteNamed };

// `rows` consecutive table rows, built `times` times in turn (the whole group each time, so the
// five rows of one matrix control stay together).
struct Run {
    std::size_t rows;
    int times;
    Stamp stamp;
};

// The same twelve names the note-number display uses, so a scale tune row reads like the key.
constexpr std::string_view kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr int kNoteCount = static_cast<int>(std::size(kNoteNames));

// Walks the stamped rows in build order with the running offset: each instance lies right after
// the previous one, with the instrument's 7-bit carry. The builders and the compile-time layout
// checks share this walk, so the checks see exactly what is built.
template <typename Visit>
constexpr void forEachStamp(std::span<const Row> rows, std::span<const Run> runs, Visit visit) {
    std::uint32_t offset = rows.front().offset;
    std::size_t first = 0;
    for (const Run& run : runs) {
        const auto group = rows.subspan(first, run.rows);
        for (int number = 1; number <= run.times; ++number) {
            for (const Row& row : group) {
                visit(row, run.stamp, offset, number);
                offset = advance7(offset, row.size);
            }
        }
        first += run.rows;
    }
}

constexpr std::size_t countOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A template row must hold exactly the placeholder its run fills: an "%s" handed a number would
// read arbitrary memory when the name is formatted.
constexpr bool placeholderFits(std::string_view text, Stamp stamp) {
    switch (stamp) {
    case Stamp::Once:
        return countOf(text, "%") == 0;
    case Stamp::Numbered:
        return countOf(text, "%") == 1 && countOf(text, "%d") == 1;
    case Stamp::NoteNamed:
        return countOf(text, "%") == 1 && countOf(text, "%s") == 1;
    }
    return false;
}

// The runs cover the table exactly, each with a repeat count its naming can serve.
constexpr bool runsValid(std::span<const Row> rows, std::span<const Run> runs) {
    std::size_t covered = 0;
    for (const Run& run : runs) {
        const bool timesFit = run.stamp == Stamp::Once        ? run.times == 1
                              : run.stamp == Stamp::NoteNamed ? run.times == kNoteCount
                                                              : run.times >= 1;
        if (run.rows == 0 || !timesFit || covered + run.rows > rows.size()) {
            return false;
        }
        for (const Row& row : rows.subspan(covered, run.rows)) {
            if (!placeholderFits(row.text, run.stamp)) {
                return false;
            }
        }
        covered += run.rows;
    }
    return covered == rows.size();
}

struct Layout {
    std::size_t count;  // parameters built
    std::uint32_t last; // offset of the last parameter
    std::uint32_t end;  // first offset after the block
    bool tableAgrees;   // each table row's offset is where its first instance is built
};

constexpr Layout layoutOf(std::span<const Row> rows, std::span<const Run> runs) {
    Layout layout{0, rows.front().offset, rows.front().offset, true};
    forEachStamp(rows, runs, [&layout](const Row& row, Stamp /*stamp*/, std::uint32_t offset, int number) {
        if (number == 1 && offset != row.offset) {
            layout.tableAgrees = false;
        }
        ++layout.count;
        layout.last = offset;
        layout.end = advance7(offset, row.size);
    });
    return layout;
}

params::ParameterList buildBlock(const RolandVSynthXT& device, std::string_view prefix, std::size_t count,
                                 std::span<const Row> rows, std::span<const Run> runs) {
    BlockBuilder builder(device, prefix, count);
    forEachStamp(rows, runs, [&builder](const Row& row, Stamp stamp, std::uint32_t offset, int number) {
        switch (stamp) {
        case Stamp::Once:
            builder.add(row, offset);
            break;
        case Stamp::Numbered:
            builder.add(row, offset, number);
            break;
        case Stamp::NoteNamed:
            builder.add(row, offset, kNoteNames[number - 1]);
            break;
        }
    });
    return builder.finish();
}

// Offsets are from the patch base; the patch assembly marks every row patch-relative.

// text | offset | size | bits | min | max | default | display | label
constexpr Row kPchComRows[] = {
    {"Patch Name %d", addr(0, 0, 0, 0x00), 1, 7, 32, 127, 32, DisplaySlot::DisplayASCII, ""},
    {"Patch Category", addr(0, 0, 0, 0x0C), 1, 4, 0, 15, 0, DisplaySlot::None, ""},
    {"Patch Coarse Tune", addr(0, 0, 0, 0x0D), 1, 7, 16, 112, 64, DisplaySlot::Display48n_48p, ""},
    {"Patch Fine Tune", addr(0, 0, 0, 0x0E), 1, 7, 14, 114, 64, DisplaySlot::Display50n_50p, ""},
    {"Octave Shift", addr(0, 0, 0, 0x0F), 1, 7, 61, 67, 64, DisplaySlot::Display3n_3p, ""},
    {"Mono/Poly", addr(0, 0, 0, 0x10), 1, 1, 0, 1, 1, DisplaySlot::DisplayMonoPoly, ""},
    {"Legato Switch", addr(0, 0, 0, 0x11), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Portamento Switch", addr(0, 0, 0, 0x12), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Portamento Mode", addr(0, 0, 0, 0x13), 1, 1, 0, 1, 0, DisplaySlot::DisplayNormalLegato, ""},
    {"Portamento Type", addr(0, 0, 0, 0x14), 1, 1, 0, 1, 0, DisplaySlot::DisplayRateTime, ""},
    {"Portamento Time", addr(0, 0, 0, 0x15), 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Portamento Time Velocity Sensitivity", addr(0, 0, 0, 0x16), 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Patch Tempo", addr(0, 0, 0, 0x17), 4, 4, 200, 2500, 1200, DisplaySlot::Display20p0_250p0, ""},
    {"Pitch Bend Range Up", addr(0, 0, 0, 0x1B), 1, 6, 0, 48, 12, DisplaySlot::None, ""},
    {"Pitch Bend Range Down", addr(0, 0, 0, 0x1C), 1, 6, 0, 48, 12, DisplaySlot::None, ""},
    {"MFX Switch", addr(0, 0, 0, 0x1D), 1, 1, 0, 1, 0, DisplaySlot::DisplayBypassOn, ""},
    {"Chorus Switch", addr(0, 0, 0, 0x1E), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Reverb Switch", addr(0, 0, 0, 0x1F), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Current Zone", addr(0, 0, 0, 0x20), 1, 4, 0, 15, 0, DisplaySlot::DisplayZone1_Zone16, ""},
    {"Zone %d Range Upper", addr(0, 0, 0, 0x21), 1, 7, 0, 127, 0, DisplaySlot::DisplayC1n_G9p, ""},
    {"Scale Tune Switch", addr(0, 0, 0, 0x31), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Patch Scale Tune for %s", addr(0, 0, 0, 0x32), 2, 4, 28, 228, 128, DisplaySlot::Display100n_100p, ""},
    {"Matrix Control %d Source", addr(0, 0, 0, 0x4A), 1, 7, 0, 108, 0, DisplaySlot::DisplayMatrixControlSrc, ""},
    {"Matrix Control %d Dest 1", addr(0, 0, 0, 0x4B), 1, 7, 0, 78, 0, DisplaySlot::DisplayMatrixControlDst, ""},
    {"Matrix Control %d Sens 1", addr(0, 0, 0, 0x4C), 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
    {"Matrix Control %d Dest 2", addr(0, 0, 0, 0x4D), 1, 7, 0, 78, 0, DisplaySlot::DisplayMatrixControlDst, ""},
    {"Matrix Control %d Sens 2", addr(0, 0, 0, 0x4E), 1, 7, 1, 127, 64, DisplaySlot::Display63n_63p, ""},
};
// rows | times | stamp
constexpr Run kPchComRuns[] = {
    {1, 12, Stamp::Numbered},          // the patch name, one character per parameter
    {18, 1, Stamp::Once},              // "Patch Category" to "Current Zone"
    {1, 16, Stamp::Numbered},          // upper key of each zone
    {1, 1, Stamp::Once},               // "Scale Tune Switch"
    {1, kNoteCount, Stamp::NoteNamed}, // one tune per note of the octave
    {5, 8, Stamp::Numbered},           // the matrix controls, five rows each
};
constexpr std::size_t kPchComCount = 99;
constexpr Layout kPchComLayout = layoutOf(kPchComRows, kPchComRuns);
static_assert(std::size(kPchComRows) == 27);
static_assert(rowsValid(kPchComRows) && runsValid(kPchComRows, kPchComRuns));
static_assert(kPchComLayout.tableAgrees && kPchComLayout.count == kPchComCount);
static_assert(kPchComLayout.last == addr(0, 0, 0, 0x71));
// The patch name: the table's first row, stamped once per character.
constexpr std::string_view kPatchNameTitle = "Patch Name";
static_assert(kPchComRows[0].text.starts_with(kPatchNameTitle) && kPchComRows[0].display == DisplaySlot::DisplayASCII);
static_assert(kPchComRuns[0].rows == 1 && kPchComRuns[0].stamp == Stamp::Numbered);

// text | offset | size | bits | min | max | default | display | label
constexpr Row kPchMFXRows[] = {
    {"MFX Type", addr(0, 0, 2, 0x00), 1, 6, 0, 41, 0, DisplaySlot::None, ""},
    {"MFX Master Level", addr(0, 0, 2, 0x01), 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"MFX Chorus Send Level", addr(0, 0, 2, 0x02), 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"MFX Reverb Send Level", addr(0, 0, 2, 0x03), 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"MFX Parameter %d", addr(0, 0, 2, 0x04), 4, 7, 12768, 52768, 32768, DisplaySlot::Display20000n_20000p, ""},
};
// rows | times | stamp
constexpr Run kPchMFXRuns[] = {
    {4, 1, Stamp::Once}, {1, 32, Stamp::Numbered}, // the meaning of each depends on "MFX Type"; range and name do not
};
constexpr std::size_t kPchMFXCount = 36;
constexpr Layout kPchMFXLayout = layoutOf(kPchMFXRows, kPchMFXRuns);
static_assert(std::size(kPchMFXRows) == 5);
static_assert(rowsValid(kPchMFXRows) && runsValid(kPchMFXRows, kPchMFXRuns));
static_assert(kPchMFXLayout.tableAgrees && kPchMFXLayout.count == kPchMFXCount);
static_assert(kPchMFXLayout.last == addr(0, 0, 3, 0x00)); // parameter 32 carries past 02 7F

// text | offset | size | bits | min | max | default | display | label
constexpr Row kPchChoRows[] = {
    {"Chorus Type", addr(0, 0, 4, 0x00), 1, 4, 0, 8, 0, DisplaySlot::None, ""},
    {"Chorus Master Level", addr(0, 0, 4, 0x01), 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Chorus Reverb Send Level", addr(0, 0, 4, 0x02), 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Chorus Parameter %d", addr(0, 0, 4, 0x03), 4, 7, 12768, 52768, 32768, DisplaySlot::Display20000n_20000p, ""},
};
// rows | times | stamp
constexpr Run kPchChoRuns[] = {
    {3, 1, Stamp::Once},
    {1, 12, Stamp::Numbered},
};
constexpr std::size_t kPchChoCount = 15;
constexpr Layout kPchChoLayout = layoutOf(kPchChoRows, kPchChoRuns);
static_assert(std::size(kPchChoRows) == 4);
static_assert(rowsValid(kPchChoRows) && runsValid(kPchChoRows, kPchChoRuns));
static_assert(kPchChoLayout.tableAgrees && kPchChoLayout.count == kPchChoCount);
static_assert(kPchChoLayout.last == addr(0, 0, 4, 0x2F));

// text | offset | size | bits | min | max | default | display | label
constexpr Row kPchRevRows[] = {
    {"Reverb Type", addr(0, 0, 6, 0x00), 1, 4, 0, 10, 0, DisplaySlot::None, ""},
    {"Reverb Master Level", addr(0, 0, 6, 0x01), 1, 7, 0, 127, 0, DisplaySlot::None, ""},
    {"Reverb Parameter %d", addr(0, 0, 6, 0x02), 4, 7, 12768, 52768, 32768, DisplaySlot::Display20000n_20000p, ""},
};
// rows | times | stamp
constexpr Run kPchRevRuns[] = {
    {2, 1, Stamp::Once},
    {1, 24, Stamp::Numbered},
};
constexpr std::size_t kPchRevCount = 26;
constexpr Layout kPchRevLayout = layoutOf(kPchRevRows, kPchRevRuns);
static_assert(std::size(kPchRevRows) == 3);
static_assert(rowsValid(kPchRevRows) && runsValid(kPchRevRows, kPchRevRuns));
static_assert(kPchRevLayout.tableAgrees && kPchRevLayout.count == kPchRevCount);
static_assert(kPchRevLayout.last == addr(0, 0, 6, 0x5E));

// Each block ends before the next one begins.
static_assert(kPchComLayout.end <= kPchMFXRows[0].offset && kPchMFXLayout.end <= kPchChoRows[0].offset &&
              kPchChoLayout.end <= kPchRevRows[0].offset);

} // namespace

TextRows patchNameRows() noexcept {
    const Row& row = kPchComRows[0];
    return {kPatchNameTitle, 0, static_cast<std::size_t>(kPchComRuns[0].times), row.min, row.max};
}

params::ParameterList buildPchCom(const RolandVSynthXT& device) {
    return buildBlock(device, "PchCom: ", kPchComCount, kPchComRows, kPchComRuns);
}

params::ParameterList buildPchMFX(const RolandVSynthXT& device) {
    return buildBlock(device, "PchMFX: ", kPchMFXCount, kPchMFXRows, kPchMFXRuns);
}

params::ParameterList buildPchCho(const RolandVSynthXT& device) {
    return buildBlock(device, "PchCho: ", kPchChoCount, kPchChoRows, kPchChoRuns);
}

params::ParameterList buildPchRev(const RolandVSynthXT& device) {
    return buildBlock(device, "PchRev: ", kPchRevCount, kPchRevRows, kPchRevRuns);
}

} // namespace halyard::device

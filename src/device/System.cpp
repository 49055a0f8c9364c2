/*
 * Describes the system area as constant tables of rows and turns them into three parameter lists.
 * Rows that repeat per part or per knob are stored once as templates, and the builders stamp them
 * out by shifting the address in 7-bit arithmetic and filling in the numbers of the name.
 * Compile-time checks tie row counts, neighbouring addresses and block ends together, so a slip in
 * a table stops the build. The order in which a builder adds rows becomes the order of the
 * parameter list, which other code indexes by position.
 */
#include "device/BlockBuilder.h"
#include "device/Builders.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <span>

namespace halyard::device {

namespace {

// The bytes a run of consecutive rows takes.
constexpr std::uint32_t bytesOf(std::span<const Row> rows) {
    // A plain byte count rather than an address, so it can be multiplied by a part number before
    // advance7 applies the 7-bit carry. For the part pair it gives 1 + 1 = 2.
    std::uint32_t bytes = 0;
    for (const Row& row : rows) {
        bytes += row.size;
    }
    return bytes;
}

// Master Tune is the only multi-byte row: four 4-bit groups, most significant first. The part
// pair ("%d" the part number) is part 1's; the builder repeats it for every part.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kSysComRows[] = {
    {"Master Tune", addr(0x02, 0x00, 0x00, 0x00), 4, 4, 24, 2024, 1024, DisplaySlot::Display100n0_100p0, "cents"},
    {"Master Key Shift", addr(0x02, 0x00, 0x00, 0x04), 1, 7, 40, 88, 64, DisplaySlot::Display24n_24p, ""},
    {"Master Level", addr(0x02, 0x00, 0x00, 0x05), 1, 7, 0, 127, 127, DisplaySlot::None, ""},
    {"Patch Remain", addr(0x02, 0x00, 0x00, 0x06), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Mix/Parallel", addr(0x02, 0x00, 0x00, 0x07), 1, 1, 0, 1, 0, DisplaySlot::DisplayMixParallel, ""},
    {"Clock Source", addr(0x02, 0x00, 0x00, 0x08), 1, 1, 0, 1, 0, DisplaySlot::DisplayInternalMidi, ""},
    {"Clock Out", addr(0x02, 0x00, 0x00, 0x09), 1, 1, 0, 1, 0, DisplaySlot::DisplayOffOn, ""},
    {"Receive Program Change", addr(0x02, 0x00, 0x00, 0x0A), 1, 1, 0, 1, 1, DisplaySlot::DisplayOffOn, ""},
    {"Receive Bank Select", addr(0x02, 0x00, 0x00, 0x0B), 1, 1, 0, 1, 1, DisplaySlot::DisplayOffOn, ""},
    {"Part %d Receive Switch", addr(0x02, 0x00, 0x00, 0x0C), 1, 1, 0, 1, 1, DisplaySlot::DisplayOffOn, ""},
    {"Part %d Receive Channel", addr(0x02, 0x00, 0x00, 0x0D), 1, 4, 0, 15, 0, DisplaySlot::DisplayMidiChannel, ""},
    {"EQ Low Freq", addr(0x02, 0x00, 0x00, 0x2C), 1, 5, 0, 19, 0, DisplaySlot::Display50p_4000p, "Hz"},
    {"EQ Low Gain", addr(0x02, 0x00, 0x00, 0x2D), 1, 5, 0, 30, 15, DisplaySlot::Display15n_15p, "dB"},
    {"EQ Mid 1 Freq", addr(0x02, 0x00, 0x00, 0x2E), 1, 5, 0, 26, 0, DisplaySlot::Display50p_20000p, "Hz"},
    {"EQ Mid 1 Q", addr(0x02, 0x00, 0x00, 0x2F), 1, 3, 0, 5, 0, DisplaySlot::Display0p5_8p0, ""},
    {"EQ Mid 1 Gain", addr(0x02, 0x00, 0x00, 0x30), 1, 5, 0, 30, 15, DisplaySlot::Display15n_15p, "dB"},
    {"EQ Mid 2 Freq", addr(0x02, 0x00, 0x00, 0x31), 1, 5, 0, 26, 0, DisplaySlot::Display50p_20000p, "Hz"},
    {"EQ Mid 2 Q", addr(0x02, 0x00, 0x00, 0x32), 1, 3, 0, 5, 0, DisplaySlot::Display0p5_8p0, ""},
    {"EQ Mid 2 Gain", addr(0x02, 0x00, 0x00, 0x33), 1, 5, 0, 30, 15, DisplaySlot::Display15n_15p, "dB"},
    {"EQ Hi Freq", addr(0x02, 0x00, 0x00, 0x34), 1, 5, 0, 8, 0, DisplaySlot::Display2000p_20000p, "Hz"},
    {"EQ Hi Gain", addr(0x02, 0x00, 0x00, 0x35), 1, 5, 0, 30, 15, DisplaySlot::Display15n_15p, "dB"},
    {"EQ Total Gain", addr(0x02, 0x00, 0x00, 0x36), 1, 5, 0, 30, 15, DisplaySlot::Display15n_15p, "dB"},
    {"EQ Switch", addr(0x02, 0x00, 0x00, 0x37), 1, 1, 0, 1, 1, DisplaySlot::DisplayOffOn, ""},
};

constexpr int kPartCount = 16;
// 9 rows before the parts, 16 × 2 part rows and 12 equalizer rows make 53.
constexpr std::size_t kSysComCount = 53;
constexpr std::span<const Row> kSysComAll(kSysComRows);
// Index of "Part %d Receive Switch" in the table. A row inserted above the pair moves it, and this
// number must move too.
constexpr std::size_t kFirstPartRow = 9;
constexpr std::size_t kRowsPerPart = 2;
constexpr std::span<const Row> kBeforePartRows = kSysComAll.first(kFirstPartRow);
constexpr std::span<const Row> kPartRows = kSysComAll.subspan(kFirstPartRow, kRowsPerPart);
constexpr std::span<const Row> kAfterPartRows = kSysComAll.subspan(kFirstPartRow + kRowsPerPart);
// Each part's pair lies right after the previous part's.
constexpr std::uint32_t kPartStride = bytesOf(kPartRows);
// 2 × 16 = 32 bytes, hex 20, which takes the first part address 0C to 2C.
constexpr std::uint32_t kAllPartsBytes = kPartStride * kPartCount;

static_assert(std::size(kSysComRows) == 23);
// Counts the parameters after the part pair is repeated, not the table's rows; buildSysCom hands
// the same total to its builder.
static_assert(kBeforePartRows.size() + kPartCount * kPartRows.size() + kAfterPartRows.size() == kSysComCount);
static_assert(rowsValid(kSysComRows));
// Checks the two cuts by name, because a wrong kFirstPartRow would still split the table into
// three spans of the same sizes.
static_assert(kPartRows.front().text == "Part %d Receive Switch" && kAfterPartRows.front().text == "EQ Low Freq");
// Each section is checked by itself, because the table as a whole has a gap: part 1's pair ends at
// 0E, but the next row is at 2C, the space between belonging to parts 2 to 16.
static_assert(rowsFollow(kBeforePartRows) && rowsFollow(kPartRows) && rowsFollow(kAfterPartRows));
// Part 1's pair follows Receive Bank Select, part 16's pair ends where the equalizer begins.
static_assert(endOf(kBeforePartRows) == kPartRows.front().offset);
static_assert(advance7(kPartRows.front().offset, kAllPartsBytes) == kAfterPartRows.front().offset);
// rowsFollow only compares neighbours, so fixing the last address catches a section that is
// shifted as a whole.
static_assert(kAfterPartRows.back().offset == addr(0x02, 0x00, 0x00, 0x37));

// The pad, Time Trip and knob assignments also give the controller numbers of the plug-in's
// control-change parameters, which find them by their fixed place in the parameter list.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kSysCtl1Rows[] = {
    {"Transmit Program Change", addr(0x02, 0x00, 0x40, 0x00), 1, 1, 0, 1, 1, DisplaySlot::DisplayOffOn, ""},
    {"Transmit Bank Select", addr(0x02, 0x00, 0x40, 0x01), 1, 1, 0, 1, 1, DisplaySlot::DisplayOffOn, ""},
    {"Keyboard Velocity", addr(0x02, 0x00, 0x40, 0x02), 1, 7, 0, 127, 0, DisplaySlot::DisplayKeyboardVelocity, ""},
    {"Keyboard Sensitivity", addr(0x02, 0x00, 0x40, 0x03), 1, 2, 0, 2, 1, DisplaySlot::DisplayKeyboardSensitivity, ""},
    {"Aftertouch Sensitivity", addr(0x02, 0x00, 0x40, 0x04), 1, 5, 0, 20, 10, DisplaySlot::Display0_200p, ""},
    {"Patch Transmit Channel", addr(0x02, 0x00, 0x40, 0x05), 1, 5, 0, 17, 0, DisplaySlot::DisplayPatchTransmit, ""},
    {"Beam Sensitivity L", addr(0x02, 0x00, 0x40, 0x06), 1, 5, 0, 20, 10, DisplaySlot::Display0_200p, ""},
    {"Beam Sensitivity R", addr(0x02, 0x00, 0x40, 0x07), 1, 5, 0, 20, 10, DisplaySlot::Display0_200p, ""},
    {"Beam 1 Assign L", addr(0x02, 0x00, 0x40, 0x08), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Beam 1 Assign R", addr(0x02, 0x00, 0x40, 0x09), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Beam 2 Assign L", addr(0x02, 0x00, 0x40, 0x0A), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Beam 2 Assign R", addr(0x02, 0x00, 0x40, 0x0B), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Beam 3 Assign L", addr(0x02, 0x00, 0x40, 0x0C), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Beam 3 Assign R", addr(0x02, 0x00, 0x40, 0x0D), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Beam 4 Assign L", addr(0x02, 0x00, 0x40, 0x0E), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Beam 4 Assign R", addr(0x02, 0x00, 0x40, 0x0F), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Pad Assign X", addr(0x02, 0x00, 0x40, 0x10), 1, 7, 0, 95, 80, DisplaySlot::DisplayCC01_CC95, ""},
    {"Pad Assign Y", addr(0x02, 0x00, 0x40, 0x11), 1, 7, 0, 95, 81, DisplaySlot::DisplayCC01_CC95, ""},
    {"Time Trip Assign X", addr(0x02, 0x00, 0x40, 0x12), 1, 7, 0, 95, 82, DisplaySlot::DisplayCC01_CC95, ""},
    {"Time Trip Assign Y", addr(0x02, 0x00, 0x40, 0x13), 1, 7, 0, 95, 83, DisplaySlot::DisplayCC01_CC95, ""},
    {"Knob 1 Assign", addr(0x02, 0x00, 0x40, 0x14), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Knob 2 Assign", addr(0x02, 0x00, 0x40, 0x15), 1, 7, 0, 95, 0, DisplaySlot::DisplayCC01_CC95, ""},
    {"Hold Pedal Polarity", addr(0x02, 0x00, 0x40, 0x16), 1, 1, 0, 1, 0, DisplaySlot::DisplayStandardReverse, ""},
    {"Pedal 1 Assign", addr(0x02, 0x00, 0x40, 0x17), 1, 7, 0, 98, 0, DisplaySlot::DisplayPedalAssign, ""},
    {"Pedal 1 Polarity", addr(0x02, 0x00, 0x40, 0x18), 1, 1, 0, 1, 0, DisplaySlot::DisplayStandardReverse, ""},
    {"Pedal 2 Assign", addr(0x02, 0x00, 0x40, 0x19), 1, 7, 0, 98, 0, DisplaySlot::DisplayPedalAssign, ""},
    {"Pedal 2 Polarity", addr(0x02, 0x00, 0x40, 0x1A), 1, 1, 0, 1, 0, DisplaySlot::DisplayStandardReverse, ""},
};

static_assert(std::size(kSysCtl1Rows) == 27);
static_assert(rowsValid(kSysCtl1Rows));
// No row here is a template, so the table must run without a gap from its first row to its last.
static_assert(rowsFollow(kSysCtl1Rows));
static_assert(kSysCtl1Rows[std::size(kSysCtl1Rows) - 1].offset == addr(0x02, 0x00, 0x40, 0x1A));

// Both rows are templates. The user knob row is set 1, knob 1 ("%d" the set, then the knob),
// repeated for eight knobs in each of eight sets. The CC row is knob 1's; each knob takes its
// own default from kKnobCcDefaults.
// text | offset | size | bits | min | max | default | display | label
constexpr Row kSysCtl2Rows[] = {
    {"User Set %d Knob %d Parameter Assign", addr(0x02, 0x00, 0x50, 0x00), 1, 5, 0, 23, 0, DisplaySlot::None, ""},
    {"Knob %d CC Assign", addr(0x02, 0x00, 0x50, 0x40), 1, 7, 0, 95, 16, DisplaySlot::DisplayCC01_CC95, ""},
};

constexpr int kUserSetCount = 8;
constexpr int kKnobCount = 8;
constexpr int kUserKnobRowCount = kUserSetCount * kKnobCount;
// 64 user knob rows plus 8 CC rows.
constexpr std::size_t kSysCtl2Count = 72;
// References into the table, so the builder and the checks follow any edit of the rows.
constexpr const Row& kUserKnobRow = kSysCtl2Rows[0];
constexpr const Row& kKnobCcRow = kSysCtl2Rows[1];
// Indexed by knob from 0. The array is sized by kKnobCount, so a value left out would become 0,
// which is within the row's range and would pass the validity check.
constexpr std::array<std::uint32_t, kKnobCount> kKnobCcDefaults = {16, 17, 18, 19, 48, 49, 50, 51};

// The CC row of `knob` (counted from 0) with that knob's default.
constexpr Row knobCcRow(std::size_t knob) {
    // A copy, since the table row is constant and shared by all eight knobs. `knob` must be below
    // kKnobCount, as the array access is unchecked at run time.
    Row row = kKnobCcRow;
    row.def = kKnobCcDefaults[knob];
    return row;
}

// Checking the table alone covers only the template's default of 16; this tests the other knobs'
// defaults against the row's range of 0 to 95 as well.
constexpr bool knobCcRowsValid() {
    for (std::size_t knob = 0; knob < kKnobCount; ++knob) {
        if (!rowValid(knobCcRow(knob))) {
            return false;
        }
    }
    return true;
}

static_assert(std::size(kSysCtl2Rows) == 2);
static_assert(kUserKnobRowCount + kKnobCount == kSysCtl2Count);
// rowsFollow does not apply to these two rows: the templates lie 64 addresses apart, at 50 00 and
// 50 40, with the repeated user knob rows between them.
static_assert(rowsValid(kSysCtl2Rows) && knobCcRowsValid());
// Knob 1 takes its default from the array like the others, so this keeps the number shown in the
// table equal to the one used.
static_assert(kKnobCcRow.def == kKnobCcDefaults[0]);
// The 64 user knob rows end where the CC rows begin; the last CC row is at 02 00 50 47.
static_assert(advance7(kUserKnobRow.offset, kUserKnobRowCount) == kKnobCcRow.offset);
// Seven steps from 50 40 reach 50 47; the count is one less than the knobs because the first knob
// sits on the base itself.
static_assert(advance7(kKnobCcRow.offset, kKnobCount - 1) == addr(0x02, 0x00, 0x50, 0x47));

} // namespace

// Adds the block in address order: the rows before the parts, every part's pair, then the
// equalizer.
params::ParameterList buildSysCom(const RolandVSynthXT& device) {
    BlockBuilder b(device, "SysCom: ", kSysComCount);
    // The base is 0 because the rows already carry full addresses.
    b.addAll(kBeforePartRows, 0);
    for (int part = 1; part <= kPartCount; ++part) {
        // Part 3 has a shift of 4, so its switch is at 02 00 00 10 and its channel at 02 00 00 11.
        const std::uint32_t shift = static_cast<std::uint32_t>(part - 1) * kPartStride;
        // The pair stays together within each part, giving switch 1, channel 1, switch 2, channel
        // 2. Swapping the two loops would keep the addresses right but change every later position
        // in the pairs.
        for (const Row& row : kPartRows) {
            b.add(row, advance7(row.offset, shift), part);
        }
    }
    b.addAll(kAfterPartRows, 0);
    return b.finish();
}

// The rows are added as they stand, so a parameter's place in this block equals its row number in
// the table. Moving a row also moves the place where the control-change parameters look up their
// controller number.
params::ParameterList buildSysCtl1(const RolandVSynthXT& device) {
    BlockBuilder b(device, "SysCtl1: ", std::size(kSysCtl1Rows));
    b.addAll(kSysCtl1Rows, 0);
    return b.finish();
}

params::ParameterList buildSysCtl2(const RolandVSynthXT& device) {
    BlockBuilder b(device, "SysCtl2: ", kSysCtl2Count);
    for (int set = 1; set <= kUserSetCount; ++set) {
        for (int knob = 1; knob <= kKnobCount; ++knob) {
            // Sets follow each other in runs of eight addresses. Set 2, knob 3 gives 8 + 2 = 10,
            // address 02 00 50 0A; set 8, knob 8 gives 63, address 02 00 50 3F.
            const auto shift = static_cast<std::uint32_t>((set - 1) * kKnobCount + (knob - 1));
            // The set goes before the knob to match the two "%d" in the row's text. Both are plain
            // integers, so exchanging them would compile and only the names would be wrong.
            b.add(kUserKnobRow, advance7(kUserKnobRow.offset, shift), set, knob);
        }
    }
    // A loop of its own, after all 64 user knob rows, keeps the list in address order.
    for (std::size_t knob = 0; knob < kKnobCount; ++knob) {
        // The knob counts from 0 for the default and the address, and from 1 in the name: index 4
        // gives default 48 at 02 00 50 44, named "Knob 5 CC Assign".
        b.add(knobCcRow(knob), advance7(kKnobCcRow.offset, static_cast<std::uint32_t>(knob)),
              static_cast<int>(knob + 1));
    }
    return b.finish();
}

} // namespace halyard::device

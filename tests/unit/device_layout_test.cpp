/*
 * Checks how the layout sorts parameter indices into blocks, zones, envelopes, LFOs and named
 * controls. The reference is a golden CSV, read once for the whole suite, while the clock, the
 * device and its layout are built anew for each test. Most tests take an index from the layout,
 * turn it into a golden name with nameAt and compare that with a name spelled out in the test. A
 * lookup that finds nothing gives Layout::kNone, a null pointer or zone 0, depending on the call.
 */
#include "device/Layout.h"
#include "device/RolandVSynthXT.h"
#include "platform/TickClock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace halyard::device {
namespace {

// One line of the golden map: the columns the layout is checked against.
struct GoldenRow {
    std::string name;
    // Needed beside the name because two members of an LFO share one name and differ in their
    // display.
    std::string display;
    std::uint32_t min = 0;
    std::uint32_t max = 0;
};

// The golden map, read as the saved projects know it: index, address, size, name, label,
// display, bits, minimum, maximum, ...
std::vector<GoldenRow> readGolden() {
    std::ifstream in(std::string(HALYARD_SOURCE_DIR) + "/tests/golden/parameters.csv");
    std::vector<GoldenRow> rows;
    std::string line;
    // If the file does not open, this loop does not run and the result is empty, which the size
    // check against kParameterCount then reports.
    while (std::getline(in, line)) {
        std::vector<std::string> columns;
        std::stringstream fields(line);
        // The split knows no quoting, so it relies on fields that hold no comma themselves.
        for (std::string column; std::getline(fields, column, ',');) {
            columns.push_back(column);
        }
        // The index column must equal the number of rows read so far, so a gap, a repeat or a
        // swapped row empties the whole result instead of tying names to wrong indices. Nine
        // columns are the least, because columns[8] is read below.
        if (columns.size() < 9 || std::stoul(columns[0]) != rows.size()) {
            return {};
        }
        rows.push_back({columns[3], columns[5], static_cast<std::uint32_t>(std::stoul(columns[7])),
                        static_cast<std::uint32_t>(std::stoul(columns[8]))});
    }
    return rows;
}

class LayoutTest : public ::testing::Test {
protected:
    // The rows sit behind a static pointer so that the file is parsed once, before the suite's
    // first test, and freed after its last. The tests share them and must not change them.
    static void SetUpTestSuite() { golden_ = new std::vector<GoldenRow>(readGolden()); }
    static void TearDownTestSuite() {
        delete golden_;
        golden_ = nullptr;
    }

    // The golden name of `index`, or "(none)" for kNone and indices past the map.
    static std::string nameAt(std::size_t index) {
        // "(none)" matches no expected name, so a failed lookup shows up as a readable mismatch
        // instead of a read past the rows.
        return index < golden_->size() ? (*golden_)[index].name : "(none)";
    }

    static std::vector<GoldenRow>* golden_;
    platform::ManualClock clock_;
    RolandVSynthXT device_{clock_};
    // A reference into device_, which therefore has to be declared, and so built, before it.
    const Layout& layout_ = device_.layout();
};

std::vector<GoldenRow>* LayoutTest::golden_ = nullptr;

// The name prefix each block's parameters carry in the golden map, with "%d" for the zone.
struct BlockCase {
    BlockKind kind;
    const char* title;
    Area area;
    // A block that joins two tables, such as the controllers, lists both prefixes; a name needs to
    // match one of them.
    std::vector<std::string> prefixes;
};

// The rows must stand in the order of the BlockKind values, because the block test uses the kind
// as an index into this list. A new kind needs its row at the matching place.
const std::vector<BlockCase>& blockCases() {
    static const std::vector<BlockCase> cases = {
        {BlockKind::Plugin, "Plug-in", Area::Plugin, {"Int: "}},
        {BlockKind::Setup, "Setup", Area::Setup, {"Setup: "}},
        {BlockKind::SystemCommon, "System", Area::System, {"SysCom: "}},
        {BlockKind::SystemControllers,
         "System Controllers",
         Area::System,
         {"SysCtl1: ", "SysCtl2: "}},
        {BlockKind::PatchCommon, "Patch Common", Area::Patch, {"PchCom: "}},
        {BlockKind::Mfx, "MFX", Area::Patch, {"PchMFX: "}},
        {BlockKind::Chorus, "Chorus", Area::Patch, {"PchCho: "}},
        {BlockKind::Reverb, "Reverb", Area::Patch, {"PchRev: "}},
        {BlockKind::Controllers, "Controllers", Area::Patch, {"PchCtl1: ", "PchCtl2: "}},
        {BlockKind::SoundModify, "Sound Modify", Area::Patch, {"PchSMod: "}},
        {BlockKind::Oscillator, "Oscillator", Area::Patch, {"PchOsc Z[%d]: "}},
        {BlockKind::Envelope, "Envelope", Area::Patch, {"PchEnv Z[%d]: "}},
        {BlockKind::Lfo, "LFO", Area::Patch, {"PchLFO Z[%d]: "}},
        {BlockKind::Cosm1, "COSM 1", Area::Patch, {"PchCOSM1 Z[%d]: "}},
        {BlockKind::Cosm2, "COSM 2", Area::Patch, {"PchCOSM2 Z[%d]: "}},
        {BlockKind::Arpeggio, "Arpeggio", Area::Patch, {"PchArp Z[%d]: "}},
    };
    return cases;
}

// Puts the zone number in place of the first "%d" and returns a prefix without one unchanged. For
// "PchOsc Z[%d]: " and zone 3 the placeholder is at 9, so the parts are "PchOsc Z[", "3" and "]:
// ".
std::string withZone(const std::string& prefix, int zone) {
    const std::size_t at = prefix.find("%d");
    return at == std::string::npos
               ? prefix
               : prefix.substr(0, at) + std::to_string(zone) + prefix.substr(at + 2);
}

bool startsWithAny(const std::string& name, const std::vector<std::string>& prefixes, int zone) {
    for (const std::string& prefix : prefixes) {
        // With a start position of 0, rfind tries the very beginning and nothing else, which makes
        // this a starts-with test. The bracket after the number keeps zone 1 from matching zone
        // 16: "Z[1]" is no prefix of "Z[16]".
        if (name.rfind(withZone(prefix, zone), 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST_F(LayoutTest, EveryIndexOfTheGoldenMapLiesInExactlyOneBlockOfItsNamePrefix) {
    ASSERT_EQ(golden_->size(), kParameterCount);
    EXPECT_EQ(layout_.parameterCount(), golden_->size());
    ASSERT_EQ(blockCases().size(), kBlockKindCount);
    // One counter per golden index. After the walk over the blocks a 0 means a gap and a 2 means
    // that two ranges overlap.
    std::vector<int> seen(golden_->size(), 0);
    std::size_t previousFirst = 0;
    for (const LayoutBlock& block : layout_.blocks()) {
        const BlockCase& c = blockCases()[static_cast<std::size_t>(block.kind())];
        SCOPED_TRACE(std::string(c.title) + " zone " + std::to_string(block.zone()));
        EXPECT_EQ(block.title(), c.title);
        EXPECT_EQ(block.area(), c.area);
        // Zones count from 1, so 0 is free to mark a block without zones.
        EXPECT_EQ(block.zone() != 0, isZoned(block.kind()));
        // Compares pointers: the lookup must return this very block, not one that looks like it.
        EXPECT_EQ(layout_.block(block.kind(), block.zone()), &block);
        ASSERT_FALSE(block.ranges().empty());
        // Just the first range is compared, because the plug-in block also owns indices at the far
        // end of the list.
        EXPECT_GE(block.ranges().front().first, previousFirst) << "blocks in list order";
        previousFirst = block.ranges().front().first;
        std::size_t size = 0;
        for (const IndexRange& range : block.ranges()) {
            size += range.size();
            // The second condition keeps a range that runs past the map from writing outside the
            // counters; the size checks still see its full length.
            for (std::size_t i = range.first; i < range.end && i < seen.size(); ++i) {
                ++seen[i];
                EXPECT_TRUE(startsWithAny(nameAt(i), c.prefixes, block.zone())) << nameAt(i);
                EXPECT_EQ(layout_.blockOf(i), &block) << nameAt(i);
                EXPECT_EQ(layout_.zoneOf(i), block.zone()) << nameAt(i);
            }
        }
        EXPECT_EQ(block.size(), size);
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], 1) << nameAt(i);
    }
    // Every kind is there, each zone block 16 times.
    for (const BlockCase& c : blockCases()) {
        SCOPED_TRACE(c.title);
        // Kinds without zones are simply asked for zone 0 on each round.
        for (int zone = 1; zone <= kZoneCount; ++zone) {
            EXPECT_NE(layout_.block(c.kind, isZoned(c.kind) ? zone : 0), nullptr);
        }
    }
}

// Ranges are half-open: end is one past the last index. The plug-in block therefore starts at 0,
// stops before kControlCount, and resumes at kFirstAppendedControl up to the end of the list.
TEST_F(LayoutTest, ThePluginsControlsAtBothEndsOfTheListAreOneBlock) {
    const LayoutBlock* plugin = layout_.block(BlockKind::Plugin, 0);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->ranges().size(), 2U);
    EXPECT_EQ(plugin->ranges()[0].first, 0U);
    EXPECT_EQ(plugin->ranges()[0].end, kControlCount);
    EXPECT_EQ(plugin->ranges()[1].first, kFirstAppendedControl);
    EXPECT_EQ(plugin->ranges()[1].end, kParameterCount);
    // The two system controller tables and the two patch controller tables join into one range.
    EXPECT_EQ(layout_.block(BlockKind::SystemControllers, 0)->ranges().size(), 1U);
    EXPECT_EQ(layout_.block(BlockKind::Controllers, 0)->ranges().size(), 1U);
}

TEST_F(LayoutTest, AnIndexOrZoneOutsideTheLayoutFindsNothing) {
    EXPECT_EQ(layout_.blockOf(kParameterCount), nullptr);
    EXPECT_EQ(layout_.blockOf(Layout::kNone), nullptr);
    // Zone 0 is also the answer for an index in an unzoned block, so it does not by itself mean
    // "outside"; blockOf tells the two apart.
    EXPECT_EQ(layout_.zoneOf(kParameterCount), 0);
    // Zones of a zoned kind run from 1 to kZoneCount, so 0 and kZoneCount + 1 are the nearest
    // misses on either side.
    EXPECT_EQ(layout_.block(BlockKind::Envelope, 0), nullptr);
    EXPECT_EQ(layout_.block(BlockKind::Envelope, kZoneCount + 1), nullptr);
    EXPECT_EQ(layout_.block(BlockKind::Setup, 5), layout_.block(BlockKind::Setup, 0))
        << "a block without zones ignores the zone";
    // Zones count from 1 but groups within a zone from 0, so the count itself is the first group
    // number that fails. A failed lookup still returns a group, with kNone as its members.
    const EnvelopeGroup none = layout_.envelope(kZoneCount + 1, 0);
    EXPECT_EQ(none.attack, Layout::kNone);
    EXPECT_EQ(layout_.envelope(1, layout_.envelopeCount()).attack, Layout::kNone);
    EXPECT_EQ(layout_.lfo(0, 0).waveform, Layout::kNone);
    EXPECT_EQ(layout_.lfo(1, layout_.lfoCount()).depth, Layout::kNone);

    // A layout of nothing answers nothing, and without a crash.
    const Layout empty;
    EXPECT_EQ(empty.parameterCount(), 0U);
    EXPECT_TRUE(empty.blocks().empty());
    EXPECT_EQ(empty.blockOf(0), nullptr);
    EXPECT_EQ(empty.block(BlockKind::Plugin, 0), nullptr);
    EXPECT_EQ(empty.envelopeCount(), 0U);
    EXPECT_EQ(empty.lfo(1, 0).rate, Layout::kNone);
    EXPECT_EQ(empty.patchName().characters.size(), 0U);
    EXPECT_TRUE(empty.lfoWaveNames().empty());
    EXPECT_EQ(empty.controls().patchSelect, Layout::kNone);
    EXPECT_EQ(empty.controls().midiPort, Layout::kNone);
    EXPECT_EQ(empty.controls().performance.size(), 0U);
}

TEST_F(LayoutTest, NamedControlsPointAtTheirNames) {
    const NamedControls& c = layout_.controls();
    struct Case {
        std::size_t index;
        const char* name;
    };
    const Case cases[] = {
        {c.maximumParameterRate, "Int: Maximum Parameter Rate"},
        {c.patchSelect, "Int: Patch Select"},
        {c.padX, "Int: Pad X"},
        {c.padY, "Int: Pad Y"},
        {c.timeTripX, "Int: Time Trip X"},
        {c.timeTripY, "Int: Time Trip Y"},
        {c.knob1, "Int: Knob 1"},
        {c.knob2, "Int: Knob 2"},
        {c.knobE[0], "Int: Knob E1"},
        {c.knobE[7], "Int: Knob E8"},
        {c.performance.first, "Int: Pad X"},
        {c.performance.end - 1, "Int: Knob E8"},
        {c.midiLink, "Int: MIDI Link"},
        {c.sendAll, "Int: Send All"},
        {c.receive, "Int: Receive"},
        {c.midiPort, "Int: MIDI Port"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(nameAt(k.index), k.name);
    }
    // The table above names just the first and last E knob; this loop covers the ones between. The
    // array counts from 0 and the names from 1, so knobE[2] is "Int: Knob E3".
    for (std::size_t knob = 0; knob < c.knobE.size(); ++knob) {
        EXPECT_EQ(nameAt(c.knobE[knob]), "Int: Knob E" + std::to_string(knob + 1));
    }
    // Two pads, two Time Trip controls, two knobs and eight E knobs: 2 + 2 + 2 + 8 = 14, in one
    // unbroken range.
    EXPECT_EQ(c.performance.size(), 14U);
}

TEST_F(LayoutTest, ThePatchNameIsTwelveCharacterParametersInReadingOrder) {
    const TextGroup& name = layout_.patchName();
    EXPECT_EQ(name.title, "Patch Name");
    ASSERT_EQ(name.characters.size(), 12U);
    for (std::size_t k = 0; k < name.characters.size(); ++k) {
        // The characters are one run of indices, so the k-th is first + k, while the names count
        // from 1: k = 11 is "PchCom: Patch Name 12".
        const std::size_t i = name.characters.first + k;
        SCOPED_TRACE(k);
        EXPECT_EQ(nameAt(i), "PchCom: Patch Name " + std::to_string(k + 1));
        // The group has one pair of limits for the whole name, so the golden limits of each
        // character must agree with it.
        EXPECT_EQ((*golden_)[i].min, name.lowest);
        EXPECT_EQ((*golden_)[i].max, name.highest);
    }
    // 32 is the ASCII code of the space, so control codes below it are outside the range.
    EXPECT_EQ(name.lowest, 32U);
    EXPECT_EQ(name.highest, 127U);
}

TEST_F(LayoutTest, EachEnvelopesMembersByRole) {
    const char* const targets[] = {"Osc1 Pitch", "Osc1 Tm/PW", "Osc1 Fr/Fat", "Osc1 Level",
                                   "Osc2 Pitch", "Osc2 Tm/PW", "Osc2 Fr/Fat", "Osc2 Level",
                                   "COSM1 Prm1", "COSM1 Prm2", "COSM2 Prm1",  "COSM2 Prm2",
                                   "TVA Level"};
    // Stops the test on a different count, since the loop below uses the envelope number as an
    // index into targets.
    ASSERT_EQ(layout_.envelopeCount(), std::size(targets));
    for (const int zone : {1, 2, 9, 16}) {
        for (std::size_t n = 0; n < layout_.envelopeCount(); ++n) {
            const std::string title = "Env" + std::to_string(n + 1) + " (" + targets[n] + ")";
            SCOPED_TRACE("zone " + std::to_string(zone) + " " + title);
            // Ends in a space so that a member's name can follow. In zone 16, n = 12 gives "PchEnv
            // Z[16]: Env13 (TVA Level) Attack Time" for the attack.
            const std::string prefix = "PchEnv Z[" + std::to_string(zone) + "]: " + title + " ";
            const EnvelopeGroup g = layout_.envelope(zone, n);
            EXPECT_EQ(g.title, title);
            EXPECT_EQ(g.target, targets[n]);
            EXPECT_EQ(nameAt(g.attack), prefix + "Attack Time");
            EXPECT_EQ(nameAt(g.decay), prefix + "Decay Time");
            EXPECT_EQ(nameAt(g.sustain), prefix + "Sustain");
            EXPECT_EQ(nameAt(g.release), prefix + "Release Time");
        }
    }
}

TEST_F(LayoutTest, EachLfosMembersByRoleWithTheDepthFromTheOscillatorBlock) {
    struct Case {
        const char* title;
        const char* target;
        // The depth is not among the LFO's own parameters. A null here expects Layout::kNone, as
        // for the two COSM LFOs.
        const char* depth; // in the zone's oscillator block, or null
    };
    const Case cases[] = {
        {"LFO1 (Osc1)", "Osc1", "Osc1 Pitch LFO Depth"},
        {"LFO2 (Osc2)", "Osc2", "Osc2 Pitch LFO Depth"},
        {"LFO3 (COSM1)", "COSM1", nullptr},
        {"LFO4 (COSM2)", "COSM2", nullptr},
        {"LFO5 (TVA)", "TVA", "TVA Level LFO Depth"},
    };
    ASSERT_EQ(layout_.lfoCount(), std::size(cases));
    for (const int zone : {1, 5, 16}) {
        const std::string z = std::to_string(zone);
        for (std::size_t n = 0; n < layout_.lfoCount(); ++n) {
            const Case& c = cases[n];
            SCOPED_TRACE("zone " + z + " " + c.title);
            const std::string prefix = "PchLFO Z[" + z + "]: " + c.title + " ";
            const LfoGroup g = layout_.lfo(zone, n);
            EXPECT_EQ(g.title, c.title);
            EXPECT_EQ(g.target, c.target);
            EXPECT_EQ(nameAt(g.waveform), prefix + "Waveform");
            EXPECT_EQ(nameAt(g.rate), prefix + "Rate");
            // Two members read "Offset": the offset is the one with the offset's display.
            EXPECT_EQ(nameAt(g.offset), prefix + "Offset");
            // Must come before the next line, which reads the golden row directly: kNone as an
            // index would go past the end of the vector.
            ASSERT_LT(g.offset, golden_->size());
            EXPECT_EQ((*golden_)[g.offset].display, "DisplayLFOOffset");
            EXPECT_EQ(nameAt(g.delay), prefix + "Delay Time");
            if (c.depth == nullptr) {
                EXPECT_EQ(g.depth, Layout::kNone);
            } else {
                EXPECT_EQ(nameAt(g.depth), "PchOsc Z[" + z + "]: " + c.depth);
            }
        }
    }
}

TEST_F(LayoutTest, TheLfoWavesAreNamedAsTheWaveformDisplayShowsThem) {
    const std::vector<std::string_view> expected = {"Sine",   "Triangle",  "Saw", "Square",
                                                    "Random", "Trapezoid", "S&H", "Chaos"};
    const std::span<const std::string_view> names = layout_.lfoWaveNames();
    EXPECT_EQ(std::vector<std::string_view>(names.begin(), names.end()), expected);
    // The names are held against what a real waveform parameter displays, here that of the second
    // LFO in zone 3.
    const auto& waveform = device_.bits(layout_.lfo(3, 1).waveform);
    for (std::size_t value = 0; value < names.size(); ++value) {
        SCOPED_TRACE(value);
        char shown[32];
        // The display takes a value from 0 to 1, so the wave number is divided by the maximum.
        // Both casts matter: in whole numbers each quotient below the maximum would be 0 and show
        // the first wave.
        waveform.formatNormalized(sizeof shown, shown,
                                  static_cast<float>(value) /
                                      static_cast<float>(waveform.maximum()));
        EXPECT_EQ(names[value], shown);
    }
}

} // namespace
} // namespace halyard::device

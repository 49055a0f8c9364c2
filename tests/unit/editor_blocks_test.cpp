/*
 * Tests how the editor groups, searches and reads the parameters a FakeEditorHost supplies. Blocks
 * sorts parameter indices into blocks by name prefix, and Editor shows either one block or the
 * matches of a search through the same rows() call. The tests therefore compare lists of indices
 * or names, including their order. The last two tests leave the lists aside and check text parsing
 * and default values through the host. Zones count from 1 here.
 */
#include "editor/Blocks.h"
#include "editor/Editor.h"
#include "editor/ValueText.h"
#include "unit/EditorFixture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace halyard::test {
namespace {

using editor::BlockKind;
using editor::Blocks;

// Checks sample blocks by size and prefix, then counts all blocks together to show that they
// divide up the parameters with no overlap.
TEST(EditorBlocks, SortsEveryParameterIntoOneBlockByItsNamePrefix) {
    FakeEditorHost host;
    const std::size_t patch = host.indexOf("Int: Patch Select");
    // The controls the editor's header shows.
    const std::array<std::size_t, 5> header = {
        patch, host.indexOf("Int: MIDI Link"), host.indexOf("Int: Send All"),
        host.indexOf("Int: Receive"), host.indexOf("Int: MIDI Port")};
    // The header indices are handed over so that Blocks can leave them out: they have controls of
    // their own and must not appear a second time in a block.
    const Blocks blocks(host, header);
    struct Case {
        const char* what;
        BlockKind kind;
        int zone;
        std::size_t count;
        const char* prefix;
    };
    // Kinds without zones are asked for with zone 0 here and zone 1 in the counting loop below,
    // and both must give the block's rows. "SysCtl" and "PchCtl" stop short of the colon because
    // each of those blocks joins two tables with different full prefixes.
    const Case cases[] = {
        {"plug-in controls but the header's", BlockKind::Plugin, 0, 15, "Int: "},
        {"setup", BlockKind::Setup, 0, 55, "Setup: "},
        {"system common", BlockKind::SystemCommon, 0, 53, "SysCom: "},
        {"both system controller tables", BlockKind::SystemControllers, 0, 99, "SysCtl"},
        {"patch common", BlockKind::PatchCommon, 0, 99, "PchCom: "},
        {"both patch controller tables", BlockKind::Controllers, 0, 29, "PchCtl"},
        {"sound modify", BlockKind::SoundModify, 0, 102, "PchSMod: "},
        {"oscillator of zone 1", BlockKind::Oscillator, 1, 107, "PchOsc Z[1]: "},
        {"envelopes of zone 3", BlockKind::Envelope, 3, 130, "PchEnv Z[3]: "},
        {"LFOs of zone 16", BlockKind::Lfo, 16, 35, "PchLFO Z[16]: "},
        {"COSM 2 of zone 12", BlockKind::Cosm2, 12, 18, "PchCOSM2 Z[12]: "},
        {"arpeggio of zone 7", BlockKind::Arpeggio, 7, 34, "PchArp Z[7]: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = blocks.rows(c.kind, c.zone);
        ASSERT_EQ(rows.size(), c.count);
        for (const std::uint32_t i : rows) {
            EXPECT_EQ(host.parameter(i).name().substr(0, std::string_view(c.prefix).size()),
                      c.prefix);
        }
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    }
    // Every parameter but the header's is listed exactly once.
    std::vector<int> seen(host.parameterCount(), 0);
    // Relies on the BlockKind values running from 0 to kBlockKindCount - 1 without a gap.
    for (std::size_t k = 0; k < editor::kBlockKindCount; ++k) {
        const auto kind = static_cast<BlockKind>(k);
        // A kind without zones is visited once; repeating it for each zone would count its rows
        // again and again.
        for (int zone = 1; zone <= (editor::isZoned(kind) ? editor::kZoneCount : 1); ++zone) {
            for (const std::uint32_t i : blocks.rows(kind, zone)) {
                // A counter rather than a flag, so that a parameter listed in two blocks shows up
                // as 2.
                ++seen[i];
            }
        }
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const bool inHeader = std::find(header.begin(), header.end(), i) != header.end();
        EXPECT_EQ(seen[i], inHeader ? 0 : 1) << host.parameter(i).name();
    }
}

// What every block and zone of the editor lists, index by index: the header's controls ("Patch
// Select" 1, the appended 6002 to 6005) are in no block; each zone block repeats its count.
TEST(EditorBlocks, EveryBlockAndZoneListsTheSameIndices) {
    FakeEditorHost host;
    editor::Editor view(host);
    // Half-open: first is included and end is not, so end - first is the number of rows.
    struct Range {
        std::uint32_t first, end;
    };
    struct Case {
        const char* what;
        BlockKind kind;
        std::vector<Range> zone1; // the zone block's zone z lies (z - 1) * its size further on
    };
    // The plug-in block needs two ranges because index 1, the patch selector, belongs to the
    // header. Each zoned block starts where zone 16 of the previous one ends: 530 + 16 * 107 =
    // 2242 for the envelopes.
    const Case cases[] = {
        {"plug-in", BlockKind::Plugin, {{0, 1}, {2, 16}}},
        {"setup", BlockKind::Setup, {{16, 71}}},
        {"system common", BlockKind::SystemCommon, {{71, 124}}},
        {"system controllers", BlockKind::SystemControllers, {{124, 223}}},
        {"patch common", BlockKind::PatchCommon, {{223, 322}}},
        {"MFX", BlockKind::Mfx, {{322, 358}}},
        {"chorus", BlockKind::Chorus, {{358, 373}}},
        {"reverb", BlockKind::Reverb, {{373, 399}}},
        {"controllers", BlockKind::Controllers, {{399, 428}}},
        {"sound modify", BlockKind::SoundModify, {{428, 530}}},
        {"oscillator", BlockKind::Oscillator, {{530, 637}}},
        {"envelope", BlockKind::Envelope, {{2242, 2372}}},
        {"LFO", BlockKind::Lfo, {{4322, 4357}}},
        {"COSM 1", BlockKind::Cosm1, {{4882, 4900}}},
        {"COSM 2", BlockKind::Cosm2, {{5170, 5188}}},
        {"arpeggio", BlockKind::Arpeggio, {{5458, 5492}}},
    };
    // Makes a block kind added to the enum fail here until it has a row in the table.
    ASSERT_EQ(std::size(cases), editor::kBlockKindCount);
    for (const Case& c : cases) {
        const bool zoned = editor::isZoned(c.kind);
        for (int zone = 1; zone <= (zoned ? editor::kZoneCount : 1); ++zone) {
            SCOPED_TRACE(std::string(c.what) + " zone " + std::to_string(zone));
            std::vector<std::uint32_t> expected;
            for (const Range& r : c.zone1) {
                // The shift is the length of the range itself, which works because every zoned
                // kind in the table has a single range. Oscillator zone 3 shifts by 2 * 107 = 214
                // and so covers 744 to 850.
                const std::uint32_t shift =
                    zoned ? static_cast<std::uint32_t>(zone - 1) * (r.end - r.first) : 0U;
                for (std::uint32_t i = r.first; i < r.end; ++i) {
                    expected.push_back(i + shift);
                }
            }
            // One editor serves all cases, so this call must replace the rows of the block shown
            // before and not add to them.
            view.showBlock(c.kind, zone);
            EXPECT_EQ(view.blockKind(), c.kind);
            EXPECT_EQ(std::vector<std::uint32_t>(view.rows().begin(), view.rows().end()), expected);
        }
    }
    // The last zone block ends where the appended controls begin.
    view.showBlock(BlockKind::Arpeggio, editor::kZoneCount);
    // Arpeggio zone 16 starts at 5458 + 15 * 34 = 5968, and its 34 rows end at 6001.
    EXPECT_EQ(view.rows().back(), 6001U);
}

// Calls the word matcher directly on names, without an editor. Word order, case and extra spaces
// make no difference, and a word may be only part of a name, such as "z[2]".
TEST(EditorBlocks, SearchMatchesNamesContainingEveryWordInAnyCase) {
    FakeEditorHost host;
    struct Case {
        const char* query;
        std::vector<std::string> names; // every match, in list order
    };
    // A query without words matches nothing rather than everything, and one word that is not found
    // rules out a name even if the others fit.
    const Case cases[] = {
        {"master",
         {"SysCom: Master Tune", "SysCom: Master Key Shift", "SysCom: Master Level",
          "PchMFX: MFX Master Level", "PchCho: Chorus Master Level", "PchRev: Reverb Master Level",
          "PchSMod: Master Switch"}},
        {"MASTER level",
         {"SysCom: Master Level", "PchMFX: MFX Master Level", "PchCho: Chorus Master Level",
          "PchRev: Reverb Master Level"}},
        {"  level   master  ",
         {"SysCom: Master Level", "PchMFX: MFX Master Level", "PchCho: Chorus Master Level",
          "PchRev: Reverb Master Level"}},
        {"env13 z[2] attack time", {"PchEnv Z[2]: Env13 (TVA Level) Attack Time"}},
        {"wave gain z[16] osc1", {"PchOsc Z[16]: Osc1 Wave Gain"}},
        {"master xyzzy", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> found;
        // Walking the host in index order makes the order of the expected names part of the check.
        for (std::size_t i = 0; i < host.parameterCount(); ++i) {
            if (editor::matchesAllWords(host.parameter(i).name(), c.query)) {
                found.emplace_back(host.parameter(i).name());
            }
        }
        EXPECT_EQ(found, c.names);
    }
}

// The editor's search as a person types it: a zone word ("z3", "z[3]", "zone 3") picks the
// parameters of that zone, the other words match the name in any case. The README's example is
// the first case.
TEST(EditorBlocks, TheSearchKnowsEachParametersZone) {
    FakeEditorHost host;
    editor::Editor view(host);
    // Shared by five queries, so that every spelling of the zone and every word order must give
    // the same two rows.
    const std::vector<std::string> env2Decay = {
        "PchEnv Z[3]: Env2 (Osc1 Tm/PW) Decay Time",
        "PchEnv Z[3]: Env2 (Osc1 Tm/PW) Decay Velocity Sensitivity"};
    struct Case {
        const char* query;
        std::vector<std::string> names; // every match, in list order
    };
    // A number without a zone word stays an ordinary word: in "cosm parameter 16 z12" the 16 is
    // matched in the name and only z12 picks the zone.
    const Case cases[] = {
        {"env2 decay z3", env2Decay},
        {"env2 decay z[3]", env2Decay},
        {"env2 decay zone 3", env2Decay},
        {"Z3 DECAY Env2", env2Decay},
        {"env2 decay zone3", env2Decay},
        {"osc1 wave gain zone 16", {"PchOsc Z[16]: Osc1 Wave Gain"}},
        {"cosm parameter 16 z12",
         {"PchCOSM1 Z[12]: COSM Parameter 16", "PchCOSM2 Z[12]: COSM Parameter 16"}},
        // The patch-wide settings named after a zone are still found by their name.
        {"zone 3 range", {"PchCom: Zone 3 Range Upper"}},
        {"master level",
         {"SysCom: Master Level", "PchMFX: MFX Master Level", "PchCho: Chorus Master Level",
          "PchRev: Reverb Master Level"}},
        // Two zones at once hold nothing; 0 and 17 are no zones, so nothing carries those words.
        {"env2 decay z3 z4", {}},
        {"level z0", {}},
        {"level z17", {}},
    };
    // Taken once before the loop; each case clicks the same spot.
    const auto [sx, sy] = centre(view.controlRect(editor::Editor::Control::Search));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // The click gives the search box the keyboard, so it has to come before any text is sent.
        view.mouseDown(sx, sy, 0, false);
        for (const char typed : std::string_view(c.query)) {
            // The view points at the loop variable and holds a single character, so it is good
            // only for this call. Typing in steps also sends the search through each unfinished
            // query, such as "z1" on the way to "z12", and none of these may leave rows behind.
            view.text(std::string_view(&typed, 1)); // one key at a time
        }
        std::vector<std::string> found;
        // With a search entered, rows() holds the matches from all blocks instead of the rows of
        // one block.
        for (const std::uint32_t i : view.rows()) {
            found.emplace_back(host.parameter(i).name());
        }
        EXPECT_EQ(found, c.names);
        // The editor is kept for the next case, whose letters would otherwise be added to this
        // query.
        view.key(editor::Key::Escape, 0); // clears the search
    }
}

// Reads typed text back into a value. Names are accepted in any case and with spaces around them,
// signed numbers are read as displayed, and text that fits neither is refused. With 64 shown as
// zero, "+3" gives 67 and "-12" gives 52, while "99" is held at the upper end, 76.
TEST(EditorBlocks, TypedTextParsesToTheValueWhoseDisplayItIs) {
    FakeEditorHost host;
    struct Case {
        const char* name;
        const char* text;
        bool parses;
        // Read only when the text parses; the zeros in the refused cases are fillers.
        std::uint32_t integer;
    };
    const Case cases[] = {
        {"Int: Patch Select", "User (005)", true, 20},
        {"Int: Patch Select", "  temp (part 2) ", true, 1},
        {"PchOsc Z[1]: Osc1 Wave Gain", "+3", true, 67},
        {"PchOsc Z[1]: Osc1 Wave Gain", "-12", true, 52},
        {"PchOsc Z[1]: Osc1 Wave Gain", "3", true, 67},  // the nearest displayed number
        {"PchOsc Z[1]: Osc1 Wave Gain", "99", true, 76}, // beyond the range: its end
        {"PchLFO Z[1]: LFO1 (Osc1) Waveform", "saw", true, 2},
        {"PchLFO Z[1]: LFO1 (Osc1) Rate", "1/8", true, 132},
        {"PchLFO Z[1]: LFO1 (Osc1) Rate", "100", true, 100},
        {"PchLFO Z[1]: LFO1 (Osc1) Waveform", "wobble", false, 0},
        {"PchOsc Z[1]: TVA Level", "", false, 0},
        {"PchOsc Z[1]: TVA Level", "loud", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " <- " + c.text);
        const std::size_t index = host.indexOf(c.name);
        // Stops on a misspelt name before the index is used to fetch a parameter.
        ASSERT_LT(index, host.parameterCount());
        // Lies outside the normalized range of 0 to 1, so any write to it can be noticed.
        float normalized = -1.0F;
        ASSERT_EQ(host.parseValue(index, c.text, normalized), c.parses);
        if (c.parses) {
            // The cast to a reference throws if the parameter has another type, which GoogleTest
            // reports as a failure of this test.
            const auto& bits =
                dynamic_cast<const params::ParameterValueBits&>(host.parameter(index));
            // Converts the parsed number without setting the parameter, so the cases do not affect
            // one another.
            EXPECT_EQ(bits.toInteger(normalized), c.integer);
        } else {
            // Refused text must leave the caller's number untouched.
            EXPECT_EQ(normalized, -1.0F);
        }
    }
}

// The default has to be kept apart from the current value, so that it can still be read after an
// edit.
TEST(EditorBlocks, DefaultIsTheValueBeforeAnySet) {
    FakeEditorHost host;
    const std::size_t index = host.indexOf("PchOsc Z[1]: Osc1 Wave Gain");
    const auto& bits = dynamic_cast<const params::ParameterValueBits&>(host.parameter(index));
    // Must be read before setInteger: bits refers to the live parameter, so afterwards intValue()
    // gives the new number.
    const std::uint32_t before = bits.intValue();
    // 70 lies within this row's range of 52 to 76, so it is stored as given and not held at an
    // end.
    host.setInteger(index, 70);
    EXPECT_EQ(bits.intValue(), 70U);
    EXPECT_EQ(bits.defaultValue(), before);
}

} // namespace
} // namespace halyard::test

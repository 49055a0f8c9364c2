/*
 * Sets up a patch with varied envelopes and LFOs, takes one editor through several views and
 * writes a picture of each. The checks cover that the pictures were written and that the typed
 * entry and the list were open, not what the pictures look like. An update comes before each
 * picture, so that the pixels match the state just set.
 */
#include "editor/Editor.h"
#include "unit/EditorFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace halyard::test {
namespace {

using editor::BlockKind;
using editor::Editor;

// Pictures of the scene for a person to look at, in the build folder.
TEST(EditorScene, WritesPicturesOfTheScene) {
    FakeEditorHost host;
    // Pairs of an integer value and the text displayed for it.
    host.addControl("Int: MIDI Link", {{0, "DIN"}, {1, "USB"}});
    host.addControl("Int: Send All", {{0, "Off"}, {1, "Send"}});
    host.addControl("Int: Receive", {{0, "Idle"}, {1, "Receiving 37%"}});
    host.addControl("Int: MIDI Port", {{0, "V-Synth XT (USB) open"}});
    Editor view(host);
    view.showBlock(BlockKind::Envelope, 1);
    // Envelopes and LFOs of different shapes, so the pictures show what the graphs draw.
    for (int env = 1; env <= 13; ++env) {
        // Ends in a space and a bracket so that envelope 1 does not also match Env10 to Env13.
        const std::string prefix = "PchEnv Z[1]: Env" + std::to_string(env) + " (";
        for (std::size_t i = 0; i < host.parameterCount(); ++i) {
            const std::string_view name = host.parameter(i).name();
            // substr stops at the end of a shorter name, so this comparison needs no length check.
            if (name.substr(0, prefix.size()) != prefix) {
                continue;
            }
            const auto has = [name](std::string_view end) {
                // The length is tested first: for a name shorter than the ending, the subtraction
                // would wrap around.
                return name.size() > end.size() && name.substr(name.size() - end.size()) == end;
            };
            if (has("Attack Time")) {
                // The multiplications and remainders here and below scatter the values but keep
                // them within 0 to 127. Envelope 4 gets an attack of 92 % 90 = 2, a decay of 20 +
                // 148 % 100 = 68, a sustain of 164 % 128 = 36 and a release of 10 + 116 % 110 =
                // 16.
                host.setInteger(i, (env * 23) % 90);
            } else if (has("Decay Time")) {
                host.setInteger(i, 20 + (env * 37) % 100);
            } else if (has("Sustain")) {
                host.setInteger(i, (env * 41) % 128);
            } else if (has("Release Time")) {
                host.setInteger(i, 10 + (env * 29) % 110);
            }
        }
    }
    for (std::size_t lfo = 1; lfo <= 5; ++lfo) {
        const std::array<const char*, 5> names = {"LFO1 (Osc1)", "LFO2 (Osc2)", "LFO3 (COSM1)",
                                                  "LFO4 (COSM2)", "LFO5 (TVA)"};
        const std::string prefix = std::string("PchLFO Z[1]: ") + names[lfo - 1];
        // Waveforms 0 to 4, a different one for each LFO.
        host.setInteger(host.indexOf(prefix + " Waveform"), static_cast<std::int64_t>(lfo - 1));
        host.setInteger(host.indexOf(prefix + " Rate"), static_cast<std::int64_t>(20 * lfo));
        host.setInteger(host.indexOf(prefix + " Offset"), 2);
        // Only LFO 2 gets a delay, so one graph can be compared with four that have none.
        host.setInteger(host.indexOf(prefix + " Delay Time"), lfo == 2 ? 60 : 0);
    }
    host.setInteger(host.indexOf("PchOsc Z[1]: Osc1 Pitch LFO Depth"), 110);
    host.setInteger(host.indexOf("PchOsc Z[1]: Osc2 Pitch LFO Depth"), 30);
    host.setInteger(host.indexOf("PchOsc Z[1]: TVA Level LFO Depth"), 90);
    view.update();
    EXPECT_TRUE(writePicture(view, "editor.png"));
    view.showBlock(BlockKind::Lfo, 1);
    view.update();
    EXPECT_TRUE(writePicture(view, "editor-lfo.png"));
    view.showBlock(BlockKind::PatchCommon, 1);
    view.update();
    EXPECT_TRUE(writePicture(view, "editor-common.png"));

    // Search matches, a row being typed and the patch list open.
    const auto [sx, sy] = centre(view.controlRect(Editor::Control::Search));
    view.mouseDown(sx, sy, 0, false);
    view.text("level z[1]");
    view.update();
    // Fatal, since the third row is read next.
    ASSERT_GE(view.rows().size(), 3U);
    const std::size_t typed = view.rows()[2];
    const auto [tx, ty] = centre(view.rowRect(typed, Editor::Control::RowValue));
    // The last argument marks a double-click, which opens an entry on the value.
    view.mouseDown(tx, ty, 0, true);
    view.text("10");
    view.update();
    EXPECT_TRUE(view.typing());
    EXPECT_TRUE(writePicture(view, "editor-search.png"));
    // Closes the entry before the patch list opens, so the typed 10 is not applied.
    view.key(editor::Key::Escape, 0);
    const auto [px, py] = centre(view.controlRect(Editor::Control::PatchSelect));
    view.mouseDown(px, py, 0, false);
    view.update();
    EXPECT_TRUE(view.popupOpen());
    EXPECT_TRUE(writePicture(view, "editor-popup.png"));
}

} // namespace
} // namespace halyard::test

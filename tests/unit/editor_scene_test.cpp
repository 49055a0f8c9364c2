#include "editor/Editor.h"
#include "unit/EditorFixture.h"

#include <gtest/gtest.h>

namespace halyard::test {
namespace {

using editor::BlockKind;
using editor::Editor;

// Pictures of the scene for a person to look at, in the build folder.
TEST(EditorScene, WritesPicturesOfTheScene) {
    FakeEditorHost host;
    host.addControl("Int: MIDI Link", {{0, "DIN"}, {1, "USB"}});
    host.addControl("Int: Send All", {{0, "Off"}, {1, "Send"}});
    host.addControl("Int: Receive", {{0, "Idle"}, {1, "Receiving 37%"}});
    host.addControl("Int: MIDI Port", {{0, "V-Synth XT (USB) open"}});
    Editor view(host);
    const std::string dir = HALYARD_BINARY_DIR;
    view.showBlock(BlockKind::Envelope, 1);
    host.setInteger(host.indexOf("PchEnv Z[1]: Env13 (TVA Level) Attack Time"), 20);
    host.setInteger(host.indexOf("PchEnv Z[1]: Env13 (TVA Level) Decay Time"), 70);
    host.setInteger(host.indexOf("PchEnv Z[1]: Env13 (TVA Level) Sustain"), 90);
    host.setInteger(host.indexOf("PchEnv Z[1]: Env13 (TVA Level) Release Time"), 50);
    view.update();
    EXPECT_TRUE(writePng(dir + "/editor.png", view));
    view.showBlock(BlockKind::Lfo, 1);
    view.update();
    EXPECT_TRUE(writePng(dir + "/editor-lfo.png", view));
    view.showBlock(BlockKind::PatchCommon, 1);
    view.update();
    EXPECT_TRUE(writePng(dir + "/editor-common.png", view));

    // Search matches, a row being typed and the patch list open.
    const auto [sx, sy] = centre(view.controlRect(Editor::Control::Search));
    view.mouseDown(sx, sy, 0, false);
    view.text("level z[1]");
    view.update();
    const std::size_t typed = view.rows()[2];
    const auto [tx, ty] = centre(view.rowRect(typed, Editor::Control::RowValue));
    view.mouseDown(tx, ty, 0, true);
    view.text("10");
    view.update();
    EXPECT_TRUE(writePng(dir + "/editor-search.png", view));
    view.key(editor::Key::Escape, 0);
    const auto [px, py] = centre(view.controlRect(Editor::Control::PatchSelect));
    view.mouseDown(px, py, 0, false);
    view.update();
    EXPECT_TRUE(writePng(dir + "/editor-popup.png", view));
}

} // namespace
} // namespace halyard::test

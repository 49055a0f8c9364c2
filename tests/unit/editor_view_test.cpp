/*
 * Checks what the editor draws, where it places its controls and how much it redraws. update()
 * takes in the host's state, redraws what moved and returns the changed area, so an empty
 * rectangle means that nothing moved; several tests settle the view first, change one thing and
 * update again. Pixels are compared before and after a change or read at chosen points, not held
 * against stored pictures. Controls are found by asking the editor for their rectangles, and a hit
 * test at the centre has to lead back to the same control.
 */
#include "editor/Editor.h"
#include "unit/AllocationCounter.h"
#include "unit/EditorFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace halyard::test {
namespace {

using editor::BlockKind;
using editor::Editor;
using editor::Rect;
using Control = Editor::Control;

// Edges that touch count as inside, so a rectangle lies inside itself.
bool inside(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Copies the pixels row by row, so the result can be compared with the picture after later
// drawing. Nothing is clipped: r has to lie within the picture.
std::vector<std::uint32_t> pixelsIn(const Editor& view, const Rect& r) {
    std::vector<std::uint32_t> out;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            out.push_back(view.pixels()[y * view.width() + x]);
        }
    }
    return out;
}

// Rows follow one another without gaps, width() pixels each; x and y have to lie within the
// picture.
std::uint32_t pixel(const Editor& view, int x, int y) {
    return view.pixels()[y * view.width() + x];
}

TEST(EditorView, DrawsTheWholeSceneAt100PercentOnOpen) {
    FakeEditorHost host;
    Editor view(host);
    EXPECT_EQ(view.width(), 960);
    EXPECT_EQ(view.height(), 640);
    EXPECT_EQ(view.scalePercent(), 100);
    EXPECT_EQ(pixel(view, 300, 4), 0x262B33U) << "header background";
    EXPECT_EQ(pixel(view, 4, 630), 0x1F2329U) << "navigation background";
    // Text is drawn anti-aliased: the search field's hint has pixels between its two colours.
    const Rect search = view.controlRect(Control::Search);
    std::set<std::uint32_t> colours;
    for (const std::uint32_t p : pixelsIn(view, search)) {
        colours.insert(p);
    }
    EXPECT_GT(colours.size(), 4U);
    EXPECT_TRUE(view.update().empty()) << "nothing moved since the first drawing";
    // The limit is 4 MiB. For scale, one picture of 960 by 640 pixels at 4 bytes each takes
    // 2,457,600 bytes.
    EXPECT_LE(view.memoryBytes(), 4U * 1024U * 1024U);
}

TEST(EditorView, HitTestingFindsEachControlWhereItIsDrawn) {
    FakeEditorHost host;
    Editor view(host);
    view.showBlock(BlockKind::Oscillator, 2);
    view.update();
    const std::size_t level = host.indexOf("PchOsc Z[2]: TVA Level");
    struct Case {
        const char* what;
        Rect where;
        Control control;
        // Its meaning depends on the control: the number of the block, the zone, the scale in
        // percent or the row's position in the list.
        int item;
        std::size_t parameter;
    };
    const Case cases[] = {
        {"patch", view.controlRect(Control::PatchSelect), Control::PatchSelect, 0,
         host.indexOf("Int: Patch Select")},
        {"search", view.controlRect(Control::Search), Control::Search, 0, Editor::kNoParameter},
        {"a common block", view.controlRect(Control::Block, static_cast<int>(BlockKind::Reverb)),
         Control::Block, static_cast<int>(BlockKind::Reverb), Editor::kNoParameter},
        {"a zone block", view.controlRect(Control::Block, static_cast<int>(BlockKind::Arpeggio)),
         Control::Block, static_cast<int>(BlockKind::Arpeggio), Editor::kNoParameter},
        {"zone 11", view.controlRect(Control::Zone, 11), Control::Zone, 11, Editor::kNoParameter},
        {"150%", view.controlRect(Control::Scale, 150), Control::Scale, 150, Editor::kNoParameter},
        {"row name", view.rowRect(level, Control::RowName), Control::RowName, 7, level},
        {"row slider", view.rowRect(level, Control::RowControl), Control::RowControl, 7, level},
        {"row value", view.rowRect(level, Control::RowValue), Control::RowValue, 7, level},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fatal, since the centre of an empty rectangle says nothing about where a control is.
        ASSERT_FALSE(c.where.empty());
        const auto [x, y] = centre(c.where);
        const Editor::Hit hit = view.hitTest(x, y);
        EXPECT_EQ(hit.control, c.control);
        EXPECT_EQ(hit.item, c.item);
        EXPECT_EQ(hit.parameter, c.parameter);
    }
    EXPECT_EQ(view.hitTest(950, 4).control, Control::None) << "empty header space";
}

TEST(EditorView, ShowsTheLinkSendReceiveAndPortControlsOnlyWhenTheEffectHasThem) {
    // Built with false, the host lacks these controls, and the editor then gives them empty
    // rectangles.
    FakeEditorHost without(false);
    Editor plain(without);
    for (const Control c : {Control::MidiLink, Control::SendAll, Control::Receive}) {
        EXPECT_TRUE(plain.controlRect(c).empty());
    }
    FakeEditorHost host;
    const std::size_t link = host.indexOf("Int: MIDI Link");
    const std::size_t send = host.indexOf("Int: Send All");
    const std::size_t receive = host.indexOf("Int: Receive");
    Editor view(host);
    // The header at 100 percent: the full width and the top 56 pixels.
    const Rect header = {0, 0, 960, 56};
    for (const Control c : {Control::MidiLink, Control::SendAll, Control::Receive}) {
        EXPECT_TRUE(inside(header, view.controlRect(c)));
    }
    // They are in the header, so the plug-in block does not list them again.
    view.showBlock(BlockKind::Plugin, 1);
    for (const std::uint32_t i : view.rows()) {
        EXPECT_NE(i, link);
        EXPECT_NE(i, send);
        EXPECT_NE(i, receive);
    }
}

TEST(EditorView, APortStatusThatChangesItsTextRedrawsTheHeader) {
    FakeEditorHost host;
    TestStatus port;
    port.text = "Host";
    // Attached by address, so writing to port.text later is enough to change what the editor
    // reads.
    host.attachStatus(host.indexOf("Int: MIDI Port"), &port);
    Editor view(host);
    // A part of the header that the port's text is drawn in, copied before the text changes.
    const std::vector<std::uint32_t> before = pixelsIn(view, {596, 24, 140, 24});
    EXPECT_TRUE(view.update().empty());
    port.text = "V-Synth XT open";
    const Rect changed = view.update();
    EXPECT_FALSE(changed.empty());
    EXPECT_LE(changed.y + changed.height, 56) << "the header only";
    EXPECT_NE(pixelsIn(view, {596, 24, 140, 24}), before);
    // The editor compares with the text it last drew, so an unchanged text is not drawn twice.
    EXPECT_TRUE(view.update().empty());
}

TEST(EditorView, AHostChangeRedrawsOnlyItsRowAndTheSliderFillMovesRight) {
    FakeEditorHost host;
    Editor view(host);
    view.showBlock(BlockKind::Oscillator, 1);
    view.update();
    const std::size_t level = host.indexOf("PchOsc Z[1]: TVA Level");
    host.setInteger(level, 0);
    // Draws the slider at 0, so that the probe below reads the colour of its unfilled part.
    view.update();
    const Rect slider = view.rowRect(level, Control::RowControl);
    const int y = slider.y + slider.height / 2;
    const int probe = slider.x + slider.width * 3 / 10;
    const std::uint32_t empty = pixel(view, probe, y);

    // 100 of 127 is about 79 percent, so the fill passes the probe at 30 percent and stops short
    // of the one at 90.
    host.setInteger(level, 100); // automation
    const Rect changed = view.update();
    // Control::None asks for the rectangle of the whole row. Together with the height check this
    // pins the changed area to a single row.
    EXPECT_TRUE(inside(changed, view.rowRect(level, Control::None)));
    EXPECT_LE(changed.height, view.rowRect(level, Control::None).height) << "only that row";
    EXPECT_NE(pixel(view, probe, y), empty) << "the fill reaches past 30%";
    EXPECT_EQ(pixel(view, slider.x + slider.width * 9 / 10, y), empty) << "but not 90%";
    EXPECT_TRUE(view.update().empty());

    host.setInteger(host.indexOf("PchOsc Z[9]: TVA Level"), 30); // not on screen
    EXPECT_TRUE(view.update().empty());
}

TEST(EditorView, AnEnvelopeGraphFollowsAutomationOfItsTimes) {
    FakeEditorHost host;
    Editor view(host);
    view.showBlock(BlockKind::Envelope, 2);
    view.update();
    const std::size_t attack = host.indexOf("PchEnv Z[2]: Env13 (TVA Level) Attack Time");
    // Graphs count from 0, so envelope 13 is graph 12.
    const Rect graph = view.graphRect(12);
    ASSERT_FALSE(graph.empty());
    const auto before = pixelsIn(view, graph);

    host.setInteger(attack, 120);
    const Rect changed = view.update();
    // The changed area may be larger than the graph, since the row of the attack time changes too,
    // but it has to hold the whole graph.
    EXPECT_TRUE(inside(changed, graph));
    EXPECT_NE(pixelsIn(view, graph), before);
    // The other envelopes did not move.
    EXPECT_FALSE(inside(changed, view.graphRect(0)));
}

TEST(EditorView, EveryLfoWaveTheLayoutNamesHasItsShape) {
    FakeEditorHost host;
    const std::span<const std::string_view> names = host.layout().lfoWaveNames();
    ASSERT_EQ(names.size(), 8U);
    // An unknown name gives null, so a wave that the layout names and the editor cannot draw fails
    // here.
    for (const std::string_view name : names) {
        EXPECT_NE(editor::waveNamed(name), nullptr) << name << " would draw flat";
    }
    EXPECT_EQ(editor::waveNamed("Wobble"), nullptr);
    // Each name draws its own wave.
    struct Case {
        const char* name;
        float phase;
        float level;
    };
    const Case cases[] = {
        {"Sine", 0.25F, 1.0F},    {"Triangle", 0.125F, 0.5F},   {"Saw", 0.75F, -0.5F},
        {"Square", 0.75F, -1.0F}, {"Trapezoid", 0.125F, -1.0F},
    };
    // The phase runs from 0 to 1 over one period: a sine at 0.25 is at its peak of 1, and a square
    // at 0.75 is in its low half at -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const editor::WaveShape shape = editor::waveNamed(c.name);
        ASSERT_NE(shape, nullptr);
        EXPECT_NEAR(shape(c.phase, 0), c.level, 1e-6F);
    }
}

TEST(EditorView, DrawingPollingAndInputAllocateNothingOnceOpen) {
    FakeEditorHost host;
    // Recording appends to a vector, which would allocate and spoil the count. The host still
    // counts the calls, which the last check relies on.
    host.record = false;
    // Opening may allocate, so the editor is built before the counter starts.
    Editor view(host);
    const std::size_t attack = host.indexOf("PchEnv Z[1]: Env1 (Osc1 Pitch) Attack Time");
    // Lives outside the block so that the number can be checked after the counter is gone; the
    // checks may allocate themselves.
    std::size_t allocations = 0;
    {
        const AllocationCounter counter;
        const auto at = [&view](const Rect& r) { return centre(r); };
        // Not const, because std::tie assigns new positions to x and y further down.
        auto [x, y] = at(view.controlRect(Control::Block, static_cast<int>(BlockKind::Envelope)));
        view.mouseDown(x, y, 0, false);
        view.mouseUp(x, y, 0);
        view.update();
        host.set(attack, 0.5F); // automation: a row and a graph
        view.update();
        std::tie(x, y) = at(view.rowRect(attack, Control::RowControl));
        view.mouseDown(x, y, 0, false); // a drag
        view.mouseMove(x + 40, y, 0);
        view.mouseUp(x + 40, y, 0);
        view.wheel(x, y, 1, 0);
        view.key(editor::Key::Up, 0);
        view.mouseDown(x, y, 0, true); // typed entry
        view.text("55");
        view.key(editor::Key::Enter, 0);
        view.update();
        std::tie(x, y) = at(view.controlRect(Control::PatchSelect));
        view.mouseDown(x, y, 0, false); // the patch list, open and closed
        view.update();
        view.key(editor::Key::Escape, 0);
        view.update();
        std::tie(x, y) = at(view.controlRect(Control::Search));
        view.mouseDown(x, y, 0, false);
        view.text("level z[1]");
        view.update();
        view.key(editor::Key::Backspace, 0);
        view.key(editor::Key::PageDown, 0);
        view.update();
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0U);
    // The drag, the wheel notch, the arrow key and the typed 55 are four edits with at least a
    // begin, a perform and an end each: 4 * 3 = 12. Without this check, input that missed its
    // target would pass as free of allocations.
    EXPECT_GE(host.callCount, 12U) << "the edits did happen";
}

TEST(EditorView, ScalesTheWholeSceneWhenTheUserPicksAnotherSize) {
    FakeEditorHost host;
    Editor view(host);
    // Kept from before the change, to compare with the scaled position.
    const Rect at100 = view.controlRect(Control::Zone, 6);
    const auto [x, y] = centre(view.controlRect(Control::Scale, 150));
    view.mouseDown(x, y, 0, false);
    view.mouseUp(x, y, 0);
    // The sizes follow from 960 * 3 / 2 = 1440 and 640 * 3 / 2 = 960. The changed area has to span
    // the new width, because the whole scene is drawn again.
    const Rect changed = view.update();
    EXPECT_EQ(view.scalePercent(), 150);
    EXPECT_EQ(view.width(), 1440);
    EXPECT_EQ(view.height(), 960);
    EXPECT_EQ(changed.width, 1440);
    // Multiplied before dividing: in integers 3 / 2 alone would be 1 and leave the position
    // unscaled.
    EXPECT_EQ(view.controlRect(Control::Zone, 6).x, at100.x * 3 / 2);
    const auto [zx, zy] = centre(view.controlRect(Control::Zone, 6));
    // Rectangles and mouse positions are both in scaled pixels, so the hit test has to take the
    // scale into account.
    EXPECT_EQ(view.hitTest(zx, zy).item, 6);
    EXPECT_TRUE(writePicture(view, "editor-150.png"));
}

} // namespace
} // namespace halyard::test

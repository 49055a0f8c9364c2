/*
 * Drives the plugin editor with synthetic mouse, wheel, key and text input and checks what reaches
 * the engine, the undo history and the drawn pixels. The fixture owns a rig and a view built on
 * the rig's session, and its helpers finish each input with update() so that the next check sees
 * the result. Tests read values back from the engine's device rather than from the view. Steps
 * within a test build on one another, so reordering them changes the expected values.
 */
#include "editor/Editor.h"
#include "editor/Theme.h"
#include "unit/EditorFixture.h"
#include "unit/LibraryRig.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace halyard::test {
namespace {

using editor::Editor;
using editor::Key;
using editor::kModControl;
using editor::kModShift;

// The editor over the engine's own session, wired to a virtual instrument, on USB.
struct WorkflowView : ::testing::Test {
    // Must stay declared before the view: members are destroyed in reverse order, and an editor
    // closed in mid-drag still reports the end of its gesture to the rig. The running test's name
    // gives each test of this fixture a differently named rig.
    LibraryRig rig{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    Editor view{rig.session};

    WorkflowView() {
        rig.set("Int: MIDI Link", 1.0F);
        view.update();
    }
    // A failed ASSERT here leaves only this helper, not the calling test, which carries on without
    // the click having happened.
    void click(const editor::Rect& r, unsigned modifiers = 0) {
        ASSERT_FALSE(r.empty());
        const auto [x, y] = centre(r);
        view.mouseDown(x, y, modifiers, false);
        view.mouseUp(x, y, modifiers);
        view.update();
    }
    void press(Key key, unsigned modifiers = 0) {
        view.key(key, modifiers);
        view.update();
    }
    // Drags the slider of `at` from its left end to a third of its length.
    void drag(std::size_t at) {
        const editor::Rect slider = view.rowRect(at, Editor::Control::RowControl);
        ASSERT_FALSE(slider.empty());
        const int y = slider.y + slider.height / 2;
        view.mouseDown(slider.x + 1, y, 0, false);
        // The pointer overshoots before it is let go: on a slider 90 pixels wide it presses at
        // offset 1, moves to 45 and releases at 30.
        view.mouseMove(slider.x + slider.width / 2, y, 0);
        view.mouseUp(slider.x + slider.width / 3, y, 0);
        view.update();
    }
    std::uint32_t integer(std::size_t at) const { return rig.engine.device().bits(at).intValue(); }
    // Whether the tool's button is drawn filled (it does something) rather than only framed.
    bool drawnEnabled(Editor::Control tool) const {
        // Samples one pixel, 3 right and 3 down from the button's corner, inside its frame. Pixels
        // lie row by row: with a width of 800 and a button at (10, 20) the index is 23 * 800 + 13
        // = 18413.
        const editor::Rect r = view.controlRect(tool);
        return view.pixels()[static_cast<std::size_t>((r.y + 3) * view.width() + r.x + 3)] ==
               editor::kBox;
    }
};

TEST_F(WorkflowView, ADragThenCtrlZGivesTheOldValueBackAndTheRedoKeysTheNewOne) {
    view.showBlock(device::BlockKind::Oscillator, 1);
    view.update();
    const std::size_t at = rig.index("PchOsc Z[1]: Mod Attack Time");
    const std::uint32_t old = integer(at);
    EXPECT_FALSE(drawnEnabled(Editor::Control::Undo));
    EXPECT_FALSE(drawnEnabled(Editor::Control::Redo));
    drag(at);
    const std::uint32_t dragged = integer(at);
    // If the drag left the value alone, old and dragged would be equal and the undo and redo
    // checks below would prove nothing.
    ASSERT_NE(dragged, old);
    EXPECT_TRUE(drawnEnabled(Editor::Control::Undo));

    struct Case {
        const char* what;
        Key key;
        unsigned modifiers;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"Ctrl+Z undoes", Key::Z, kModControl, old},
        {"Ctrl+Shift+Z redoes", Key::Z, kModControl | kModShift, dragged},
        {"Ctrl+Z again", Key::Z, kModControl, old},
        {"Ctrl+Y redoes", Key::Y, kModControl, dragged},
    };
    // The cases share one history and run in order: each starts from the value the case before it
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the comparison below sees only what this one key press
        // reported.
        rig.gestures.clear();
        press(c.key, c.modifiers);
        EXPECT_EQ(integer(at), c.expected);
        EXPECT_EQ(rig.gestures.order,
                  (std::vector<std::pair<char, std::size_t>>{{'b', at}, {'v', at}, {'e', at}}));
    }
    // Without Control the letter keys are no shortcut.
    press(Key::Z, 0);
    EXPECT_EQ(integer(at), dragged);
    // The buttons do the same.
    click(view.controlRect(Editor::Control::Undo));
    EXPECT_EQ(integer(at), old);
    EXPECT_TRUE(drawnEnabled(Editor::Control::Redo));
    EXPECT_FALSE(drawnEnabled(Editor::Control::Undo));
    click(view.controlRect(Editor::Control::Redo));
    EXPECT_EQ(integer(at), dragged);
    // The instrument is compared only after the waiting messages have been delivered to it.
    rig.drain();
    EXPECT_EQ(
        rig.instrument.valueOf(rig.engine.device(), at, device::RolandVSynthXT::kFirstTempPatch),
        dragged);
}

TEST(WorkflowWindow, AWindowClosedInTheMiddleOfADragEndsItsGesture) {
    LibraryRig rig("closed");
    const std::size_t at = rig.index("PchOsc Z[1]: Mod Attack Time");
    {
        // The inner scope destroys the editor while the button is still down. The rig lives on
        // outside it, so its gesture counts can be read afterwards.
        Editor view{rig.session};
        view.showBlock(device::BlockKind::Oscillator, 1);
        view.update();
        const editor::Rect slider = view.rowRect(at, Editor::Control::RowControl);
        view.mouseDown(slider.x + slider.width / 3, slider.y + slider.height / 2, 0, false);
    }
    EXPECT_EQ(rig.gestures.of[at].begun, 1);
    EXPECT_EQ(rig.gestures.of[at].ended, 1);
    ASSERT_TRUE(rig.session.canUndo()) << "the drag is a step";
    rig.session.undo();
    // Nothing set this parameter before the press, so one undo has to land on its default.
    EXPECT_EQ(rig.engine.device().bits(at).intValue(), rig.engine.device().bits(at).defaultValue());
}

TEST_F(WorkflowView, TheNameTypedIsOneStepAndTypingKeepsTheShortcutsAway) {
    const device::IndexRange name = rig.engine.device().layout().patchName().characters;
    std::vector<std::uint32_t> before;
    // The range is half-open: end is one past the last character.
    for (std::size_t at = name.first; at < name.end; ++at) {
        before.push_back(integer(at));
    }
    click(view.controlRect(Editor::Control::PatchName));
    view.text("Glass Choir");
    press(Key::Z, kModControl); // the field holds the keys
    ASSERT_TRUE(view.typingName());
    press(Key::Enter);
    EXPECT_EQ(integer(name.first), static_cast<std::uint32_t>('G'));
    // Eleven typed characters and Enter add up to one step, and the fixture's own setup adds none.
    EXPECT_EQ(rig.session.history().undoCount(), 1U);
    press(Key::Z, kModControl);
    for (std::size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(integer(name.first + k), before[k]) << k;
    }
}

TEST_F(WorkflowView, TheKeysMoveTheFocusScrollAndFindTheSearch) {
    view.showBlock(device::BlockKind::Oscillator, 2);
    view.update();
    const auto rows = view.rows();
    // A list this long cannot fit in the view, which the scrolling checks for End and Page Down
    // depend on.
    ASSERT_GT(rows.size(), 40U);
    press(Key::Tab);
    EXPECT_EQ(view.focused(), rows[0]);
    press(Key::Tab);
    EXPECT_EQ(view.focused(), rows[1]);
    press(Key::Tab, kModShift);
    EXPECT_EQ(view.focused(), rows[0]);
    press(Key::End);
    EXPECT_EQ(view.focused(), rows.back());
    EXPECT_GT(view.scrolled(), 0);
    EXPECT_FALSE(view.rowRect(rows.back(), Editor::Control::RowName).empty()) << "in sight";
    press(Key::Home);
    EXPECT_EQ(view.focused(), rows[0]);
    EXPECT_EQ(view.scrolled(), 0);
    press(Key::PageDown);
    EXPECT_GT(view.scrolled(), 0);
    press(Key::PageUp);
    EXPECT_EQ(view.scrolled(), 0);

    // The focused row is marked: its background differs from an unfocused row's.
    const editor::Rect focusedRow = view.rowRect(rows[0], Editor::Control::RowName);
    // Reads the top left pixel of the name cell. Page Up has brought the scroll back to 0, so the
    // first row is in view.
    EXPECT_EQ(view.pixels()[static_cast<std::size_t>(focusedRow.y * view.width() + focusedRow.x)],
              editor::kRowFocus);

    press(Key::F, kModControl);
    EXPECT_TRUE(view.searchFocused());
    view.text("env2 decay z3");
    view.update();
    // One to four rows must remain, against more than 40 before the search.
    EXPECT_LT(view.rows().size(), 5U) << "the typed text went to the search";
    EXPECT_GT(view.rows().size(), 0U);
}

TEST_F(WorkflowView, RandomizeAndInitWorkOnTheBlockInViewOrTheWholePatch) {
    view.showBlock(device::BlockKind::Lfo, 4);
    view.update();
    const device::Layout& layout = rig.engine.device().layout();
    const device::LayoutBlock* lfo4 = layout.block(device::BlockKind::Lfo, 4);
    const std::vector<std::uint32_t> start = rig.patchValues();
    EXPECT_EQ(view.randomAmount(), 25);
    const auto [ax, ay] = centre(view.controlRect(Editor::Control::Amount));
    view.wheel(ax, ay, 1, 0);
    EXPECT_EQ(view.randomAmount(), 30);
    // One notch is worth 5, so 40 notches down from 30 would reach -170 without the clamp.
    view.wheel(ax, ay, -40, 0);
    EXPECT_EQ(view.randomAmount(), 0) << "kept inside 0..100";
    click(view.controlRect(Editor::Control::Amount));
    EXPECT_EQ(view.randomAmount(), 10) << "a click takes the next of 10, 25, 50, 100";
    // From 10, two more clicks pass 25 and reach 50, the percentage the session's note shows
    // below.
    click(view.controlRect(Editor::Control::Amount));
    click(view.controlRect(Editor::Control::Amount));
    EXPECT_EQ(view.randomAmount(), 50);
    rig.session.setSeed(5);
    click(view.controlRect(Editor::Control::Randomize));
    std::vector<std::uint32_t> now = rig.patchValues();
    std::size_t moved = 0;
    for (std::size_t at = 0; at < now.size(); ++at) {
        if (now[at] != start[at]) {
            ++moved;
            EXPECT_TRUE(lfo4->contains(at)) << rig.engine.device().parameter(at).name();
        }
    }
    // The loop above would also pass if nothing had moved, so a minimum of changes is required.
    EXPECT_GT(moved, 3U);
    EXPECT_EQ(std::string(rig.session.note()), "Seed 5 (50%)");

    click(view.controlRect(Editor::Control::Init));
    // Only the size of now is used here; its values predate Init, and integer() reads the current
    // ones.
    for (std::size_t at = 0; at < now.size(); ++at) {
        if (lfo4->contains(at)) {
            EXPECT_EQ(integer(at), rig.engine.device().bits(at).defaultValue());
        }
    }
    click(view.controlRect(Editor::Control::Scope));
    EXPECT_TRUE(view.wholePatch());
    click(view.controlRect(Editor::Control::Randomize));
    now = rig.patchValues();
    std::size_t beyond = 0;
    for (std::size_t at = 0; at < now.size(); ++at) {
        // Counts changes outside LFO 4 only, which the earlier randomize of that block could not
        // have made.
        beyond += now[at] != start[at] && !lfo4->contains(at) ? 1U : 0U;
    }
    EXPECT_GT(beyond, 1000U) << "the whole patch";

    // Compare shows the patch the session began with, and its button is lit.
    click(view.controlRect(Editor::Control::Compare));
    EXPECT_TRUE(rig.session.comparing());
    EXPECT_EQ(rig.patchValues(), start);
    const editor::Rect compare = view.controlRect(Editor::Control::Compare);
    EXPECT_EQ(
        view.pixels()[static_cast<std::size_t>((compare.y + 3) * view.width() + compare.x + 3)],
        editor::kAccent);
    click(view.controlRect(Editor::Control::Compare));
    // Leaving the comparison must bring back the randomized patch, so looking at the starting one
    // loses no edits.
    EXPECT_EQ(rig.patchValues(), now);
    writePicture(view, "editor-workflow.png");
}

} // namespace
} // namespace halyard::test

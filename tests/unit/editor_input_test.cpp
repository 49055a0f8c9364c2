/*
 * Drives the editor with mouse, wheel, key and text input and checks the edits that reach a fake
 * host. The host logs an edit as a begin ('b'), performs ('p') and an end ('e'), and the tests
 * compare that log with an expected gesture as well as with the integer the parameter ends on.
 * Positions come from the editor's own rectangles, so a block is shown and updated before its rows
 * are clicked. The log grows through a test, so it is cleared before a step whose edits are
 * compared whole.
 */
#include "editor/Editor.h"
#include "editor/ValueText.h"
#include "unit/EditorFixture.h"

#include <gtest/gtest.h>

namespace halyard::test {
namespace {

using editor::BlockKind;
using editor::Editor;
using editor::Key;
using editor::Rect;
using Control = Editor::Control;

// Gives access to the integer range and default of a parameter. The cast is to a reference, so a
// parameter of another type throws std::bad_cast and fails the test instead of yielding null.
const params::ParameterValueBits& bits(const FakeEditorHost& host, std::size_t index) {
    return dynamic_cast<const params::ParameterValueBits&>(host.parameter(index));
}

// Presses and releases at the centre of r, then updates, so that rectangles asked for afterwards
// match the state the click led to.
void click(Editor& view, const Rect& r, unsigned modifiers = 0, bool doubleClick = false) {
    const auto [x, y] = centre(r);
    view.mouseDown(x, y, modifiers, doubleClick);
    view.mouseUp(x, y, modifiers);
    view.update();
}

struct OscillatorView : ::testing::Test {
    // Declared first because the members below are built from it, in this order.
    FakeEditorHost host;
    Editor view{host};
    std::size_t level = host.indexOf("PchOsc Z[1]: TVA Level"); // 0..127, a slider
    // The tests treat integer n as the displayed number n - 64: typing +5 gives 69 and typing -12
    // gives 52.
    std::size_t gain = host.indexOf("PchOsc Z[1]: Osc1 Wave Gain");

    OscillatorView() {
        view.showBlock(BlockKind::Oscillator, 1);
        view.update();
    }
    // One whole gesture on `index` that ends at integer n.
    std::vector<EditCall> gesture(std::size_t index, std::uint32_t n) {
        // Only the perform carries a value, the normalized form of n; begin and end are logged
        // with 0.
        return {{'b', index, 0.0F},
                {'p', index, editor::normalizedOf(bits(host, index), n)},
                {'e', index, 0.0F}};
    }
};

TEST_F(OscillatorView, DraggingASliderIsOneGestureOfIntegerValues) {
    // Starts at the bottom so that a drag to the right can only raise the value, which the strict
    // comparison below depends on.
    host.setInteger(level, 0);
    const Rect slider = view.rowRect(level, Control::RowControl);
    const int y = slider.y + slider.height / 2;
    view.mouseDown(slider.x, y, 0, false);
    // Moves 7 pixels at a time and on past the right edge, by 20 at most, so that clamping at the
    // top is covered too.
    for (int x = slider.x; x <= slider.x + slider.width + 20; x += 7) {
        view.mouseMove(x, y, 0);
    }
    view.mouseUp(slider.x + slider.width + 20, y, 0);

    // Fatal, because the checks below read the first and last entries and would mean little on a
    // nearly empty log.
    ASSERT_GE(host.calls.size(), 10U);
    EXPECT_EQ(host.calls.front(), (EditCall{'b', level, 0.0F}));
    EXPECT_EQ(host.calls.back(), (EditCall{'e', level, 0.0F}));
    // Below the normalized range, so a first perform of 0 still passes.
    float last = -1.0F;
    // Skips the begin at the front and the end at the back; whatever lies between has to be a
    // perform.
    for (std::size_t k = 1; k + 1 < host.calls.size(); ++k) {
        const EditCall& call = host.calls[k];
        ASSERT_EQ(call.kind, 'p');
        EXPECT_EQ(call.index, level);
        EXPECT_GT(call.value, last) << "one perform per move that changes the value";
        // Converting to an integer and back has to give the same float, which a value between two
        // integers would not.
        EXPECT_EQ(call.value,
                  editor::normalizedOf(bits(host, level), bits(host, level).toInteger(call.value)))
            << "exactly an integer of the range";
        last = call.value;
    }
    EXPECT_EQ(host.integer(level), 127U) << "dragged past the end";
}

TEST_F(OscillatorView, WheelAndArrowKeysStepByExactlyOneInteger) {
    host.setInteger(gain, 64);
    const auto [x, y] = centre(view.rowRect(gain, Control::RowControl));
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas convert to because they capture nothing. The
        // point is there for the wheel; the key cases ignore it.
        void (*act)(Editor&, int, int);
        std::uint32_t expected;
    };
    // The cases run on from each other without a reset: 64 goes to 65, 63, 64, 65, 64 and 63.
    // Moving or adding a row changes the numbers expected after it.
    const Case cases[] = {
        {"wheel up", [](Editor& v, int px, int py) { v.wheel(px, py, 1, 0); }, 65},
        {"wheel down twice", [](Editor& v, int px, int py) { v.wheel(px, py, -2, 0); }, 63},
        {"arrow up", [](Editor& v, int, int) { v.key(Key::Up, 0); }, 64},
        {"arrow right", [](Editor& v, int, int) { v.key(Key::Right, 0); }, 65},
        {"arrow down", [](Editor& v, int, int) { v.key(Key::Down, 0); }, 64},
        {"arrow left", [](Editor& v, int, int) { v.key(Key::Left, 0); }, 63},
    };
    click(view, view.rowRect(gain, Control::RowName)); // focus the row
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        c.act(view, x, y);
        // Two notches down are one gesture with a single perform, from 65 straight to 63, not one
        // gesture per notch.
        EXPECT_EQ(host.calls, gesture(gain, c.expected));
        EXPECT_EQ(host.integer(gain), c.expected);
    }
    host.setInteger(gain, 76); // the top of the range
    host.calls.clear();
    // One more than 76 is out of range, so not even a begin and an end are sent.
    view.key(Key::Up, 0);
    view.wheel(x, y, 1, 0);
    EXPECT_TRUE(host.calls.empty()) << "nothing to send past the end";
}

TEST_F(OscillatorView, TypedTextAppliesOnEnterAndChangesNothingOtherwise) {
    struct Case {
        const char* typed;
        Key finish;
        bool changes;
        std::uint32_t expected;
    };
    // Enter applies a text if it can be matched to a displayed number; if not, the entry still
    // closes and the 64 set beforehand stays.
    const Case cases[] = {
        {"+5", Key::Enter, true, 69},    {"-12", Key::Enter, true, 52},
        {"7", Key::Enter, true, 71},     // the nearest displayed number, "+7"
        {"loud", Key::Enter, false, 64}, // no value shows this text
        {"+5", Key::Escape, false, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Resets for each case, so unlike the wheel and key cases above these do not depend on
        // their order.
        host.setInteger(gain, 64);
        view.update();
        host.calls.clear();
        click(view, view.rowRect(gain, Control::RowValue), 0, true); // double-click
        ASSERT_TRUE(view.typing());
        view.text(c.typed);
        view.key(c.finish, 0);
        EXPECT_FALSE(view.typing());
        EXPECT_EQ(host.calls, c.changes ? gesture(gain, c.expected) : std::vector<EditCall>{});
        EXPECT_EQ(host.integer(gain), c.expected);
    }
    // Enter on a focused row starts an entry too.
    click(view, view.rowRect(level, Control::RowName));
    // The click on the name gave the row the focus, so no double-click is needed here.
    view.key(Key::Enter, 0);
    EXPECT_TRUE(view.typing());
    view.key(Key::Escape, 0);
}

TEST_F(OscillatorView, ControlClickResetsToTheDefault) {
    // Read from the parameter instead of written as a number, so the test still holds if the
    // default changes.
    const std::uint32_t initial = bits(host, gain).defaultValue();
    host.setInteger(gain, 55);
    view.update();
    host.calls.clear();
    click(view, view.rowRect(gain, Control::RowControl), editor::kModControl);
    EXPECT_EQ(host.calls, gesture(gain, initial));
    EXPECT_EQ(host.integer(gain), initial);
}

TEST_F(OscillatorView, ADropDownListsTheDisplayTextsAndPicksOne) {
    const std::size_t type = host.indexOf("PchOsc Z[1]: Osc1 Type");
    // Checks the premise first: the type is a named list, so a click on its control opens a popup,
    // while the level, a slider, is not.
    ASSERT_TRUE(editor::isNamedList(host.parameter(type)));
    ASSERT_FALSE(editor::isNamedList(host.parameter(level)));
    click(view, view.rowRect(type, Control::RowControl));
    ASSERT_TRUE(view.popupOpen());
    const Rect item = view.controlRect(Control::PopupItem, 2);
    ASSERT_FALSE(item.empty());
    // The open list lies over the scene, so a hit at the item's centre has to report the item and
    // not what is drawn beneath it.
    EXPECT_EQ(view.hitTest(centre(item).first, centre(item).second).control, Control::PopupItem);
    host.calls.clear();
    click(view, item);
    EXPECT_FALSE(view.popupOpen());
    // For this parameter the item number is also the integer that is sent.
    EXPECT_EQ(host.calls, gesture(type, 2));
}

TEST(EditorInput, PatchSelectOffersEveryPatchByItsOwnName) {
    FakeEditorHost host;
    Editor view(host);
    const std::size_t patch = host.indexOf("Int: Patch Select");
    click(view, view.controlRect(Control::PatchSelect));
    ASSERT_TRUE(view.popupOpen());
    const Rect first = view.controlRect(Control::PopupItem, 0);
    const auto [x, y] = centre(first);
    // The pointer stays over the list's first item, so the notches go to the list; 200 of them are
    // enough to bring item 527 into view.
    for (int k = 0; k < 200; ++k) {
        view.wheel(x, y, -1, 0); // scrolls the list down
    }
    view.update();
    // Items count from 0, so 527 is the 528th; its display text is the user patch numbered 512.
    const Rect last = view.controlRect(Control::PopupItem, 527);
    ASSERT_FALSE(last.empty());
    click(view, last);
    EXPECT_EQ(host.integer(patch), 527U);
    std::array<char, 64> text{};
    host.parameter(patch).getDisplay(text.size(), text.data());
    EXPECT_STREQ(text.data(), "User (512)");
}

TEST(EditorInput, HeaderButtonsAndTheLinkSwitchSendGestures) {
    FakeEditorHost host;
    const std::size_t link = host.indexOf("Int: MIDI Link");
    const std::size_t send = host.indexOf("Int: Send All");
    const std::size_t receive = host.indexOf("Int: Receive");
    TestStatus progress;
    progress.text = "Off";
    // The host gets the address of the status, so a later change to progress.text reaches the
    // editor at its next update. The status is declared before the view and therefore outlives it.
    host.attachStatus(receive, &progress);
    Editor view(host);
    // The switch has two places to click: item 1 sets the parameter to 1 and item 0 sets it to 0.
    click(view, view.controlRect(Control::MidiLink, 1));
    EXPECT_EQ(host.integer(link), 1U);
    click(view, view.controlRect(Control::MidiLink, 0));
    EXPECT_EQ(host.integer(link), 0U);
    // Drops the edits of the link switch, since the whole log is compared below.
    host.calls.clear();
    click(view, view.controlRect(Control::SendAll));
    click(view, view.controlRect(Control::Receive));
    // Up and back down in one gesture: the effect acts on the rise, and the next press rises
    // again.
    const std::vector<EditCall> expected = {
        {'b', send, 0.0F},    {'p', send, 1.0F},    {'p', send, 0.0F},    {'e', send, 0.0F},
        {'b', receive, 0.0F}, {'p', receive, 1.0F}, {'p', receive, 0.0F}, {'e', receive, 0.0F}};
    EXPECT_EQ(host.calls, expected);
    // The receive progress is the parameter's display: it redraws the header when it moves.
    view.update();
    progress.text = "Receiving 37%";
    const Rect changed = view.update();
    EXPECT_FALSE(changed.empty());
    // The changed area has to end within the top 56 pixels, the height of the header.
    EXPECT_LE(changed.y + changed.height, 56);
}

TEST(EditorInput, TypingInTheSearchFieldListsTheMatches) {
    FakeEditorHost host;
    Editor view(host);
    click(view, view.controlRect(Control::Search));
    // The text arrives in three pieces that add up to one search. It matches although its words
    // stand in another order and letter case than in the parameter's name.
    view.text("env13 Z[2] ");
    view.text("attack");
    view.text(" time");
    view.update();
    ASSERT_EQ(view.rows().size(), 1U);
    EXPECT_EQ(host.parameter(view.rows()[0]).name(), "PchEnv Z[2]: Env13 (TVA Level) Attack Time");
    // Five backspaces remove " time" with its space, so a second attack parameter matches again.
    for (int k = 0; k < 5; ++k) {
        view.key(Key::Backspace, 0); // "env13 Z[2] attack"
    }
    EXPECT_EQ(view.rows().size(), 2U) << "Attack Time and Attack Velocity Sensitivity";
    // A match is a row like any other: the wheel steps it.
    const std::size_t match = view.rows()[0];
    view.update();
    const auto [x, y] = centre(view.rowRect(match, Control::RowControl));
    view.wheel(x, y, 1, 0);
    // One step up from a starting value of 0.
    EXPECT_EQ(host.integer(match), 1U);
    view.key(Key::Escape, 0);
    EXPECT_EQ(view.rows().size(), 99U) << "back to the block (Patch Common)";
}

TEST(EditorInput, AZoneIsOneClickAway) {
    FakeEditorHost host;
    Editor view(host);
    click(view, view.controlRect(Control::Block, static_cast<int>(BlockKind::Lfo)));
    // Choosing a zone keeps the block, so the first row below is an LFO parameter of zone 9.
    click(view, view.controlRect(Control::Zone, 9));
    EXPECT_EQ(view.blockKind(), BlockKind::Lfo);
    EXPECT_EQ(view.zone(), 9);
    EXPECT_EQ(host.parameter(view.rows()[0]).name(), "PchLFO Z[9]: LFO1 (Osc1) Waveform");
    // Graphs count from 0, so 4 is the fifth.
    EXPECT_FALSE(view.graphRect(4).empty()) << "five LFO graphs";
}

} // namespace
} // namespace halyard::test

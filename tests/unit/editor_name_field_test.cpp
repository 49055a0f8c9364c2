/*
 * Tests the header field that edits a patch name stored as twelve separate character parameters.
 * Typing changes only the field; the host hears of it on Enter or on a click elsewhere, with one
 * gesture for each place that differs. Escape drops the entry. The tests set the parameters
 * directly, type through the editor, then check both the characters held and the host's log.
 */
#include "editor/Editor.h"
#include "editor/ValueText.h"
#include "unit/EditorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halyard::test {
namespace {

using editor::Editor;
using editor::Key;
using Control = Editor::Control;

// The header's name field over the patch name's twelve character parameters.
struct NameFieldView : ::testing::Test {
    FakeEditorHost host;
    Editor view{host};
    // Refers into the host's layout, so it has to be declared after the host.
    const device::TextGroup& name = host.layout().patchName();

    NameFieldView() {
        setName("FAT BASS");
        view.update();
    }
    void setName(std::string_view text) {
        // Fills the places past the end of text with spaces, so no letters of a longer name
        // remain.
        for (std::size_t k = 0; k < name.characters.size(); ++k) {
            host.setInteger(name.characters.first + k, k < text.size() ? text[k] : ' ');
        }
    }
    // Joins the characters with their padding, so the strings it is compared with are twelve long
    // too.
    [[nodiscard]] std::string held() const {
        std::string text;
        for (std::size_t k = 0; k < name.characters.size(); ++k) {
            text += static_cast<char>(host.integer(name.characters.first + k));
        }
        return text;
    }
    void clickName() {
        const auto [x, y] = centre(view.controlRect(Control::PatchName));
        view.mouseDown(x, y, 0, false);
        view.mouseUp(x, y, 0);
        view.update();
    }
    // One whole gesture per character, in order.
    [[nodiscard]] std::vector<EditCall>
    gestures(std::initializer_list<std::pair<std::size_t, char>> changes) const {
        std::vector<EditCall> calls;
        for (const auto& [at, c] : changes) {
            const std::size_t index = name.characters.first + at;
            const auto& bits =
                dynamic_cast<const params::ParameterValueBits&>(host.parameter(index));
            calls.push_back({'b', index, 0.0F});
            // Goes through unsigned char so that a code above 127 could not turn negative.
            calls.push_back(
                {'p', index, editor::normalizedOf(bits, static_cast<unsigned char>(c))});
            calls.push_back({'e', index, 0.0F});
        }
        return calls;
    }
};

TEST_F(NameFieldView, EachChangedCharacterIsOneGestureAndTheRestArePaddedWithSpaces) {
    ASSERT_EQ(name.characters.size(), 12U);
    clickName();
    ASSERT_TRUE(view.typingName());
    // The field opens without the padding and with nothing selected: three backspaces take off
    // "ASS" and leave "FAT B".
    view.key(Key::Backspace, 0);
    view.key(Key::Backspace, 0);
    view.key(Key::Backspace, 0);
    view.text("SS!");
    view.key(Key::Enter, 0);
    EXPECT_FALSE(view.typingName());
    EXPECT_EQ(held(), "FAT BSS!    ");
    // From "FAT BASS" to "FAT BSS!" place 5 goes from A to S and place 7 from S to !, while place
    // 6 is S in both.
    EXPECT_EQ(host.calls, gestures({{5, 'S'}, {7, '!'}})) << "only what changed";

    // Shorter: the end is padded with spaces, each a gesture of its own.
    host.calls.clear();
    clickName();
    for (int k = 0; k < 5; ++k) {
        view.key(Key::Backspace, 0);
    }
    view.key(Key::Enter, 0);
    EXPECT_EQ(held(), "FAT         ");
    // Place 3 already holds the space after FAT, so it sends nothing.
    EXPECT_EQ(host.calls, gestures({{4, ' '}, {5, ' '}, {6, ' '}, {7, ' '}}));
}

TEST_F(NameFieldView, TakesOnlyWhatTheNameCanHoldAndEscapeDropsIt) {
    clickName();
    view.text("\xC3\xA9");      // é: the name holds ASCII only
    view.text("-PAD-ABCDEFGH"); // past twelve characters: refused whole
    // This would fit, as 8 + 2 is within twelve, so Escape has a real change to drop.
    view.text("-2");
    EXPECT_TRUE(view.typingName());
    view.key(Key::Escape, 0);
    EXPECT_FALSE(view.typingName());
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(held(), "FAT BASS    ");

    // Opens again from the name the host holds, with nothing left of the dropped text.
    clickName();
    view.text("-2");
    // A click elsewhere commits, as Enter does.
    const auto [x, y] = centre(view.controlRect(Control::Search));
    // The press alone commits; no release follows.
    view.mouseDown(x, y, 0, false);
    EXPECT_EQ(held(), "FAT BASS-2  ");
    EXPECT_EQ(host.calls, gestures({{8, '-'}, {9, '2'}}));
}

TEST_F(NameFieldView, ANameChangedByTheHostRedrawsTheHeader) {
    EXPECT_TRUE(view.update().empty());
    setName("STRINGS");
    const editor::Rect changed = view.update();
    EXPECT_FALSE(changed.empty());
    EXPECT_EQ(changed.y, 0) << "the header";
    // The update before took in all the changed characters at once, so nothing is left to draw.
    EXPECT_TRUE(view.update().empty());
}

} // namespace
} // namespace halyard::test

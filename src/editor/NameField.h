#pragma once

#include "editor/EditorHost.h"
#include "editor/EditorView.h"
#include "editor/TextField.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace halyard::device {
struct TextGroup;
}

namespace halyard::editor {

class Painter;

// A text the instrument keeps one character per parameter (the patch name) as one text field.
// Shown, it reads the characters' parameters; focused, it holds what the user types (only the
// characters the parameters take); committed, it pads the text with spaces to its length and
// changes each parameter whose character differs, each in a gesture of its own, so the host
// records one change per changed character and nothing for the others.
//
// Memory is taken when it is made; nothing after allocates. Threads: the editor thread.
class NameField {
public:
    static constexpr std::size_t kMaxLength = 32;

    // `group` names the character parameters; a group the host does not hold whole leaves the
    // field unavailable.
    NameField(EditorHost& host, const device::TextGroup& group);

    [[nodiscard]] bool available() const noexcept { return length_ > 0; }
    [[nodiscard]] bool focused() const noexcept { return focused_; }
    // Starts typing, from the name the parameters hold (without its trailing spaces).
    void focus() noexcept;
    // Ends typing; `apply` commits what was typed.
    void finish(bool apply) noexcept;
    // Enter commits, Escape drops, Backspace removes the last character; false for other keys.
    bool key(Key key) noexcept;
    // Adds typed characters the parameters can hold; false when none was taken.
    bool text(std::string_view utf8) noexcept;

    // The name the parameters hold now, padded to its length, written into `out` (terminated).
    std::string_view current(std::array<char, kMaxLength + 1>& out) const noexcept;
    // Whether the parameters' name differs from what `draw` last showed.
    [[nodiscard]] bool moved() const noexcept;
    // Draws the field into `logical` and remembers what it showed.
    void draw(const Painter& paint, const Rect& logical) noexcept;

private:
    EditorHost& host_;
    std::size_t first_ = 0;
    std::size_t length_ = 0;
    unsigned lowest_ = 0;
    unsigned highest_ = 0;
    TextField typed_{kMaxLength + 1};
    bool focused_ = false;
    std::array<char, kMaxLength + 1> shown_{};
};

} // namespace halyard::editor
